// The tray item's menu, and how a panel reads and clicks it over com.canonical.dbusmenu:
// the test's second connection to its private bus plays the panel.
#include "app/model/BreathModel.h"
#include "app/shortcut/BreathHotKey.h"
#include "app/tray/TrayMenu.h"
#include "platform/dbus/BusNames.h"
#include "platform/dbus/DBusMenuExporter.h"
#include "platform/dbus/StatusNotifierItem.h"
#include "support/ModelFixture.h"

#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QTest>

using platform::DBusMenuLayout;

namespace {

using platform::dbus::statusNotifier::menuInterface;
using platform::dbus::statusNotifier::menuPath;

// A panel: another connection to the same bus. Its calls turn the event loop while they
// wait, so that the menu, in this same thread, can answer.
class Panel {
public:
    explicit Panel(QString service)
        : bus_(QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                             QStringLiteral("panel")))
        , service_(std::move(service))
    {
    }
    ~Panel() { QDBusConnection::disconnectFromBus(QStringLiteral("panel")); }

    QDBusMessage call(const QString &method, const QVariantList &arguments,
                      const QString &path = menuPath, const QString &interface = menuInterface)
    {
        auto message = QDBusMessage::createMethodCall(service_, path, interface, method);
        message.setArguments(arguments);
        return bus_.call(message, QDBus::BlockWithGui, 5000);
    }
    // The whole layout, all properties.
    std::pair<uint, DBusMenuLayout> layout()
    {
        const QDBusMessage reply = call(QStringLiteral("GetLayout"), {0, -1, QStringList()});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {};
        return {reply.arguments().value(0).toUInt(),
                qdbus_cast<DBusMenuLayout>(reply.arguments().value(1))};
    }
    QDBusConnection &bus() { return bus_; }

private:
    QDBusConnection bus_;
    QString service_;
};

QStringList labels(const DBusMenuLayout &layout)
{
    QStringList labels;
    for (const DBusMenuLayout &child : layout.children)
        labels << (child.properties.value("type").toString() == "separator"
                       ? QStringLiteral("---")
                       : child.properties.value("label").toString());
    return labels;
}

class LayoutListener : public QObject {
    Q_OBJECT
public:
    QList<uint> revisions;
public slots:
    void layoutUpdated(uint revision, int) { revisions.append(revision); }
};

QList<QStringList> shortcutOf(const DBusMenuLayout &item)
{
    return qdbus_cast<QList<QStringList>>(item.properties.value("shortcut"));
}

} // namespace

class TrayMenuTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        platform::registerDBusMenuTypes();
        menu_ = std::make_unique<TrayMenu>(
            *model_, TrayMenu::Commands{[this] { ran_ << "breathe"; }, [this] { ran_ << "open"; },
                                        [this] { ran_ << "settings"; }});
        exporter_ = std::make_unique<platform::DBusMenuExporter>(
            menu_.get(), QDBusConnection::sessionBus(), menuPath);
        ASSERT_TRUE(exporter_->exportMenu());
        settle();
    }
    void TearDown() override
    {
        exporter_.reset();
        menu_.reset();
        shortcut_.unregisterAll();
        ModelFixture::TearDown();
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    int idOf(const QString &name)
    {
        const auto [revision, layout] = panel_.layout();
        const int index = int(menu_->actions().indexOf(menu_->item(name)));
        return index < 0 ? -1 : layout.children.value(index).id;
    }

    std::unique_ptr<TrayMenu> menu_;
    std::unique_ptr<platform::DBusMenuExporter> exporter_;
    QStringList ran_;
    Panel panel_{QDBusConnection::sessionBus().baseService()};
};

