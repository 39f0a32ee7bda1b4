#include "app/about/AboutPage.h"

#include "app/about/RisingLines.h"
#include "app/look/FocusRing.h"
#include "app/model/BreathModel.h"
#include "app/model/BreathModelObserver.h"
#include "app/sphere/BreathMark.h"
#include "app/update/UpdateCenter.h"
#include "app/update/UpdateControls.h"
#include "platform/Desktop.h"
#include "platform/qt/TextStyles.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr double markSide = 96;

QLabel *centredLabel(QWidget *parent, const char *name, platform::TextStyle style,
                     platform::Foreground foreground)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignHCenter);
    // Every text here is a sentence, never markup.
    label->setTextFormat(Qt::PlainText);
    platform::style(label, style, foreground);
    return label;
}

} // namespace

const QString AboutPage::makerNotice = QStringLiteral("Made by the Nuvel project");

QString AboutPage::version() const
{
    return model_.desktop().versionText().value_or(QStringLiteral("0.1.0"));
}

QStringList AboutPage::paragraphs(bool chinese)
{
    if (chinese) {
        return {
            QStringLiteral("《庄子》讲「吹呴呼吸，吐故纳新」，《素问》说肺是一身之气的根本。"
                           "气息匀长，心也就慢慢静了下来。"),
            QStringLiteral("这澄息呼得比吸得长，是把气慢慢放掉，不是较劲。不计数，也不评分。"
                           "做完就好。"),
            QStringLiteral("AI 把事情做快了，核对、选择和切换却堆回来，人越用越停不下来，"
                           "注意力碎掉，气也乱了。这澄息呼吸，是把气慢慢放回去。"),
        };
    }
    return {
        QStringLiteral("The Zhuangzi speaks of breathing out the stale and taking in the fresh, "
                       "and the Suwen calls the lung the root of the breath. An even breath "
                       "lets the mind be still."),
        QStringLiteral("This exhale is longer than the inhale. It lets the breath out slowly. "
                       "There is no count and no score. When it is done, it is done."),
        QStringLiteral("AI made the work faster. Checking, choosing, and switching piled back "
                       "up, and it got harder to stop. Attention came apart, and the breath "
                       "with it. This breath puts it back."),
    };
}

AboutPage::AboutPage(BreathModel &model, UpdateCenter &updates, QWidget *parent)
    : QWidget(parent)
    , model_(model)
{
    using platform::Foreground;
    using platform::TextStyle;
    const bool chinese = model_.chinese();

    mark_ = new BreathMark(model_.clock(), model_.settings().skin(), markSide, this);
    name_ = centredLabel(this, "name", TextStyle::title2, Foreground::primary);
    version_ = centredLabel(this, "version", TextStyle::callout, Foreground::secondary);
    // A build without the update check shows the version alone.
    if (updates.offered())
        updates_ = new UpdateControls(chinese, updates, this);
    tagline_ = centredLabel(this, "tagline", TextStyle::subheadline, Foreground::secondary);
    prose_ = new RisingLines(model_.clock(), paragraphs(chinese), this);
    notice_ = centredLabel(this, "notice", TextStyle::callout, Foreground::secondary);
    notice_->setText(makerNotice);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(28, 20, 28, 20);
    stack->setSpacing(0);
    stack->addWidget(mark_, 0, Qt::AlignHCenter);
    stack->addSpacing(10);
    stack->addWidget(name_, 0, Qt::AlignHCenter);
    stack->addSpacing(4);
    stack->addWidget(version_, 0, Qt::AlignHCenter);
    stack->addSpacing(10);
    // Across the page, not at its own width: the status line wraps at the page's width and
    // the layout gives it the height of every line (a centred item gets only its size hint,
    // which cuts a wrapped label to its first line). The block centres its own items.
    if (updates_) {
        stack->addWidget(updates_);
        stack->addSpacing(6);
    }
    stack->addWidget(tagline_, 0, Qt::AlignHCenter);
    stack->addSpacing(18);
    stack->addWidget(prose_);
    // Pushes the notice to the bottom, but never closer than 12 points to the prose.
    stack->addSpacerItem(new QSpacerItem(0, 12, QSizePolicy::Minimum, QSizePolicy::Expanding));
    stack->addSpacing(12);
    stack->addWidget(notice_, 0, Qt::AlignHCenter);

    refresh();
    new BreathModelObserver(model_, this, [this] { refresh(); });
    // Still, the prose takes the keyboard focus to be scrolled: the ring shows where it is.
    addFocusRing(prose_, 6);
    const auto followMotion = [this] {
        const bool still = !model_.desktop().animationsEnabled();
        prose_->setStill(still);
        mark_->setStill(still);
    };
    connect(&model_.desktop(), &platform::Desktop::accessibilityChanged, this, followMotion);
    followMotion();
}

void AboutPage::refresh()
{
    const bool chinese = model_.chinese();
    mark_->setSkin(model_.settings().skin());
    mark_->setRhythm(model_.settings().rhythmTimes());
    name_->setText(model_.s(QStringLiteral("澄息"), QStringLiteral("Nuvel")));
    version_->setText(model_.s(QStringLiteral("版本 "), QStringLiteral("Version ")) + version());
    if (updates_)
        updates_->setChinese(chinese);
    tagline_->setText(
        model_.s(QStringLiteral("跟着呼吸一分钟。"), QStringLiteral("Breathe for one minute.")));
    prose_->setParagraphs(paragraphs(chinese));
}
