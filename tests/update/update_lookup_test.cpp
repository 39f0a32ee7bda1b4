#include "app/update/UpdateCenter.h"
#include "platform/BuildInfo.h"
#include "support/Fakes.h"
#include "support/UpdateStatePrinter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();

} // namespace

TEST(UpdateLookupTest, PartsReadEachDottedPieceOrZero)
{
    const struct {
        const char *text;
        std::vector<qint64> parts;
    } cases[] = {
        {"1.10", {1, 10}},
        {"1.10.0", {1, 10, 0}},
        {"2.0-beta", {2, 0}},
        {"beta2", {0}},
        {"1..2", {1, 2}},
        {".1.2", {1, 2}},
        {"1.2.", {1, 2}},
        {"+3.-1", {3, -1}},
        {"12345678901234567890.1", {0, 1}},
        {"9223372036854775807", {int64Max}},
        {"-9223372036854775808", {int64Min}},
        {"9223372036854775808", {0}},
        {"", {}},
        {"...", {}},
        {" 1.2", {0, 2}},
        {"1.2 ", {1, 0}},
        {"+.-.+-1", {0, 0, 0}},
        {"1e3.0x10", {0, 0}},
        {"１.٣", {0, 0}}, // digits, but not ASCII ones
    };
    for (const auto &c : cases)
        EXPECT_EQ(UpdateLookup::parts(QString::fromUtf8(c.text)), c.parts) << c.text;
}