TEST_F(TrayMenuTest, ThePanelReadsTheItemsInEitherLanguageWithTheShortcutWhileItIsHeld)
{
    struct Case {
        LanguageChoice language;
        bool held;
        QStringList labels;
        QStringList accessibleNames;
    };
    const QStringList english{"Breathe", "Open Nuvel", "Settings…", "---", "Quit"};
    const QStringList chinese{"开始呼吸", "打开澄息", "设置…", "---", "退出"};
    const Case cases[] = {
        {LanguageChoice::en, false, english, {"Breathe", "Open Nuvel", "Settings…", "", "Quit"}},
        {LanguageChoice::en, true, english, {"Breathe", "Open Nuvel", "Settings…", "", "Quit"}},
        {LanguageChoice::zh, true, chinese, {"开始呼吸", "打开澄息", "设置…", "", "退出"}},
        {LanguageChoice::zh, false, chinese, {"开始呼吸", "打开澄息", "设置…", "", "退出"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.labels.front().toStdString() << " held " << c.held);
        model_->settings().setLanguageChoice(c.language);
        if (c.held)
            shortcut_.use(16, BreathHotKey::command, true);
        else
            shortcut_.unregisterAll();
        settle();

        const auto [revision, layout] = panel_.layout();
        EXPECT_EQ(revision, exporter_->revision());
        EXPECT_EQ(layout.id, 0);
        EXPECT_EQ(layout.properties.value("children-display").toString(), "submenu");
        EXPECT_EQ(labels(layout), c.labels);
        ASSERT_EQ(layout.children.size(), 5);
        // Each item its own id, none of them the menu's.
        QSet<int> ids;
        for (const DBusMenuLayout &child : layout.children) {
            ids.insert(child.id);
            EXPECT_TRUE(child.children.isEmpty());
            // Defaults are left out: every item is enabled and visible.
            EXPECT_FALSE(child.properties.contains("enabled"));
            EXPECT_FALSE(child.properties.contains("visible"));
        }
        EXPECT_EQ(ids.size(), 5);
        EXPECT_FALSE(ids.contains(0));
        // The key hint: on Breathe alone, only while the desktop holds the shortcut.
        const QList<QStringList> superY{{"Super", "Y"}};
        EXPECT_EQ(shortcutOf(layout.children[0]), c.held ? superY : QList<QStringList>());
        for (int i = 1; i < 5; ++i)
            EXPECT_FALSE(layout.children[i].properties.contains("shortcut"));

        // A screen reader reads the items' plain names.
        QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(menu_.get());
        ASSERT_TRUE(menu);
        ASSERT_EQ(menu->childCount(), 5);
        QStringList names;
        for (int i = 0; i < menu->childCount(); ++i)
            names << menu->child(i)->text(QAccessible::Name);
        EXPECT_EQ(names, c.accessibleNames);
    }
}

TEST_F(TrayMenuTest, AChangeOfLanguageTellsThePanelsOnceWithANewRevision)
{
    const uint before = panel_.layout().first;
    QSignalSpy updated(exporter_.get(), &platform::DBusMenuExporter::layoutUpdated);
    // The signal on the bus, as the panel hears it.
    LayoutListener heard;
    ASSERT_TRUE(panel_.bus().connect(QDBusConnection::sessionBus().baseService(), menuPath,
                                     menuInterface, "LayoutUpdated", &heard,
                                     SLOT(layoutUpdated(uint, int))));
    model_->settings().setLanguageChoice(LanguageChoice::zh);
    settle();
    ASSERT_EQ(updated.size(), 1);
    EXPECT_GT(updated.front().at(0).toUInt(), before);
    EXPECT_EQ(updated.front().at(1).toInt(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.revisions.isEmpty(); }, 5000));
    EXPECT_EQ(heard.revisions, QList<uint>{updated.front().at(0).toUInt()});
    const auto [revision, layout] = panel_.layout();
    EXPECT_EQ(revision, updated.front().at(0).toUInt());
    EXPECT_EQ(labels(layout).front(), "开始呼吸");
    // Ids stay with their items across the change.
    EXPECT_EQ(layout.children.front().id, idOf("breathe"));

    // A refresh that changes nothing tells nobody.
    model_->settings().setSoundOn(false);
    settle();
    EXPECT_EQ(updated.size(), 1);
}

