#include "app/about/AboutPage.h"
#include "app/model/BreathModel.h"
#include "app/tray/MenuView.h"
#include "app/update/UpdateCenter.h"
#include "platform/https/ProcessHttpsClient.h"
#include "support/HttpsHelperProgram.h"
#include "support/ModelFixture.h"
#include "support/TestHttpsServer.h"
#include "support/UpdateStatePrinter.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <chrono>

using namespace std::chrono_literals;
using Response = TestHttpsServer::Response;

namespace {

const QByteArray feedPath = "/nuvel/version.json";

QByteArray feed(const QByteArray &version, const QByteArray &url = "https://nuvel.org/get")
{
    return R"({"version": ")" + version + R"(", "url": ")" + url + R"("})";
}

Response answer(const QByteArray &body)
{
    Response response;
    response.body = body;
    return response;
}

// What the About page's update block and the tray window show of the update state.
struct Shown {
    std::optional<QString> download;
    std::optional<QString> note;
    std::optional<QString> trayNotice;
    bool operator==(const Shown &) const = default;
    friend void PrintTo(const Shown &shown, std::ostream *out)
    {
        *out << shown.download.value_or("-").toStdString() << " | "
             << shown.note.value_or("-").toStdString() << " | "
             << shown.trayNotice.value_or("-").toStdString();
    }
};

std::optional<QString> textIfShown(const QWidget *widget)
{
    if (!widget || widget->isHidden())
        return std::nullopt;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    return qobject_cast<const QAbstractButton *>(widget)->text();
}

const Shown nothingShown{std::nullopt, QStringLiteral("Couldn't connect."), std::nullopt};

} // namespace

// The real About page and the real tray window over one update center, the real network
// client trusting the test authority, and feeds served over real HTTPS on 127.0.0.1. The
// running version is 0.1.0; the browser only records.
class UpdateHostileFeedTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        ASSERT_TRUE(server_.isListening());
        ASSERT_TRUE(plain_.isListening());
        ASSERT_TRUE(stranger_.isListening());
    }

    void TearDown() override
    {
        menu_.reset();
        about_.reset();
        updates_.reset();
        ModelFixture::TearDown();
    }

    QPushButton *button(const char *name) const
    {
        return about_->findChild<QPushButton *>(QLatin1String(name));
    }

    // Shows a new About page and tray window over a new center whose checks ask feed.
    void showPages(const QUrl &feed, std::chrono::milliseconds timeout)
    {
        menu_.reset();
        about_.reset();
        updates_ = std::make_unique<UpdateCenter>(UpdateLookup::Endpoint{feed, timeout}, https_,
                                                  browser_, desktop_);
        about_ = std::make_unique<AboutPage>(*model_, *updates_);
        menu_ = std::make_unique<MenuView>(*model_, *updates_, [](const QString &) {});
        about_->show();
        menu_->show();
    }

    // Presses the About page's check button and lets the check run to its end, while a
    // timer on the same loop shows that the window keeps answering meanwhile.
    UpdateState checkFromTheAboutPage()
    {
        int turns = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&turns] { ++turns; });
        ticker.start(10);
        QTest::mouseClick(button("check"), Qt::LeftButton);
        EXPECT_EQ(updates_->state(), UpdateState::checking());
        EXPECT_FALSE(button("check")->isEnabled());
        EXPECT_TRUE(QTest::qWaitFor([this] { return updates_->state() != UpdateState::checking(); },
                                    30'000));
        EXPECT_GT(turns, 0);
        QCoreApplication::processEvents();
        return updates_->state();
    }

    Shown shown() const
    {
        QCoreApplication::processEvents();
        const QPushButton *notice = nullptr;
        for (const QPushButton *candidate : menu_->findChildren<QPushButton *>())
            if (candidate->text().contains(QStringLiteral("available")))
                notice = candidate;
        return {textIfShown(button("download")),
                textIfShown(about_->findChild<QLabel *>(QStringLiteral("note"))),
                textIfShown(notice)};
    }

    TestHttpsServer server_;
    TestHttpsServer plain_{TestHttpsServer::Identity::plainHttp};
    TestHttpsServer stranger_{TestHttpsServer::Identity::untrusted};
    platform::ProcessHttpsClient https_{nuvelHttpsHelper(), TestHttpsServer::authority().toPem()};
    std::unique_ptr<UpdateCenter> updates_;
    std::unique_ptr<AboutPage> about_;
    std::unique_ptr<MenuView> menu_;
};

