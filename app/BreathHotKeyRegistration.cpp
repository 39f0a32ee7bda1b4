#include "app/BreathHotKey.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"

namespace BreathHotKey {

namespace {

using platform::HotKeyService;

// The registration's state, for the life of the process.
std::optional<HotKeyService::Token> hotKey;
std::optional<HotKeyService::Token> handler;
quint32 keyCode = 16;
quint32 modifiers = command;
bool allowRetry = true;
int attempts = 0;
// The one retry waiting on the main queue. A new attempt replaces it, so two attempts
// never run in the same 0.4 s and no attempt outlives a release.
std::optional<platform::MainQueue::Ticket> retry;

void cancelRetry()
{
    if (retry)
        platform::mainQueue().cancel(*retry);
    retry.reset();
}

void unregisterHotKey()
{
    if (hotKey)
        platform::hotKeys().unregisterHotKey(*hotKey);
    hotKey.reset();
}

void removeHandler()
{
    if (handler)
        platform::hotKeys().removeHandler(*handler);
    handler.reset();
}

} // namespace

void registerHotKey()
{
    cancelRetry();
    if (hotKey)
        return;
    HotKeyService &service = platform::hotKeys();
    if (!handler)
        handler = service.installHandler(&hotKeyPressed);
    const HotKeyService::Registration result =
        service.registerHotKey(quint16(keyCode), modifiers, identity);
    if (result.status == HotKeyService::noError) {
        hotKey = result.token;
        return;
    }
    // Another application holding the combination will not let go by itself.
    if (!allowRetry || result.status == HotKeyService::alreadyRegistered)
        return;
    if (++attempts > maxRetries)
        return;
    retry = platform::mainQueue().post(retryDelay, [] {
        retry.reset();
        registerHotKey();
    });
}

bool use(quint16 newKeyCode, quint32 newModifiers, bool retryOnFailure)
{
    const quint32 previousKeyCode = keyCode;
    const quint32 previousModifiers = modifiers;
    keyCode = newKeyCode;
    modifiers = newModifiers;
    attempts = 0;
    allowRetry = retryOnFailure;
    unregisterHotKey();
    removeHandler();
    registerHotKey();
    if (hotKey)
        return true;
    if (retryOnFailure)
        return false;
    // Refused: put the previous combination back in service, once.
    keyCode = previousKeyCode;
    modifiers = previousModifiers;
    allowRetry = false;
    removeHandler();
    registerHotKey();
    return false;
}

void releaseRegistration()
{
    cancelRetry();
    unregisterHotKey();
}

void unregisterAll()
{
    cancelRetry();
    unregisterHotKey();
    removeHandler();
}

void registerAtLaunch(quint16 storedKeyCode, quint32 storedModifiers)
{
    // The answer does not matter: a failure is retried, and launch shows no refusal.
    use(storedKeyCode, storedModifiers, true);
    // Once more when launching is complete, with the combination and retry state use()
    // left; a failure here follows the same retry rule.
    platform::mainQueue().post(0, [] {
        unregisterHotKey();
        removeHandler();
        registerHotKey();
    });
}

HotKeyService::Status hotKeyPressed(const platform::HotKeyEvent *event)
{
    if (!event || !event->identity || *event->identity != identity)
        return HotKeyService::eventNotHandled;
    platform::mainQueue().post(0, [] { act(); });
    return HotKeyService::noError;
}

State state()
{
    return {hotKey.has_value(), handler.has_value(), keyCode, modifiers, allowRetry,
            attempts,           retry.has_value()};
}

void resetState()
{
    hotKey.reset();
    handler.reset();
    keyCode = 16;
    modifiers = command;
    allowRetry = true;
    attempts = 0;
    retry.reset();
}

} // namespace BreathHotKey
