#include "app/settings/EscapeCloser.h"

#include <QKeyEvent>
#include <QWidget>

EscapeCloser::EscapeCloser(QWidget *content)
    : QObject(content)
    , content_(content)
{
    content_->installEventFilter(this);
}

bool EscapeCloser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == content_ && event->type() == QEvent::Show) {
        // Its window may have changed since: watched again, once.
        content_->window()->removeEventFilter(this);
        content_->window()->installEventFilter(this);
        return false;
    }
    if (watched != content_->window() || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // One press, one thing closed: a held Esc that closed a list does not go on to the
    // window.
    if (!key->matches(QKeySequence::Cancel) || key->isAutoRepeat())
        return false;
    content_->window()->close();
    return true;
}
