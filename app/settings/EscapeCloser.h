#pragma once

#include <QObject>

class QWidget;

// Closes a window on an Esc that nothing inside it took. It watches the window itself,
// so a press reaches it only after the focused widget and each one between have let it
// pass: an open pop-up list (a window of its own, which closes on Esc) and a recording
// shortcut recorder (whose key monitor swallows every key) have it first. A QShortcut
// cannot wait its turn like this: it fires before any widget sees the key, and Qt lets
// a window's shortcuts fire under a pop-up list.
class EscapeCloser final : public QObject {
public:
    // Watches the window `content` is in whenever `content` is shown.
    explicit EscapeCloser(QWidget *content);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *content_;
};
