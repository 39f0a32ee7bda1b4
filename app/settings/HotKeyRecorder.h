#pragma once

#include "platform/KeyMonitors.h"

#include <QWidget>
#include <optional>

class BreathModel;
class QLabel;
class QPushButton;

// The shortcut row's control: shows the global shortcut and, after Change, takes the
// next key press in the application as the new one. While it records, the global
// registration is given back, so pressing the current shortcut reaches it too, and every
// key press is swallowed.
class HotKeyRecorder final : public QWidget {
    Q_OBJECT
public:
    // Takes key presses from `keys` while it records.
    HotKeyRecorder(BreathModel &model, platform::KeyMonitors &keys, QWidget *parent = nullptr);
    ~HotKeyRecorder() override;

    bool recording() const { return recording_; }
    // Starts or ends a recording; nothing happens when the value does not change.
    void setRecording(bool recording);

    QLabel *shortcutLabel() const { return label_; }
    QPushButton *button() const { return button_; }
    bool hasMonitor() const { return monitor_.has_value(); }

protected:
    // Hidden with its window or its tab: the recording ends.
    void hideEvent(QHideEvent *event) override;

private:
    void capture(const platform::KeyPress &press);
    void removeMonitor();
    void refresh();

    BreathModel &model_;
    platform::KeyMonitors &keys_;
    bool recording_ = false;
    std::optional<platform::KeyMonitors::Token> monitor_;
    QLabel *label_ = nullptr;
    QPushButton *button_ = nullptr;
};
