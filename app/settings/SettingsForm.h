#pragma once

#include <QWidget>

class BreathModel;
class HotKeyRecorder;
class QComboBox;
class QLabel;
class RhythmRows;
class SkinPicker;
class ToggleSwitch;

namespace platform {
class KeyMonitors;
}

// The first tab: language, theme and skin; the shortcut; the breath's rhythm and length;
// the sound; open at login. Five groups, most with a footer in small secondary text.
class SettingsForm final : public QWidget {
    Q_OBJECT
public:
    // The shortcut's recorder takes key presses from `keys`.
    SettingsForm(BreathModel &model, platform::KeyMonitors &keys, QWidget *parent = nullptr);

    QComboBox *languagePicker() const { return language_; }
    QComboBox *themePicker() const { return theme_; }
    SkinPicker *skinPicker() const { return skins_; }
    HotKeyRecorder *recorder() const { return recorder_; }
    // The command shown instead of the recorder where the session takes no shortcuts.
    QLabel *shortcutCommand() const { return command_; }
    RhythmRows *rhythmRows() const { return rhythm_; }
    ToggleSwitch *soundSwitch() const { return sound_; }
    ToggleSwitch *loginSwitch() const { return login_; }
    QLabel *shortcutFooter() const { return shortcutFooter_; }
    QLabel *loginMessage() const { return loginMessage_; }
    // Every visible text of the form, in order (labels, options and footers), but for the
    // rhythm group's, which RhythmRows::texts() lists.
    QStringList texts() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void alignPickers();

    BreathModel &model_;
    QLabel *languageLabel_;
    QComboBox *language_;
    QLabel *themeLabel_;
    QComboBox *theme_;
    QLabel *skinLabel_;
    SkinPicker *skins_;
    QLabel *shortcutLabel_;
    QWidget *shortcutControl_;
    HotKeyRecorder *recorder_;
    QLabel *command_;
    QLabel *shortcutFooter_;
    RhythmRows *rhythm_;
    QLabel *soundLabel_;
    ToggleSwitch *sound_;
    QLabel *soundFooter_;
    QLabel *loginLabel_;
    ToggleSwitch *login_;
    QLabel *loginMessage_;
    QLabel *loginFooter_;
};