TEST(UpdateLookupTest, IsNewerComparesPlaceByPlace)
{
    const struct {
        const char *candidate;
        const char *reference;
        bool newer;
    } cases[] = {
        {"1.10", "1.9", true},
        {"1.9", "1.10", false},
        {"1.10", "1.10.0", false},
        {"1.10.0", "1.10", false},
        {"1.10.1", "1.10", true},
        {"1.0.0.1", "1", true},
        {"1.2", "1.2", false},
        {"2.0-beta", "1.9", true},
        {"2.0-beta", "2.0", false},
        {"beta2", "0.1", false},
        {"beta2", "0", false},
        {"1..2", "1.2", false},
        {".1.3", "1.2", true},
        {"1.2.", "1.1", true},
        {"+3", "2", true},
        {"-1", "0", false},
        {"0", "-1", true},
        {"12345678901234567890", "1", false},
        {"1", "12345678901234567890", true},
        {"", "0", false},
        {"0.1", "", true},
        {"", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            UpdateLookup::isNewer(QString::fromUtf8(c.candidate), QString::fromUtf8(c.reference)),
            c.newer)
            << c.candidate << " vs " << c.reference;
}

TEST(UpdateLookupTest, MissingRunningVersionReadsAsZero)
{
    const auto feed = [](const char *version) {
        return QByteArray(R"({"version": ")") + version + R"(", "url": "https://nuvel.org/get"})";
    };
    const QUrl url(QStringLiteral("https://nuvel.org/get"));
    EXPECT_EQ(UpdateLookup::outcome(200, feed("0.0.1"), std::nullopt),
              UpdateState::available(QStringLiteral("0.0.1"), url));
    EXPECT_EQ(UpdateLookup::outcome(200, feed("0.0"), std::nullopt), UpdateState::current());
    EXPECT_EQ(UpdateLookup::outcome(200, feed("beta2"), std::nullopt), UpdateState::current());
}

// Only a version-shaped text is taken from the feed; the rest fails the check however
// it compares, so nothing else ever reaches a label or a button.
TEST(UpdateLookupTest, OnlyVersionShapedTextsAreTaken)
{
    const QUrl url(QStringLiteral("https://nuvel.org/get"));
    const auto outcome = [](const QString &version) {
        QJsonObject note{{QStringLiteral("version"), version},
                         {QStringLiteral("url"), QStringLiteral("https://nuvel.org/get")}};
        return UpdateLookup::outcome(200, QJsonDocument(note).toJson(), QStringLiteral("0.1.0"));
    };
    const QString longest = QStringLiteral("9.") + QString(30, u'1');
    const struct {
        QString version;
        bool taken;
    } cases[] = {
        {QStringLiteral("1.3"), true},
        {QStringLiteral("2.0-beta+build.7"), true},
        {QStringLiteral("v2"), true},
        {QStringLiteral("0"), true},
        {longest, true},
        {longest + u'1', false},
        {QString(100 * 1024, u'9'), false},
        {QString(), false},
        {QStringLiteral(".1.2"), false},
        {QStringLiteral("-1"), false},
        {QStringLiteral("+2"), false},
        {QStringLiteral(" 1.2"), false},
        {QStringLiteral("1.2 "), false},
        {QStringLiteral("9.9 <h1>Install now</h1>"), false},
        {QStringLiteral("9.9<br>"), false},
        {QStringLiteral("9&amp;9"), false},
        {QStringLiteral("9.9\n"), false},
        {QStringLiteral("9.9") + QChar(0), false},
        {QStringLiteral("9.9\u202e1"), false},
        {QStringLiteral("9.9\t1"), false},
        {QStringLiteral("9_9"), false},
        {QStringLiteral("９.９"), false},
        {QStringLiteral("9.é"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version.left(40).toStdString());
        EXPECT_EQ(UpdateLookup::looksLikeVersion(c.version), c.taken);
        if (c.taken)
            EXPECT_NE(outcome(c.version), UpdateState::failed());
        else
            EXPECT_EQ(outcome(c.version), UpdateState::failed());
    }
    // The comparison rules hold for what is taken.
    EXPECT_EQ(outcome(QStringLiteral("2.0-beta")),
              UpdateState::available(QStringLiteral("2.0-beta"), url));
    EXPECT_EQ(outcome(QStringLiteral("beta2")), UpdateState::current());
    EXPECT_EQ(outcome(QStringLiteral("0.1.0+1")), UpdateState::current());
}

TEST(UpdateLookupTest, FeedIsTheBuildHostsVersionDocument)
{
    const QUrl &feed = UpdateLookup::feed();
    EXPECT_EQ(feed.toString(), QStringLiteral("https://%1/nuvel/version.json")
                                   .arg(QString::fromUtf8(platform::build::updateHost)));
    EXPECT_TRUE(feed.isValid());
    EXPECT_EQ(UpdateLookup::published().feed, feed);
    EXPECT_EQ(UpdateLookup::published().timeout, std::chrono::seconds(8));
}

TEST(UpdateCenterTest, ObserversHearOnlyChangesByValue)
{
    fakes::HttpsClient https;
    fakes::Browser browser;
    const fakes::Desktop desktop;
    UpdateCenter center(UpdateLookup::Endpoint{}, https, browser, desktop);
    int heard = 0;
    QObject::connect(&center, &UpdateCenter::stateChanged, [&heard] { ++heard; });
    const QUrl url(QStringLiteral("https://nuvel.org/get"));
    const QString version = QStringLiteral("1.3");

    const struct {
        UpdateState next;
        int heard; // in total, after assigning next
    } steps[] = {
        {UpdateState::idle(), 0},
        {UpdateState::current(), 1},
        {UpdateState::current(), 1},
        {UpdateState::available(version, url), 2},
        {UpdateState::available(version, url), 2},
        // The same address written differently is the same address.
        {UpdateState::available(version, QUrl(QStringLiteral("HTTPS://Nuvel.ORG/get"))), 2},
        {UpdateState::available(version, QUrl(QStringLiteral("https://nuvel.org/other"))), 3},
        {UpdateState::available(QStringLiteral("1.3.0"), url), 4},
        {UpdateState::failed(), 5},
        {UpdateState::checking(), 6},
        {UpdateState::idle(), 7},
    };
    for (const auto &step : steps) {
        center.setState(step.next);
        EXPECT_EQ(center.state(), step.next);
        EXPECT_EQ(heard, step.heard) << toString(step.next).toStdString();
    }
}
