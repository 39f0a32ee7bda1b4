#pragma once

#include "platform/MainQueue.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class BreathModel;

namespace platform {
class Notifications;
class PreferenceStore;
} // namespace platform

// On the first launch that finds a tray, says once where Nuvel lives and which key starts
// a breath, since a small tray icon is all that shows: a notification ("Nuvel is in the
// tray. Press Super+Y to breathe."), or, where no notification server answers, the tray
// item's window, opened once. Once said, a flag in the settings keeps later launches
// quiet. The sentence waits for the desktop's answer about the shortcut, a few seconds
// at most, so that it names a key only the desktop holds.
class FirstLaunchNote final : public QObject {
    Q_OBJECT
public:
    static constexpr const char *storedKey = "nuvel.welcomed";
    // The longest the note waits for the shortcut's registration to be answered.
    static constexpr double shortcutWaitSeconds = 3;

    FirstLaunchNote(BreathModel &model, platform::PreferenceStore &store,
                    platform::MainQueue &queue, platform::Notifications &notices,
                    std::function<void()> openTrayWindow, QObject *parent = nullptr);
    ~FirstLaunchNote() override;

    // The tray holds the item: the note goes out, unless it has been given before.
    void trayPlaced();

    // The note's two lines in the model's language: where Nuvel is, and how to start.
    QString summary() const;
    QString body() const;

private:
    void sendWhenKnown(double waited);
    void send();
    void said();

    BreathModel &model_;
    platform::PreferenceStore &store_;
    platform::MainQueue &queue_;
    platform::Notifications &notices_;
    std::function<void()> openTrayWindow_;
    bool asked_ = false;
    bool answered_ = false;
    std::optional<platform::MainQueue::Ticket> waiting_;
};
