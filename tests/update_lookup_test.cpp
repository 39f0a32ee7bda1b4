#include "app/UpdateCheck.h"
#include "platform/BuildInfo.h"
#include "support/UpdateStatePrinter.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();

} // namespace

TEST(UpdateLookupTest, PartsReadEachDottedPieceOrZero)
{
    // Empty pieces between dots are skipped, and a piece must be a whole signed number to keep its
    // value: "1..2" gives {1, 2}, while "1.2 " gives {1, 0} because of the blank. A number outside
    // the qint64 range reads as zero as well, not as the nearest limit.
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
    // With no running version the reference is zero: 0.0.1 lies above it, while 0.0 and beta2 both
    // come to zero and are no update.
    EXPECT_EQ(UpdateLookup::outcome(200, feed("0.0.1"), std::nullopt),
              UpdateState::available(QStringLiteral("0.0.1"), url));
    EXPECT_EQ(UpdateLookup::outcome(200, feed("0.0"), std::nullopt), UpdateState::current());
    EXPECT_EQ(UpdateLookup::outcome(200, feed("beta2"), std::nullopt), UpdateState::current());
}

TEST(UpdateLookupTest, FeedIsTheBuildHostsVersionDocument)
{
    const QUrl &feed = UpdateLookup::feed();
    EXPECT_EQ(feed.toString(), QStringLiteral("https://%1/nuvel/version.json")
                                   .arg(QString::fromUtf8(platform::build::updateHost)));
    EXPECT_TRUE(feed.isValid());
    EXPECT_EQ(UpdateLookup::endpoint().feed, feed);
    EXPECT_EQ(UpdateLookup::endpoint().timeout, std::chrono::seconds(8));
}

TEST(UpdateCenterTest, ObserversHearOnlyChangesByValue)
{
    UpdateCenter center;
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
