// Set-up of the plug-in tests: the settings at their defaults, the program's log handler
// (so every message reaches the event log), and the storage and zip libraries loaded from
// where start-up takes them (the shared main gives the application and the fixed look).
#include "core/HtmlUtils.h"
#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "plugins/Mpz.h"
#include "settings/AppSettings.h"
#include "settings/EventLogItems.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/WidgetTestMain.h"

#include <QFileInfo>

tarnel_test::_CWidgetTestSetUp tarnel_test::widgetTestSetUp()
{
    const auto fnPrepare = [] {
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
        return true;
    };
    return {true, fnPrepare};
}
