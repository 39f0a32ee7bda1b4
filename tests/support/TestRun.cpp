#include "support/TestRun.h"

#include "support/SealedNetwork.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every test program gets a QApplication and a private, empty configuration folder, so
// no test reads or writes the settings of the person running it.
//
// It is also sealed from the network: a request for any host but this machine goes to a
// proxy port on loopback where nothing listens, so no test, and no Nuvel a test starts
// (it inherits this environment), reaches the public update host.
int runTests(int argc, char **argv, QStyle *style)
{
    for (const char *proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
        qputenv(proxy, sealedProxy);
    qputenv("no_proxy", "127.0.0.1,localhost");
    qputenv("NO_PROXY", "127.0.0.1,localhost");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (style)
        QApplication::setStyle(style);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
