// Shared main of the test binaries: an offscreen application, a pinned
// Brazilian Portuguese locale and a database of the binary's own.
#include "platform/operator_dialogs.h"
#include "support/test_database.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <cstdio>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Offscreen always; a test binary may give the platform options of its
    // own screen ("offscreen:configfile=...").
    if (!qgetenv("QT_QPA_PLATFORM").startsWith("offscreen"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    ::testing::InitGoogleTest(&argc, argv);
    // A dialog no test expected is written to standard error and answered.
    platform::setDialogHandler(platform::answerUnattended);
    try {
        testsupport::createDatabase(QFileInfo(QString::fromLocal8Bit(argv[0])).fileName());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const int status = RUN_ALL_TESTS();
    try {
        testsupport::dropDatabase();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return status;
}
