#pragma once

#include "support/Fakes.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// A fixture with a fresh platform: a real settings file in a temporary folder, a fake
// desktop (English, light), a virtual main queue and recording fakes.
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
};
