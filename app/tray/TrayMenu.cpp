#include "app/tray/TrayMenu.h"

#include "app/core/Language.h"
#include "app/model/BreathModel.h"
#include "app/model/BreathModelObserver.h"
#include "app/shortcut/BreathHotKey.h"
#include "platform/TrayMenuHint.h"

#include <QAction>
#include <QActionEvent>
#include <QCoreApplication>
#include <QStyleOptionMenuItem>

TrayMenu::TrayMenu(BreathModel &model, Commands commands, QWidget *parent)
    : QMenu(parent)
    , model_(model)
    , breathe_(addAction(QString()))
    , open_(addAction(QString()))
    , settings_(addAction(QString()))
    , quit_(nullptr)
{
    addSeparator();
    quit_ = addAction(QString());
    breathe_->setObjectName(QStringLiteral("breathe"));
    open_->setObjectName(QStringLiteral("open"));
    settings_->setObjectName(QStringLiteral("settings"));
    quit_->setObjectName(QStringLiteral("quit"));
    connect(breathe_, &QAction::triggered, this, [run = commands.breathe] { run(); });
    connect(open_, &QAction::triggered, this, [run = commands.open] { run(); });
    connect(settings_, &QAction::triggered, this, [run = commands.settings] { run(); });
    // As the tray window's Quit: once the menu's own handling is over.
    connect(quit_, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    new BreathModelObserver(model_, this, [this] { refresh(); });
    refresh();
}

QAction *TrayMenu::item(const QString &name) const
{
    for (QAction *action : {breathe_, open_, settings_, quit_})
        if (action->objectName() == name)
            return action;
    return nullptr;
}

void TrayMenu::initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const
{
    QMenu::initStyleOption(option, action);
    const QString hint = action->property(platform::trayMenuHintProperty).toString();
    if (hint.isEmpty())
        return;
    option->text += u'\t' + hint;
    // The column as wide as the hint and a gap of about two spaces before it.
    option->reservedShortcutWidth =
        std::max(option->reservedShortcutWidth,
                 option->fontMetrics.horizontalAdvance(hint + QStringLiteral("  ")));
}

void TrayMenu::refresh()
{
    setTitle(model_.s(Language::productTitleZh, Language::productTitleEn));
    breathe_->setText(model_.s(QStringLiteral("开始呼吸"), QStringLiteral("Breathe")));
    // Only a shortcut the desktop holds is offered, as in the tray window. A hint, not the
    // action's shortcut: the desktop, not the menu, owns the keys.
    const QString hint =
        model_.shortcut().hotKey().status().standing == BreathHotKey::Standing::registered
            ? model_.shortcut().hotKey().shownLabel(model_.shortcut().hotKeyCode(),
                                                    model_.shortcut().hotKeyModifiers(),
                                                    model_.chinese())
            : QString();
    if (hint != breathe_->property(platform::trayMenuHintProperty).toString()) {
        breathe_->setProperty(platform::trayMenuHintProperty, hint);
        // The menu measures its items again.
        QActionEvent changed(QEvent::ActionChanged, breathe_);
        QCoreApplication::sendEvent(this, &changed);
    }
    open_->setText(model_.s(QStringLiteral("打开澄息"), QStringLiteral("Open Nuvel")));
    settings_->setText(model_.s(QStringLiteral("设置…"), QStringLiteral("Settings…")));
    quit_->setText(model_.s(QStringLiteral("退出"), QStringLiteral("Quit")));
}
