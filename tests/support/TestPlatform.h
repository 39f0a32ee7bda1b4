#pragma once

#include "app/BreathHotKey.h"
#include "support/Fakes.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// A fixture with a fresh platform: a real settings file in a temporary folder, a fake
// desktop (English, light), a virtual main queue and recording fakes; and the shortcut's
// registration an application would own, for the models the test makes.
class TestPlatform : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The settings file's path; it need not exist.
    QString settingsPath() const;
    // Replaces the store with a new one over the same file, as a new launch would read it.
    void reopenSettings();
    // The raw text of the settings file ("" when it does not exist).
    QString settingsFileText() const;
    void writeSettingsFile(const QByteArray &contents);

    QTemporaryDir dir_;
    fakes::Desktop *desktop_ = nullptr;
    fakes::VirtualQueue *queue_ = nullptr;
    fakes::SoundRecorder *sounds_ = nullptr;
    fakes::LoginItems *loginItems_ = nullptr;
    fakes::KeyboardLayout *layout_ = nullptr;
    // Outlives the models a test's fixture holds. A fixture that drops its hot-key service
    // unregisters this first.
    BreathHotKey shortcut_;
};