TEST_F(TrayMenuTest, AClickFromThePanelRunsItsItemOnceThePanelHasItsAnswer)
{
    struct Case {
        const char *item;
        QStringList ran;
    };
    const Case cases[] = {{"breathe", {"breathe"}}, {"open", {"open"}}, {"settings", {"settings"}}};
    for (const Case &c : cases) {
        ran_.clear();
        const int id = idOf(c.item);
        ASSERT_GT(id, 0);
        const QDBusMessage reply = panel_.call(
            "Event", {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
        settle();
        EXPECT_EQ(ran_, c.ran) << c.item;
    }

    // Hovering, opening and closing run nothing.
    ran_.clear();
    for (const char *event : {"hovered", "opened", "closed"})
        panel_.call("Event",
                    {idOf("breathe"), QString(event), QVariant::fromValue(QDBusVariant(0)), 0u});
    settle();
    EXPECT_TRUE(ran_.isEmpty());

    // A disabled item is not run, and says so.
    menu_->item("breathe")->setEnabled(false);
    settle();
    EXPECT_EQ(panel_.layout().second.children.front().properties.value("enabled"), false);
    panel_.call("Event",
                {idOf("breathe"), QString("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    settle();
    EXPECT_TRUE(ran_.isEmpty());
}

TEST_F(TrayMenuTest, GroupCallsAndUnknownItems)
{
    const int breathe = idOf("breathe");
    const int quit = idOf("quit");
    const int unknown = 9999;

    // Properties of several items at once, only those asked for.
    QDBusMessage reply =
        panel_.call("GetGroupProperties", {QVariant::fromValue(QList<int>{breathe, quit, unknown}),
                                           QStringList{"label"}});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
    const auto items =
        qdbus_cast<QList<platform::DBusMenuItemProperties>>(reply.arguments().value(0));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].id, breathe);
    EXPECT_EQ(items[0].properties, (QVariantMap{{"label", "Breathe"}}));
    EXPECT_EQ(items[1].properties, (QVariantMap{{"label", "Quit"}}));

    reply = panel_.call("GetProperty", {quit, QStringLiteral("label")});
    EXPECT_EQ(reply.arguments().value(0).value<QDBusVariant>().variant().toString(), "Quit");

    // A group of events runs the known ones and names the unknown.
    reply = panel_.call("EventGroup", {QVariant::fromValue(QList<platform::DBusMenuEvent>{
                                          {breathe, "clicked", QDBusVariant(0), 0},
                                          {unknown, "clicked", QDBusVariant(0), 0}})});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
    EXPECT_EQ(qdbus_cast<QList<int>>(reply.arguments().value(0)), QList<int>{unknown});
    settle();
    EXPECT_EQ(ran_, QStringList{"breathe"});

    // Nothing to prepare before the menu shows.
    reply = panel_.call("AboutToShow", {0});
    EXPECT_EQ(reply.arguments().value(0), false);
    reply = panel_.call("AboutToShowGroup", {QVariant::fromValue(QList<int>{0, breathe, unknown})});
    EXPECT_EQ(qdbus_cast<QList<int>>(reply.arguments().value(0)), QList<int>{});
    EXPECT_EQ(qdbus_cast<QList<int>>(reply.arguments().value(1)), QList<int>{unknown});

    // An unknown item is an error, not an empty answer.
    for (const auto &[method, arguments] : std::initializer_list<std::pair<QString, QVariantList>>{
             {"GetLayout", {unknown, -1, QStringList()}},
             {"GetProperty", {unknown, QStringLiteral("label")}},
             {"Event",
              {unknown, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u}}})
        EXPECT_EQ(panel_.call(method, arguments).type(), QDBusMessage::ErrorMessage)
            << qPrintable(method);

    // The interface's properties.
    for (const auto &[name, value] : std::initializer_list<std::pair<QString, QVariant>>{
             {"Version", 3u}, {"TextDirection", "ltr"}, {"Status", "normal"}}) {
        reply =
            panel_.call("Get", {menuInterface, name}, menuPath, "org.freedesktop.DBus.Properties");
        EXPECT_EQ(reply.arguments().value(0).value<QDBusVariant>().variant(), value)
            << qPrintable(name);
    }
}

TEST(DBusMenuText, MnemonicsAndKeyHints)
{
    const std::pair<const char *, const char *> labels[] = {
        {"Breathe", "Breathe"},
        {"&Open Nuvel", "_Open Nuvel"},
        {"snake_case", "snake__case"},
        {"Salt && pepper", "Salt & pepper"},
        {"Trailing &", "Trailing "},
        {"Breathe\tSuper+Y", "Breathe"},
        {"设置…", "设置…"},
    };
    for (const auto &[text, label] : labels)
        EXPECT_EQ(platform::dbusMenuLabel(QString::fromUtf8(text)), QString::fromUtf8(label))
            << text;

    const std::pair<const char *, QList<QStringList>> hints[] = {
        {"", {}},
        {" ", {}},
        {"Super+Y", {{"Super", "Y"}}},
        {"Ctrl+Shift+F12", {{"Control", "Shift", "F12"}}},
        {"Meta+Ctrl+Alt++", {{"Super", "Control", "Alt", "+"}}},
    };
    for (const auto &[text, parts] : hints)
        EXPECT_EQ(platform::dbusMenuShortcut(QString::fromUtf8(text)), parts) << text;
}

// The item points panels to its menu, shows the menu itself when a panel asks it to, and
// passes the middle click on.
TEST_F(TrayMenuTest, TheItemOffersTheMenuAndShowsItWhenAsked)
{
    exporter_.reset(); // the item exports its own
    platform::StatusNotifierItem item(QStringLiteral("nuvel-test"), {{16, 16}},
                                      QDBusConnection::sessionBus());
    item.setMenu(menu_.get());
    ASSERT_TRUE(item.show());
    Panel panel(item.serviceName());
    QDBusMessage reply =
        panel.call("Get", {platform::dbus::statusNotifier::itemInterface, QStringLiteral("Menu")},
                   "/StatusNotifierItem", "org.freedesktop.DBus.Properties");
    EXPECT_EQ(reply.arguments().value(0).value<QDBusVariant>().variant().value<QDBusObjectPath>(),
              QDBusObjectPath(menuPath));
    EXPECT_EQ(labels(panel.layout().second).front(), "Breathe");

    reply =
        panel.call("ContextMenu", {40, 30}, "/StatusNotifierItem", "org.kde.StatusNotifierItem");
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    settle();
    EXPECT_TRUE(menu_->isVisible());
    menu_->hide();

    QSignalSpy secondary(&item, &platform::StatusNotifierItem::secondaryActivated);
    panel.call("SecondaryActivate", {40, 30}, "/StatusNotifierItem", "org.kde.StatusNotifierItem");
    EXPECT_EQ(secondary.size(), 1);
}

#include "tray_menu_test.moc"
