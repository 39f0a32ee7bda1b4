#pragma once

#include "app/core/BreathServices.h"
#include "platform/Services.h"
#include "platform/qt/IniPreferenceStore.h"
#include "platform/qt/QtKeyMonitors.h"
#include "support/Fakes.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A fixture with a fresh platform: a real settings file in a temporary folder, a fake
// desktop (English, light), a virtual main queue, recording fakes and the application's
// own key monitors.
class PlatformFixture : public testing::Test {
protected:
    PlatformFixture();
    void SetUp() override;

    // The settings file's path; it need not exist.
    QString settingsPath() const;
    // A new store over the same file, as a new launch would read it: models made from
    // now on use it (those made before keep the one they were given).
    void reopenSettings();
    // The raw text of the settings file ("" when it does not exist).
    QString settingsFileText() const;
    void writeSettingsFile(const QByteArray &contents);

    // The settings store the next model is given.
    platform::PreferenceStore &preferences() { return *stores_.back(); }
    // What a model takes: the store and the fakes below.
    BreathServices modelServices();
    // Every service, as the application takes them.
    platform::Services services();

    QTemporaryDir dir_;
    // The first store is there from the start, for models a fixture holds as members.
    std::vector<std::unique_ptr<platform::IniPreferenceStore>> stores_;
    fakes::Desktop desktop_;
    fakes::VirtualQueue queue_;
    fakes::SoundRecorder sounds_;
    fakes::LoginItems loginItems_;
    fakes::KeyboardLayout layout_;
    fakes::HotKeys hotKeys_{queue_};
    fakes::HttpsClient https_;
    fakes::Browser browser_;
    fakes::Notifications notifications_;
    fakes::Notifications notices_;
    fakes::SessionState session_;
    fakes::IdleInhibitor idleInhibitor_;
    platform::QtKeyMonitors keyMonitors_;
};
