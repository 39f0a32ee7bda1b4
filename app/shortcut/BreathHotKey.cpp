#include "app/shortcut/BreathHotKey.h"

#include <QPointer>

using platform::HotKeyService;
using Binding = HotKeyService::Binding;

BreathHotKey::BreathHotKey(platform::HotKeyService &service, platform::MainQueue &queue,
                           const platform::KeyboardLayout &layout, QObject *parent)
    : QObject(parent)
    , service_(service)
    , queue_(queue)
    , layout_(layout)
{
}

BreathHotKey::~BreathHotKey()
{
    cancelRetry();
    unregisterHotKey();
    removeHandler();
}

void BreathHotKey::cancelRetry()
{
    if (retry_)
        queue_.cancel(*retry_);
    retry_.reset();
}

void BreathHotKey::unregisterHotKey()
{
    if (hotKey_)
        service_.unregisterHotKey(*hotKey_);
    hotKey_.reset();
}

void BreathHotKey::removeHandler()
{
    if (handler_)
        service_.removeHandler(*handler_);
    handler_.reset();
}

// The desktop said no after all: like a refusal at once, without retries, and a
// combination use() took without retry gives way to the one before it.
void BreathHotKey::refusedByDesktop()
{
    unregisterHotKey();
    refused_ = true;
    const std::optional<Combination> previous = fallback_;
    fallback_.reset();
    if (previous) {
        keyCode_ = previous->keyCode;
        modifiers_ = previous->modifiers;
        allowRetry_ = false;
        registerHotKey();
        emit refusedLater(quint16(keyCode_), modifiers_);
    }
    emit statusChanged();
}

void BreathHotKey::bindingChanged()
{
    if (hotKey_) {
        const Binding binding = service_.binding(*hotKey_).binding;
        if (binding == Binding::refused) {
            refusedByDesktop();
            return;
        }
        if (binding != Binding::pending)
            fallback_.reset();
    }
    emit statusChanged();
}

void BreathHotKey::registerHotKey()
{
    cancelRetry();
    if (hotKey_)
        return;
    HotKeyService &service = service_;
    // The service may outlive this registration and answer after it is gone.
    const QPointer<BreathHotKey> self(this);
    service.observeBindings([self] {
        if (self)
            self->bindingChanged();
    });
    if (!handler_)
        handler_ = service.installHandler([self](const platform::HotKeyEvent *event) {
            return self ? self->hotKeyPressed(event) : HotKeyService::eventNotHandled;
        });
    const HotKeyService::Registration result =
        service.registerHotKey(quint16(keyCode_), modifiers_, identity);
    refused_ = result.status != HotKeyService::noError;
    if (!refused_)
        hotKey_ = result.token;
    // Another application holding the combination will not let go by itself.
    else if (allowRetry_ && result.status != HotKeyService::alreadyRegistered &&
             ++attempts_ <= maxRetries) {
        retry_ = queue_.post(retryDelay, [this] {
            retry_.reset();
            registerHotKey();
        });
    }
    emit statusChanged();
}

bool BreathHotKey::use(quint16 newKeyCode, quint32 newModifiers, bool retryOnFailure)
{
    const quint32 previousKeyCode = keyCode_;
    const quint32 previousModifiers = modifiers_;
    keyCode_ = newKeyCode;
    modifiers_ = newModifiers;
    attempts_ = 0;
    allowRetry_ = retryOnFailure;
    fallback_.reset();
    unregisterHotKey();
    removeHandler();
    registerHotKey();
    if (hotKey_) {
        // Taken on, but the answer comes later: a refusal then puts the previous back.
        if (!retryOnFailure && service_.binding(*hotKey_).binding == Binding::pending)
            fallback_ = Combination{previousKeyCode, previousModifiers};
        return true;
    }
    if (retryOnFailure)
        return false;
    // Refused: put the previous combination back in service, once.
    keyCode_ = previousKeyCode;
    modifiers_ = previousModifiers;
    allowRetry_ = false;
    removeHandler();
    registerHotKey();
    return false;
}

void BreathHotKey::releaseRegistration()
{
    // The recorder releases again after each refused key: only a change is news.
    const bool changes = hotKey_ || retry_ || refused_;
    cancelRetry();
    unregisterHotKey();
    refused_ = false;
    if (changes)
        emit statusChanged();
}

void BreathHotKey::unregisterAll()
{
    cancelRetry();
    unregisterHotKey();
    removeHandler();
    refused_ = false;
    fallback_.reset();
    emit statusChanged();
}

void BreathHotKey::registerAtLaunch(quint16 storedKeyCode, quint32 storedModifiers)
{
    // The answer does not matter: a failure is retried, and launch shows no refusal.
    use(storedKeyCode, storedModifiers, true);
    // Once more when launching is complete, with the combination and retry state use()
    // left; a failure here follows the same retry rule.
    queue_.post(0, [self = QPointer<BreathHotKey>(this)] {
        if (!self)
            return;
        self->unregisterHotKey();
        self->removeHandler();
        self->registerHotKey();
    });
}

HotKeyService::Status BreathHotKey::hotKeyPressed(const platform::HotKeyEvent *event)
{
    if (!event || !event->identity || *event->identity != identity)
        return HotKeyService::eventNotHandled;
    queue_.post(0, [self = QPointer<BreathHotKey>(this)] {
        if (self)
            emit self->pressed();
    });
    return HotKeyService::noError;
}

BreathHotKey::Status BreathHotKey::status() const
{
    const HotKeyService &service = service_;
    if (!service.offersShortcuts())
        return {Standing::unavailable, {}};
    if (hotKey_) {
        const HotKeyService::BindingState binding = service.binding(*hotKey_);
        switch (binding.binding) {
        case Binding::active:
            return {Standing::registered, binding.trigger};
        case Binding::pending:
            return {Standing::pending, {}};
        case Binding::unassigned:
            return {Standing::unassigned, {}};
        case Binding::refused:
            return {Standing::taken, {}};
        case Binding::away:
            return {Standing::away, {}};
        }
    }
    if (retry_)
        return {Standing::pending, {}};
    return {refused_ ? Standing::taken : Standing::released, {}};
}

QString BreathHotKey::shownLabel(quint16 shownKeyCode, quint32 shownModifiers, bool chinese) const
{
    const Status now = status();
    if (now.standing == Standing::registered && !now.trigger.isEmpty())
        return now.trigger;
    return label(shownKeyCode, shownModifiers, chinese);
}

BreathHotKey::State BreathHotKey::state() const
{
    return {hotKey_.has_value(), handler_.has_value(), keyCode_, modifiers_, allowRetry_,
            attempts_,           retry_.has_value()};
}
