#pragma once

#include "app/model/BreathModel.h"
#include "platform/WindowPixels.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace platform {
class KeyMonitors;
class WindowStanding;
} // namespace platform

class BreathPanelWindow;

// Owns the floating panel that shows a breath: made on the first breath and kept while
// the controller lives, hidden between breaths. It stays above other windows, on
// every workspace, and can be dragged by its background.
class BreathPanelController final : public QObject, public BreathStage {
    Q_OBJECT
public:
    static constexpr int width = 320;
    static constexpr int height = 360;

    // Esc reaches it through `keys`.
    // The sphere's frames go past Qt's painting through `directPixels`, where given.
    BreathPanelController(BreathModel &model, platform::KeyMonitors &keys,
                          QObject *parent = nullptr,
                          platform::WindowPixelsMaker directPixels = nullptr);
    // The panel goes with its controller, before the model it shows.
    ~BreathPanelController() override;

    // Makes the panel if needed, gives it the current language's title and the content
    // size width × height, centres it unless it is visible already (a minimised panel
    // is restored in place), and brings it to the front as the active window.
    void present() override;
    // Hides the panel (not a close: the breath is not halted by this).
    void hide() override;
    // Esc while the panel is the active window halts the breath and hides the panel.
    // Installed once, for the life of the application.
    void installEscape();

    // None until the first present().
    QWidget *panel() const;

private:
    BreathPanelWindow *ensurePanel();

    BreathModel &model_;
    platform::KeyMonitors &keys_;
    platform::WindowPixelsMaker directPixels_;
    QPointer<BreathPanelWindow> panel_;
    // The panel's requests to the window manager; the panel's child.
    QPointer<platform::WindowStanding> standing_;
};
