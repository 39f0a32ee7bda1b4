#include "platform/qt/NoHotKeys.h"

namespace platform {

std::optional<HotKeyService::Token> NoHotKeys::installHandler(Handler handler)
{
    return handlers_.add(std::move(handler));
}

void NoHotKeys::removeHandler(Token token)
{
    handlers_.remove(token);
}

HotKeyService::Registration NoHotKeys::registerHotKey(quint16, quint32, HotKeyIdentity)
{
    return {cannotRegister, 0};
}

void NoHotKeys::unregisterHotKey(Token) {}

} // namespace platform
