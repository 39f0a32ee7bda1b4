#include "platform/https/ProcessHttpsClient.h"
#include "platform/qt/ChildEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// Settings Nuvel makes for itself alone (its drawing on Wayland) stay out of the programs
// it starts: the HTTPS helper, and the browser started through the desktop's handler.
TEST(ChildEnvironmentTest, ProgramsNuvelStartsGetTheEnvironmentFromBefore)
{
    qunsetenv("NUVEL_TEST_OWN");
    qputenv("NUVEL_TEST_USERS", "the user's");
    platform::setForThisProcessOnly("NUVEL_TEST_OWN", "1");
    platform::setForThisProcessOnly("NUVEL_TEST_USERS", "Nuvel's");
    EXPECT_EQ(qgetenv("NUVEL_TEST_OWN"), "1");
    EXPECT_EQ(qgetenv("NUVEL_TEST_USERS"), "Nuvel's");

    // A helper that writes down what it was given.
    QTemporaryDir dir;
    const QString seen = dir.filePath(QStringLiteral("environment"));
    platform::ProcessHttpsClient client(
        {QStringLiteral("/bin/sh"),
         {QStringLiteral("-c"), QStringLiteral("env > '%1'; exit 1").arg(seen)}});
    platform::HttpsRequest request;
    request.url = QUrl(QStringLiteral("https://127.0.0.1:9/"));
    bool answered = false;
    client.get(request, [&answered](platform::HttpsResponse) { answered = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 20'000));
    QFile file(seen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray environment = file.readAll();
    EXPECT_FALSE(environment.contains("NUVEL_TEST_OWN"));
    EXPECT_TRUE(environment.contains("NUVEL_TEST_USERS=the user's\n"));

    {
        const platform::ChildEnvironmentScope scope;
        EXPECT_FALSE(qEnvironmentVariableIsSet("NUVEL_TEST_OWN"));
        EXPECT_EQ(qgetenv("NUVEL_TEST_USERS"), "the user's");
    }
    EXPECT_EQ(qgetenv("NUVEL_TEST_OWN"), "1");
    EXPECT_EQ(qgetenv("NUVEL_TEST_USERS"), "Nuvel's");
}
