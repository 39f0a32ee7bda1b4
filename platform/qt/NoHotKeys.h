#pragma once

#include "platform/HotKeyService.h"

namespace platform {

// For sessions without a global-shortcut service Nuvel can use (neither X11 nor a portal
// that offers global shortcuts): handlers install, but no combination can be registered.
// Users there bind `nuvel --breathe` in their desktop's keyboard settings instead.
class NoHotKeys final : public HotKeyService {
public:
    std::optional<Token> installHandler(Handler handler) override;
    void removeHandler(Token token) override;
    Registration registerHotKey(quint16 keyCode, quint32 modifiers,
                                HotKeyIdentity identity) override;
    void unregisterHotKey(Token token) override;
    bool offersShortcuts() const override { return false; }

private:
    HotKeyHandlerChain handlers_;
};

} // namespace platform
