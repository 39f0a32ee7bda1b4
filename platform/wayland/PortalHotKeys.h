#pragma once

#include "platform/HotKeyService.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <map>
#include <memory>
#include <optional>
class QDBusPendingCallWatcher;

namespace platform {
class KeyboardLayout;
}

namespace platform {

// Global shortcuts through the desktop portal (org.freedesktop.portal.GlobalShortcuts),
// as Wayland desktops offer them. The portal answers later, so a registration is taken
// at once and bound in the background:
// - registering answers noError while the portal is there; the shortcut is bound, in one
//   portal session, on the next turn of the loop, so an unregister followed by the same
//   register in one turn costs nothing. Its binding stays pending until the portal
//   answers, and is active only once the portal lists it with a trigger (BindShortcuts'
//   answer, ListShortcuts or ShortcutsChanged): some desktops take the shortcut on but
//   leave the keys for the user to assign in their settings (unassigned);
// - a bind the portal or the user refuses makes those registrations refused; they are
//   not asked for again;
// - the portal is asked, without waiting, whether it offers shortcuts at all; meanwhile
//   registrations are taken and pending;
// - a portal that is absent or refused a session answers cannotRegister from then on, as
//   does a key that has no trigger name;
// - a portal that leaves the bus (an update, a crash) is followed: meanwhile the bindings
//   are away and registrations are taken; when it is back, the session is made and the
//   same shortcuts bound again, without asking anyone;
// - the shortcuts go with the session's creation too: a portal that keeps them from the
//   last run lists them in its answer, and is then not asked to bind them again (KDE
//   opens its shortcut settings at every bind);
// - a changed set of shortcuts gets a fresh session (portals bind a session once);
// - when the portal closes a session that had its shortcuts bound, a new one is made;
// - with nothing registered the session is closed, so the desktop frees the keys.
// Presses (Activated) count only for our current session and a registered shortcut id.
class PortalHotKeys final : public QObject, public HotKeyService {
    Q_OBJECT
public:
    // Writes triggers for the keys as `layout` types them; the layout outlives this.
    PortalHotKeys(const QDBusConnection &bus, const KeyboardLayout &layout,
                  QObject *parent = nullptr);
    ~PortalHotKeys() override;

    std::optional<Token> installHandler(Handler handler) override;
    void removeHandler(Token token) override;
    Registration registerHotKey(quint16 keyCode, quint32 modifiers,
                                HotKeyIdentity identity) override;
    void unregisterHotKey(Token token) override;
    // False when the portal is absent or refused: registrations then fail. True while the
    // portal has not yet said whether it offers shortcuts, and while it is away.
    bool offersShortcuts() const override { return usable_; }
    // The portal session in use, once the portal has made it ("" before and after).
    QString session() const { return session_; }
    // True once the portal answered the bind of the registered shortcuts in the current
    // session (whether or not it assigned keys to them).
    bool bound() const;
    BindingState binding(Token token) const override;
    void observeBindings(BindingObserver observer) override { observer_ = std::move(observer); }

private slots:
    void onResponse(uint response, const QVariantMap &results);
    void onClosed(const QVariantMap &details);
    void onActivated(const QDBusObjectPath &session, const QString &shortcutId,
                     qulonglong timestamp, const QVariantMap &options);
    void onShortcutsChanged(const QDBusMessage &message);
    void onPortalGone();
    void onPortalBack();
    void onBackendBack();

private:
    struct Shortcut {
        QString id;
        QString trigger;
        HotKeyIdentity identity;
        bool refused = false; // the portal or the user said no to it: not asked again
    };
    enum class Request { none, createSession, bindShortcuts, listShortcuts };

    // Shortcut id → trigger, of the registrations to bind (all but refused ones).
    std::map<QString, QString> wanted() const;
    // What the portal says triggers the listed shortcuts of this session.
    void applyDescriptions(const std::map<QString, QString> &descriptions);
    void notifyBindings();
    void askVersion();
    void listenToPortal();
    // A call found no portal: away, and back at once if another owner holds the name.
    void portalLost();
    void scheduleSync();
    void sync();
    void createSession();
    void bindShortcuts();
    void listShortcuts();
    void closeSession();
    void fail();
    QString nextToken();
    QString requestPath(const QString &token) const;
    void listenForResponse(const QString &path);
    void stopListeningForResponse();
    void listenForClosed(const QString &path);
    void stopListeningForClosed();
    void watchCall(QDBusPendingCallWatcher *watcher);

    QDBusConnection bus_;
    const KeyboardLayout &layout_;
    bool usable_ = false;
    bool probing_ = false; // the portal has not yet said whether it offers shortcuts
    bool away_ = false;    // the portal left the bus; its return is awaited
    bool listening_ = false;
    BindingObserver observer_;
    bool notifyPending_ = false;
    HotKeyHandlerChain handlers_;
    std::map<Token, Shortcut> registrations_;
    Token nextRegistration_ = 1;
    quint64 nextToken_ = 1;
    bool syncPending_ = false;

    QString session_;
    // The session the portal held when it left: a backend may keep it.
    QString staleSession_;
    QString closedPath_;
    // Whether the current session's shortcuts were bound; a session the portal closes
    // before that is a refusal, not something to re-create in a loop.
    bool sessionEverBound_ = false;
    std::map<QString, QString> bound_;
    // Shortcut id → the portal's trigger_description, for shortcuts bound in this session
    // that the portal listed ("" when listed without keys).
    std::map<QString, QString> assigned_;
    std::map<QString, QString> binding_;
    Request inFlight_ = Request::none;
    QString responsePath_;
};

// The portal backend on the session bus; none without a session bus. Whether a portal
// there offers shortcuts is asked without waiting: until it answers, registrations are
// pending; when it says no, the backend turns unavailable.
std::unique_ptr<HotKeyService> makePortalHotKeys(const KeyboardLayout &layout);

} // namespace platform
