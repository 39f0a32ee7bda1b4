#include "app/BreathHotKey.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"

namespace BreathHotKey {

namespace {

using platform::HotKeyService;
using Binding = HotKeyService::Binding;

struct Combination {
    quint32 keyCode;
    quint32 modifiers;
};

// The registration's state, for the life of the process.
std::optional<HotKeyService::Token> hotKey;
std::optional<HotKeyService::Token> handler;
quint32 keyCode = 16;
quint32 modifiers = command;
bool allowRetry = true;
int attempts = 0;
// The last attempt was refused, at once or by a later answer.
bool refused = false;
// While a desktop that answers later has not answered a combination use() took without
// retry: the combination before it, which a refusal puts back.
std::optional<Combination> fallback;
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

void announce()
{
    emit notifier().statusChanged();
}

// The desktop said no after all: like a refusal at once, without retries, and a
// combination use() took without retry gives way to the one before it.
void refusedByDesktop()
{
    unregisterHotKey();
    refused = true;
    const std::optional<Combination> previous = fallback;
    fallback.reset();
    if (previous) {
        keyCode = previous->keyCode;
        modifiers = previous->modifiers;
        allowRetry = false;
        registerHotKey();
        emit notifier().refusedLater(quint16(keyCode), modifiers);
    }
    announce();
}

void bindingChanged()
{
    if (hotKey) {
        const Binding binding = platform::hotKeys().binding(*hotKey).binding;
        if (binding == Binding::refused) {
            refusedByDesktop();
            return;
        }
        if (binding != Binding::pending)
            fallback.reset();
    }
    announce();
}

} // namespace

Notifier &notifier()
{
    // Never destroyed, like the registration it reports on.
    static Notifier *const instance = new Notifier;
    return *instance;
}

void registerHotKey()
{
    cancelRetry();
    if (hotKey)
        return;
    HotKeyService &service = platform::hotKeys();
    service.observeBindings(&bindingChanged);
    if (!handler)
        handler = service.installHandler(&hotKeyPressed);
    const HotKeyService::Registration result =
        service.registerHotKey(quint16(keyCode), modifiers, identity);
    refused = result.status != HotKeyService::noError;
    if (!refused)
        hotKey = result.token;
    // Another application holding the combination will not let go by itself.
    else if (allowRetry && result.status != HotKeyService::alreadyRegistered &&
             ++attempts <= maxRetries) {
        retry = platform::mainQueue().post(retryDelay, [] {
            retry.reset();
            registerHotKey();
        });
    }
    announce();
}

bool use(quint16 newKeyCode, quint32 newModifiers, bool retryOnFailure)
{
    const quint32 previousKeyCode = keyCode;
    const quint32 previousModifiers = modifiers;
    keyCode = newKeyCode;
    modifiers = newModifiers;
    attempts = 0;
    allowRetry = retryOnFailure;
    fallback.reset();
    unregisterHotKey();
    removeHandler();
    registerHotKey();
    if (hotKey) {
        // Taken on, but the answer comes later: a refusal then puts the previous back.
        if (!retryOnFailure && platform::hotKeys().binding(*hotKey).binding == Binding::pending)
            fallback = Combination{previousKeyCode, previousModifiers};
        return true;
    }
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
    // The recorder releases again after each refused key: only a change is news.
    const bool changes = hotKey || retry || refused;
    cancelRetry();
    unregisterHotKey();
    refused = false;
    if (changes)
        announce();
}

void unregisterAll()
{
    cancelRetry();
    unregisterHotKey();
    removeHandler();
    refused = false;
    fallback.reset();
    announce();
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

Status status()
{
    const HotKeyService &service = platform::hotKeys();
    if (!service.offersShortcuts())
        return {Standing::unavailable, {}};
    if (hotKey) {
        const HotKeyService::BindingState binding = service.binding(*hotKey);
        switch (binding.binding) {
        case Binding::active:
            return {Standing::registered, binding.trigger};
        case Binding::pending:
            return {Standing::pending, {}};
        case Binding::unassigned:
            return {Standing::unassigned, {}};
        case Binding::refused:
            return {Standing::taken, {}};
        }
    }
    if (retry)
        return {Standing::pending, {}};
    return {refused ? Standing::taken : Standing::released, {}};
}

QString shownLabel(quint16 shownKeyCode, quint32 shownModifiers)
{
    const Status now = status();
    if (now.standing == Standing::registered && !now.trigger.isEmpty())
        return now.trigger;
    return label(shownKeyCode, shownModifiers);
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
    refused = false;
    fallback.reset();
}

} // namespace BreathHotKey
