// Entry point of the plug-in tests: one QApplication for all, the settings at their
// defaults, the program's log handler (so every message reaches the event log), and the
// storage and zip libraries loaded from where start-up takes them.
#include "core/HtmlUtils.h"
#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "plugins/Mpz.h"
#include "settings/AppSettings.h"
#include "settings/EventLogItems.h"
#include "testsupport/BuildPaths.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QStyleFactory>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication xApp(argc, argv);
    QFont xFont(QStringLiteral("DejaVu Sans"));
    xFont.setPixelSize(12);
    QApplication::setFont(xFont);
    _CKeyValEntries xNone;
    g_xOpt._ddx_settings(xNone, true);
    _CHtmlUtils::setEntitiesFilePath(
        tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/specs/htmlentities.ini"));
    qInstallMessageHandler(&_CEventLogItems::messageHandler);
    (void)g_xQsfDll.setLibrary(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/qsf5.so"), true);
    (void)g_xZipDll.setLibrary(QStringLiteral("/usr/lib/x86_64-linux-gnu/libminizip.so.1"), true);
    // GMP through the run folder's link when the program's build made it, as start-up does.
    const QString sGmp = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/libgmp.so");
    (void)g_xGmpDll.setLibrary(
        QFileInfo::exists(sGmp) ? sGmp : QStringLiteral("/usr/lib/x86_64-linux-gnu/libgmp.so.10"), true);
    _CMpz::hookMemoryFunctions();
    return RUN_ALL_TESTS();
}
