#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// The tray item's window standing in for a tray that is not there at launch. Nuvel opens
// it on its own, and closes it again when a tray comes, unless the user has taken it over
// meanwhile: asked for the window (`nuvel` started again), or pressed a key, a mouse
// button or the wheel in it. A window the user took stays until the user closes it.
class TrayFallback final : public QObject {
    Q_OBJECT
public:
    explicit TrayFallback(QObject *parent = nullptr);

    // Nuvel opened `window` because there is no tray.
    void opened(QWidget *window);
    // The user asked for the window.
    void claim();
    // A tray came: the window Nuvel opened on its own goes.
    void trayCame();
    // Whether the window is one Nuvel opened and the user has not taken.
    bool unclaimed() const { return bool(window_); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> window_;
};
