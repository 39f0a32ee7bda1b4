#pragma once

#include <QString>
#include <QWidget>

class BreathModel;
class BreathReminder;
class QLabel;
class QMenu;
class QPushButton;
class ReminderPause;

// The tray window's line about reminders, while they are on: a breath that is due, when
// the next reminder comes, or until when they are paused; and the button that pauses them
// (for an hour, until tomorrow) or lifts the pause.
class ReminderRow final : public QWidget {
    Q_OBJECT
public:
    ReminderRow(BreathModel &model, BreathReminder &reminder, ReminderPause &pause,
                QWidget *parent = nullptr);

    // What the line says now; empty when it says nothing.
    QString text() const;
    QPushButton *pauseButton() const { return button_; }
    QMenu *pauseMenu() const { return menu_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    BreathModel &model_;
    BreathReminder &reminder_;
    ReminderPause &pause_;
    QLabel *line_;
    QPushButton *button_;
    QMenu *menu_;
};

// A wall-clock moment (seconds since 1970) as a short local time in the chosen language's
// form: the system's own where it speaks that language, else the language's usual one
// ("2:30 PM", "14:30").
QString shortTime(double wallSeconds, bool chinese);