TEST_F(UpdateHostileFeedTest, HostileFeedsFailTheCheckAndShowNothingOfTheirs)
{
    Response markup = answer(feed(R"(9.9 <h1>Install now</h1><img src=\"file:///etc/passwd\">)"));
    Response control = answer(feed(R"(9.9\u0007\u001b[31m\r\n\u0000)"));
    Response hugeVersion = answer(feed(QByteArray(100 * 1024, '9')));
    // Just under the body limit, so only the version's shape turns it away.
    Response longVersion = answer(feed(QByteArray(60 * 1024, '9')));
    Response tenMegabytes = answer(feed("1.3") + QByteArray(10 * 1024 * 1024, ' '));
    Response endless = answer(R"({"version": "1.3", "url": "https://nuvel.org/get")");
    endless.omitLength = true;
    endless.trickleEvery = 20ms;
    Response silent;
    silent.hang = true;
    Response toHttp;
    toHttp.status = 302;
    toHttp.headers = {{"Location", plain_.url().toEncoded()}};

    struct {
        const char *name;
        Response response;
        // Which server is asked: the trusted one unless named.
        TestHttpsServer *server = nullptr;
        std::chrono::milliseconds timeout = 8s;
    } cases[] = {
        {"markup in the version", markup},
        {"control characters in the version", control},
        {"a 100 KB version", hugeVersion},
        {"a 60 KB version within the body limit", longVersion},
        {"a 10 MB body", tenMegabytes},
        {"a body that never ends", endless, nullptr, 500ms},
        {"a server that never answers", silent, nullptr, 500ms},
        {"a redirect to http", toHttp},
        {"an untrusted certificate", answer(feed("1.3")), &stranger_},
        {"a javascript: address", answer(feed("1.3", "javascript:alert(document.cookie)"))},
        {"a file: address", answer(feed("1.3", "file:///etc/passwd"))},
        {"a data: address", answer(feed("1.3", "data:text/html,<script>alert(1)</script>"))},
    };
    plain_.serve(feedPath, answer(feed("1.3")));
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpsServer &server = c.server ? *c.server : server_;
        server.serve(feedPath, c.response);
        showPages(server.url(), c.timeout);
        EXPECT_EQ(checkFromTheAboutPage(), UpdateState::failed());
        EXPECT_EQ(shown(), nothingShown);
    }
    EXPECT_EQ(plain_.requestCount(), 0);
    EXPECT_EQ(stranger_.requestCount(), 0);
    EXPECT_TRUE(browser_.opened.empty());

    // A page and window that have shown a hostile feed's failure take a sound feed: the
    // version, and its address alone.
    showPages(server_.url(), 8s);
    server_.serve(feedPath, markup);
    EXPECT_EQ(checkFromTheAboutPage(), UpdateState::failed());
    server_.serve(feedPath, answer(feed("1.3")));
    EXPECT_EQ(checkFromTheAboutPage(),
              UpdateState::available(QStringLiteral("1.3"),
                                     QUrl(QStringLiteral("https://nuvel.org/get"))));
    EXPECT_EQ(shown(),
              (Shown{QStringLiteral("Download 1.3"), QStringLiteral("Version 1.3 is available."),
                     QStringLiteral("Version 1.3 is available")}));
    QTest::mouseClick(button("download"), Qt::LeftButton);
    EXPECT_EQ(browser_.opened, std::vector{QUrl(QStringLiteral("https://nuvel.org/get"))});
}

// Should a text that is not a version ever be published, the page and the window still
// show it letter for letter: no label that can carry it reads markup.
TEST_F(UpdateHostileFeedTest, FeedTextIsNeverReadAsMarkup)
{
    const QString hostile =
        QStringLiteral(R"(9.9 <h1>Install now</h1><img src="file:///etc/passwd">&amp;)");
    showPages(server_.url(), 8s);
    updates_->setState(
        UpdateState::available(hostile, QUrl(QStringLiteral("https://nuvel.org/get"))));
    EXPECT_EQ(shown(),
              (Shown{QStringLiteral("Download ") + hostile,
                     QStringLiteral("Version ") + hostile + QStringLiteral(" is available."),
                     QStringLiteral("Version ") + hostile + QStringLiteral(" is available")}));
    for (const QWidget *root :
         {static_cast<QWidget *>(about_.get()), static_cast<QWidget *>(menu_.get())}) {
        for (const QLabel *label : root->findChildren<QLabel *>()) {
            SCOPED_TRACE(label->text().toStdString());
            if (label->text().contains(hostile))
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
            else
                EXPECT_FALSE(
                    label->textFormat() == Qt::RichText ||
                    (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())));
        }
        // Neither a tooltip nor an accessible name repeats the feed's text anywhere.
        for (const QWidget *widget : root->findChildren<QWidget *>()) {
            EXPECT_FALSE(widget->toolTip().contains(u'<'));
            EXPECT_FALSE(widget->accessibleName().contains(u'<'));
        }
    }
}
