#include "app/panel/BreathView.h"

#include "app/core/BreathRhythm.h"
#include "app/core/BreathTask.h"
#include "app/core/NoSoundText.h"
#include "app/look/FocusRing.h"
#include "app/look/SkinButton.h"
#include "app/look/SkinPalette.h"
#include "app/model/BreathModel.h"
#include "app/model/BreathModelObserver.h"
#include "app/sphere/BreathSphereView.h"
#include "app/sphere/PhaseSphere.h"
#include "platform/Desktop.h"
#include "platform/qt/TextStyles.h"

#include <QAccessible>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWindow>

using platform::Foreground;
using platform::TextStyle;

BreathView::BreathView(BreathModel &model, QWidget *parent,
                       platform::WindowPixelsMaker directPixels)
    : QWidget(parent)
    , model_(model)
    , centre_(new QStackedLayout)
    , sphere_(new BreathSphereView(model.clock(), this, directPixels))
    , idle_(new QWidget(this))
    , title_(new QLabel(idle_))
    , sentence_(new QLabel(idle_))
    , button_(new QPushButton(this))
    , escHint_(new QLabel(this))
    , progress_(new QLabel(this))
    , sound_(new QCheckBox(this))
{
    auto *idleLayout = new QVBoxLayout(idle_);
    idleLayout->setContentsMargins(0, 0, 0, 0);
    idleLayout->setSpacing(8);
    idleLayout->addStretch();
    idleLayout->addWidget(title_, 0, Qt::AlignHCenter);
    idleLayout->addWidget(sentence_, 0, Qt::AlignHCenter);
    idleLayout->addStretch();
    platform::style(title_, TextStyle::title2);
    platform::style(sentence_, TextStyle::subheadline, Foreground::secondary);

    // The sphere is allowed to draw into the margins: its glow reaches past 228 points.
    auto *stage = new QWidget(this);
    auto *stageLayout = new QVBoxLayout(stage);
    stageLayout->setContentsMargins(0, 0, 0, 0);
    stageLayout->addWidget(sphere_, 0, Qt::AlignCenter);
    centre_->addWidget(idle_);
    centre_->addWidget(stage);

    // The cycle under way sits in the middle of the footer, between the hint and the
    // checkbox, whatever their widths: far from the word, in the same quiet style.
    auto *controls = new QGridLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setHorizontalSpacing(8);
    controls->addWidget(escHint_, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    controls->addWidget(progress_, 0, 1, Qt::AlignHCenter | Qt::AlignVCenter);
    controls->addWidget(sound_, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    controls->setColumnStretch(0, 1);
    controls->setColumnStretch(2, 1);
    progress_->setObjectName(QStringLiteral("progress"));
    platform::style(escHint_, TextStyle::caption, Foreground::secondary);
    platform::style(progress_, TextStyle::caption, Foreground::secondary);
    platform::style(sound_, TextStyle::caption, Foreground::secondary);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    layout->addLayout(centre_, 1);
    layout->addSpacing(8);
    layout->addWidget(button_, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addLayout(controls);

    button_->setCursor(Qt::PointingHandCursor);
    addFocusRing(button_, 8);
    connect(button_, &QPushButton::clicked, this, [this] { pressStartEnd(model_.breath()); });
    connect(sound_, &QCheckBox::toggled, this,
            [this](bool on) { model_.settings().setSoundOn(on); });

    new BreathModelObserver(model_, this, [this] { refresh(); });
    connect(&model_.desktop(), &platform::Desktop::accessibilityChanged, this,
            [this] { refresh(); });
    refresh();
}

void BreathView::refresh()
{
    const bool running = model_.breath().running();
    const auto step = model_.breath().step();
    if (running) {
        const QString word = phaseWord(model_).value_or(QString());
        BreathSphere sphere =
            phaseSphere(model_.settings().skin(), step, model_.breath().phaseBeganSteady(),
                        model_.breath().phaseDuration(), word);
        sphere.still = !model_.desktop().animationsEnabled();
        sphere_->setSphere(sphere);
        sphere_->setCountdown(holdCountdownEnd(step, model_.breath().phaseBeganSteady(),
                                               model_.breath().phaseDuration()));
        // Named before it appears, so a sphere shown now is announced with its word.
        announcePhase(word, sphere_->isVisible());
        centre_->setCurrentIndex(1);
    } else {
        const bool done = step == BreathModel::Step::done;
        title_->setText(done ? model_.s(QStringLiteral("好了"), QStringLiteral("Done"))
                             : model_.s(QStringLiteral("澄息"), QStringLiteral("Nuvel")));
        const int minutes = model_.settings().minutes();
        const QString zh = BreathLength::words(minutes, true);
        const QString en = BreathLength::words(minutes, false);
        if (done) {
            // What the breath took, which a long cycle can make differ from the length.
            const BreathTask *task = model_.breath().task();
            const double seconds = task ? task->seconds() : minutes * 60.0;
            sentence_->setText(BreathLength::finished(seconds, minutes, model_.chinese()));
        } else {
            sentence_->setText(model_.s(QStringLiteral("跟着呼吸") + zh + QStringLiteral("。"),
                                        QStringLiteral("Breathe for ") + en + QStringLiteral(".")));
        }
        centre_->setCurrentIndex(0);
    }
    button_->setText(running ? model_.s(QStringLiteral("结束"), QStringLiteral("End"))
                             : model_.s(QStringLiteral("开始"), QStringLiteral("Start")));
    tintProminent(button_, model_.settings().skin());
    // The view is made inside its window, and stays there.
    followSkin(window(), model_.settings().skin());
    escHint_->setText(running ? model_.s(QStringLiteral("Esc 结束"), QStringLiteral("Esc to end"))
                              : QString());
    const BreathTask *task = model_.breath().task();
    progress_->setText(running && task
                           ? BreathLength::progress(task->cycle(), task->cycles(), model_.chinese())
                           : QString());
    sound_->setText(model_.s(QStringLiteral("提示音"), QStringLiteral("Sound")));
    // Still a checkbox where no tone can sound: the choice is kept for when one can.
    const QString noSound =
        model_.settings().soundPlayable() ? QString() : noSoundText(model_.settings());
    sound_->setToolTip(noSound);
    sound_->setAccessibleDescription(noSound);
    const QSignalBlocker blocker(sound_);
    sound_->setChecked(model_.settings().soundOn());
}

void BreathView::announcePhase(const QString &word, bool onScreen)
{
    // Once per phase, not per refresh: screen readers speak each change of phase.
    if (announcedPhaseBegan_ == model_.breath().phaseBegan() && sphere_->accessibleName() == word)
        return;
    announcedPhaseBegan_ = model_.breath().phaseBegan();
    sphere_->setAccessibleName(word);
    // A notification is read out when it is shown: one already on screen is shown anew.
    if (onScreen) {
        QAccessibleEvent shown(sphere_, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}

void BreathView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}
