#pragma once

#include <QMenu>
#include <functional>

class BreathModel;
class QAction;
class QStyleOptionMenuItem;

// The tray item's menu: Breathe (with the shortcut beside it while the desktop holds
// one), Open Nuvel, Settings…, and Quit, in the language of the moment. What the first
// three do is the application's; Quit quits.
class TrayMenu final : public QMenu {
    Q_OBJECT
public:
    struct Commands {
        std::function<void()> breathe;
        std::function<void()> open;
        std::function<void()> settings;
    };

    TrayMenu(BreathModel &model, Commands commands, QWidget *parent = nullptr);

    // The items by the names of what they do: "breathe", "open", "settings", "quit".
    QAction *item(const QString &name) const;

protected:
    // Draws the shortcut in the menu's shortcut column. Kept out of the item's text, so a
    // screen reader reads the plain name.
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;

private:
    void refresh();

    BreathModel &model_;
    QAction *breathe_;
    QAction *open_;
    QAction *settings_;
    QAction *quit_;
};
