#include "app/tray/MenuView.h"

#include "app/core/Language.h"
#include "app/look/FocusRing.h"
#include "app/look/SkinButton.h"
#include "app/look/SkinPalette.h"
#include "app/model/BreathModel.h"
#include "app/model/BreathModelObserver.h"
#include "app/shortcut/BreathHotKey.h"
#include "app/update/UpdateCenter.h"
#include "platform/Appearance.h"
#include "platform/qt/TextStyles.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using platform::Foreground;
using platform::TextStyle;

namespace {

// The status block's background: the skin's accent, faint, with smooth corners.
class StatusBlock final : public QWidget {
public:
    StatusBlock(BreathModel &model, QWidget *parent)
        : QWidget(parent)
        , model_(model)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 14, 14);
        painter.fillPath(shape, model_.settings().skin().accent().color(0.09));
    }

private:
    BreathModel &model_;
};

} // namespace

MenuView::MenuView(BreathModel &model, UpdateCenter &updates, OpenWindow openWindow,
                   QWidget *parent)
    : QWidget(parent)
    , model_(model)
    , updates_(updates)
    , openWindow_(std::move(openWindow))
    , status_(new StatusBlock(model, this))
    , name_(new QLabel(status_))
    , subtitle_(new QLabel(status_))
    , startEnd_(new QPushButton(status_))
    , shortcutHint_(new QLabel(this))
    , settingsHint_(new QLabel(this))
    , updateNotice_(new QPushButton(this))
    , settings_(new QPushButton(this))
    , quit_(new QPushButton(this))
{
    setFixedWidth(332);

    auto *statusLayout = new QVBoxLayout(status_);
    statusLayout->setContentsMargins(0, 16, 0, 16);
    statusLayout->setSpacing(12);
    statusLayout->addWidget(name_, 0, Qt::AlignHCenter);
    statusLayout->addWidget(subtitle_, 0, Qt::AlignHCenter);
    statusLayout->addWidget(startEnd_, 0, Qt::AlignHCenter);
    platform::style(name_, TextStyle::headline);
    platform::style(subtitle_, TextStyle::caption, Foreground::secondary);
    startEnd_->setMinimumWidth(140);
    startEnd_->setCursor(Qt::PointingHandCursor);

    auto *shortcuts = new QHBoxLayout;
    shortcuts->setSpacing(16);
    shortcuts->addStretch();
    shortcuts->addWidget(shortcutHint_);
    shortcuts->addWidget(settingsHint_);
    shortcuts->addStretch();
    platform::style(shortcutHint_, TextStyle::caption, Foreground::secondary);
    platform::style(settingsHint_, TextStyle::caption, Foreground::secondary);

    // Settings flush with the left edge of the status block, Quit with its right edge.
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(0, 0, 0, 0);
    footer->addWidget(settings_);
    footer->addStretch();
    footer->addWidget(quit_);
    for (QPushButton *button : {settings_, quit_, updateNotice_}) {
        platform::style(button, TextStyle::caption);
        button->setCursor(Qt::PointingHandCursor);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(12);
    layout->addWidget(status_);
    layout->addLayout(shortcuts);
    layout->addWidget(updateNotice_, 0, Qt::AlignLeft);
    layout->addLayout(footer);

    connect(startEnd_, &QPushButton::clicked, this, [this] { pressStartEnd(model_.breath()); });
    connect(settings_, &QPushButton::clicked, this, &MenuView::openSettings);
    connect(quit_, &QPushButton::clicked, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    connect(updateNotice_, &QPushButton::clicked, this, [this] { updates_.openDownload(); });
    // Ctrl+, as Linux applications open their settings; Super+, too, which the shortcut
    // rules keep free for this.
    for (const QKeySequence &sequence :
         {QKeySequence(Qt::META | Qt::Key_Comma), QKeySequence(Qt::CTRL | Qt::Key_Comma)}) {
        auto *shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &MenuView::openSettings);
    }

    // Their looks show no keyboard focus of their own.
    addFocusRing(startEnd_, 8);
    addFocusRing(quit_, 4);
    // Esc closes the tray item's window; a running breath goes on.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { window()->close(); });

    new BreathModelObserver(model_, this, [this] { refresh(); });
    connect(&updates_, &UpdateCenter::stateChanged, this, &MenuView::refresh);
    refresh();
}

QString MenuView::subtitle() const
{
    if (const auto word = phaseWord(model_))
        return *word;
    if (model_.breath().step() == BreathModel::Step::done)
        return model_.s(QStringLiteral("好了"), QStringLiteral("Done"));
    const int minutes = model_.settings().minutes();
    return model_.s(QStringLiteral("跟着呼吸") + BreathLength::words(minutes, true),
                    QStringLiteral("Breathe for ") + BreathLength::words(minutes, false));
}

void MenuView::addRow(QWidget *row)
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    row->setParent(this);
    column->insertWidget(column->indexOf(updateNotice_), row);
}

