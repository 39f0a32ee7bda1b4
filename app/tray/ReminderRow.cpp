#include "app/tray/ReminderRow.h"

#include "app/core/ReminderInterval.h"
#include "app/core/ReminderPause.h"
#include "app/look/SkinButton.h"
#include "app/model/BreathModel.h"
#include "app/model/BreathModelObserver.h"
#include "app/tray/BreathReminder.h"
#include "platform/qt/TextStyles.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <cmath>

using platform::Foreground;
using platform::TextStyle;

QString shortTime(double wallSeconds, bool chinese)
{
    const QLocale::Language language = chinese ? QLocale::Chinese : QLocale::English;
    const QLocale system;
    const QLocale locale = system.language() == language ? system : QLocale(language);
    const QDateTime moment =
        QDateTime::fromSecsSinceEpoch(qint64(std::llround(wallSeconds))).toLocalTime();
    return locale.toString(moment.time(), QLocale::ShortFormat);
}

ReminderRow::ReminderRow(BreathModel &model, BreathReminder &reminder, ReminderPause &pause,
                         QWidget *parent)
    : QWidget(parent)
    , model_(model)
    , reminder_(reminder)
    , pause_(pause)
    , line_(new QLabel(this))
    , button_(new QPushButton(this))
    , menu_(new QMenu(button_))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(line_, 1);
    layout->addWidget(button_);
    platform::style(line_, TextStyle::caption, Foreground::secondary);
    platform::style(button_, TextStyle::caption);
    button_->setCursor(Qt::PointingHandCursor);

    QAction *hour = menu_->addAction(QString());
    QAction *tomorrow = menu_->addAction(QString());
    hour->setObjectName(QStringLiteral("pauseForAnHour"));
    tomorrow->setObjectName(QStringLiteral("pauseUntilTomorrow"));
    connect(hour, &QAction::triggered, &pause_, &ReminderPause::pauseForAnHour);
    connect(tomorrow, &QAction::triggered, &pause_, &ReminderPause::pauseUntilTomorrow);
    // Paused, the button lifts the pause; else it opens the menu.
    connect(button_, &QPushButton::clicked, this, [this] {
        if (pause_.active())
            pause_.lift();
    });

    new BreathModelObserver(model_, this, [this] { refresh(); });
    connect(&reminder_, &BreathReminder::scheduleChanged, this, &ReminderRow::refresh);
    connect(&reminder_, &BreathReminder::dueChanged, this, &ReminderRow::refresh);
    connect(&pause_, &ReminderPause::changed, this, &ReminderRow::refresh);
    refresh();
}

QString ReminderRow::text() const
{
    if (model_.settings().remindMinutes() == 0)
        return QString();
    const bool chinese = model_.chinese();
    if (reminder_.due())
        return ReminderInterval::sentence(model_.settings().minutes(), chinese);
    if (const std::optional<double> until = pause_.until()) {
        const QDateTime end =
            QDateTime::fromSecsSinceEpoch(qint64(std::llround(*until))).toLocalTime();
        // A pause to the day's end reads as the day, not as midnight.
        if (end.time() == QTime(0, 0))
            return model_.s(QStringLiteral("提醒已暂停至明天"),
                            QStringLiteral("Reminders paused until tomorrow"));
        const QString time = shortTime(*until, chinese);
        return model_.s(QStringLiteral("提醒已暂停至 ") + time,
                        QStringLiteral("Reminders paused until ") + time);
    }
    if (const std::optional<double> next = reminder_.nextCheckAt()) {
        const QString time = shortTime(*next, chinese);
        return model_.s(QStringLiteral("下次提醒 ") + time,
                        QStringLiteral("Next reminder at ") + time);
    }
    return QString();
}

void ReminderRow::refresh()
{
    const bool on = model_.settings().remindMinutes() != 0;
    setVisible(on);
    if (!on)
        return;
    line_->setText(text());
    const bool paused = pause_.active();
    button_->setText(paused
                         ? model_.s(QStringLiteral("恢复提醒"), QStringLiteral("Resume reminders"))
                         : model_.s(QStringLiteral("暂停提醒"), QStringLiteral("Pause reminders")));
    button_->setMenu(paused ? nullptr : menu_);
    const QList<QAction *> choices = menu_->actions();
    choices[0]->setText(model_.s(QStringLiteral("1 小时"), QStringLiteral("For 1 hour")));
    choices[1]->setText(model_.s(QStringLiteral("到明天"), QStringLiteral("Until tomorrow")));
    tintSubtle(button_, model_.settings().skin(), palette().color(QPalette::WindowText));
}

void ReminderRow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The time it names is read from the wall clock, which may have been set meanwhile.
    line_->setText(text());
}
