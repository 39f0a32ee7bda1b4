#include "platform/qt/QtKeyMonitors.h"

#include "platform/qt/KeyCodes.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <algorithm>

namespace platform {

QtKeyMonitors::QtKeyMonitors(QObject *parent)
    : QObject(parent)
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

QtKeyMonitors::~QtKeyMonitors()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

KeyMonitors::Token QtKeyMonitors::add(Handler handler, bool swallowsEverything)
{
    const Token token = nextToken_++;
    monitors_.emplace(token, Monitor{std::move(handler), swallowsEverything});
    return token;
}

void QtKeyMonitors::remove(Token token)
{
    monitors_.erase(token);
}

bool QtKeyMonitors::eventFilter(QObject *watched, QEvent *event)
{
    if (monitors_.empty())
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Overriding makes Qt deliver the press as a plain key press, which the
        // capturing monitor then takes, instead of firing a shortcut.
        const bool capturing =
            std::any_of(monitors_.begin(), monitors_.end(),
                        [](const auto &entry) { return entry.second.swallowsEverything; });
        if (capturing)
            event->accept();
        return capturing;
    }
    // A press reaches its window once, then each widget it propagates to; monitors see
    // it at the window, before any widget.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const auto keyCode = keycodes::fromEvent(*key);
    if (!keyCode) {
        // A key without a code reaches no handler, but a capturing monitor still keeps
        // it from the windows.
        return std::any_of(monitors_.begin(), monitors_.end(),
                           [](const auto &entry) { return entry.second.swallowsEverything; });
    }
    const KeyPress press{*keyCode, key->isAutoRepeat(), keyFlags::fromQt(key->modifiers())};
    // Handlers may add or remove monitors while they run: walk a copy of the tokens.
    std::vector<Token> tokens;
    for (const auto &entry : monitors_)
        tokens.push_back(entry.first);
    for (const Token token : tokens) {
        const auto found = monitors_.find(token);
        if (found == monitors_.end())
            continue;
        const Handler handler = found->second.handler;
        if (handler(press))
            return true;
    }
    return false;
}

} // namespace platform