void MenuView::refresh()
{
    const bool running = model_.breath().running();
    name_->setText(model_.s(Language::productTitleZh, Language::productTitleEn));
    subtitle_->setText(subtitle());
    startEnd_->setText(running ? model_.s(QStringLiteral("结束"), QStringLiteral("End"))
                               : model_.s(QStringLiteral("开始"), QStringLiteral("Start")));
    tintProminent(startEnd_, model_.settings().skin());
    // Only once shown: until then this view may not be inside its window yet.
    if (isVisible())
        followSkin(window(), model_.settings().skin());
    status_->update();

    // Only a shortcut the desktop holds is offered as a way to start.
    shortcutHint_->setVisible(model_.shortcut().hotKey().status().standing ==
                              BreathHotKey::Standing::registered);
    const QString shortcut = model_.shortcut().hotKey().shownLabel(
        model_.shortcut().hotKeyCode(), model_.shortcut().hotKeyModifiers(), model_.chinese());
    shortcutHint_->setText(
        model_.s(shortcut + QStringLiteral(" 开始"), shortcut + QStringLiteral(" start")));
    shortcutHint_->setToolTip(
        model_.s(QStringLiteral("立刻开始这澄息"), QStringLiteral("Start this breath")));
    settingsHint_->setText(
        model_.s(QStringLiteral("Ctrl+, 设置"), QStringLiteral("Ctrl+, Settings")));
    settingsHint_->setToolTip(
        model_.s(QStringLiteral("打开设置"), QStringLiteral("Open Settings")));

    const UpdateState &state = updates_.state();
    const bool available = state.kind() == UpdateState::Case::available;
    updateNotice_->setVisible(available);
    if (available) {
        updateNotice_->setText(model_.s(QStringLiteral("有新版本 ") + state.version(),
                                        QStringLiteral("Version ") + state.version() +
                                            QStringLiteral(" is available")));
    }
    settings_->setText(model_.s(QStringLiteral("设置"), QStringLiteral("Settings")));
    quit_->setText(model_.s(QStringLiteral("退出"), QStringLiteral("Quit")));
    tintFooter();
    adjustSize();
}

void MenuView::tintFooter()
{
    const QColor primary = palette().color(QPalette::WindowText);
    tintSubtle(settings_, model_.settings().skin(), primary);
    tintSubtle(updateNotice_, model_.settings().skin(), primary);
    tintSubtle(quit_, model_.settings().skin(), platform::secondaryText(palette()));
}

void MenuView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Light and dark: the buttons' text colours come from the palette.
    if (event->type() == QEvent::PaletteChange)
        tintFooter();
}

void MenuView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    platform::setAppearance(window(), model_.settings().theme().appearance(), model_.desktop());
    followSkin(window(), model_.settings().skin());
}

void MenuView::openSettings()
{
    openWindow_(QStringLiteral("settings"));
}
