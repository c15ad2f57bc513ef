// script_runner FILE...: runs each script file as a plug-in run of its own (fresh engine,
// script context, clean-up also after an uncaught error) in one process, offscreen, with
// default settings (the run-time folder's file-type lists and indexer) and no main window,
// and prints each completion value on one line of standard output ("\", CR and LF written
// as "\\", "\r" and "\n"). Exit status 1 when a run threw. A test tool: it is built into
// the build's bin folder and never installed.
#include "core/QLibraryEx.h"
#include "plugins/PluginContext.h"
#include "plugins/PluginItem.h"
#include "plugins/PluginItems.h"
#include "plugins/tests/RunTimeIndexer.h"
#include "settings/AppSettings.h"
#include "settings/EventLogItems.h"
#include "testsupport/BuildPaths.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QStringList>

#include <cstdio>

namespace {

// The first library of the candidates that loads.
bool loadFirst(QLibraryEx& xDll, const QStringList& vPaths)
{
    for (const QString& s : vPaths)
        if (QFileInfo::exists(s) && xDll.setLibrary(s, true) && xDll.isLoaded())
            return true;
    return false;
}

void loadLibraries()
{
    const QString sRun = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR");
    loadFirst(g_xQsfDll, {sRun + QStringLiteral("/qsf5e.so"), sRun + QStringLiteral("/qsf5.so")});
    const QString sSys = QStringLiteral("/usr/lib/x86_64-linux-gnu");
    loadFirst(g_xZipDll, {sRun + QStringLiteral("/libminizip.so"), sRun + QStringLiteral("/libminizip.so.1"),
                          sSys + QStringLiteral("/libminizip.so.1")});
    loadFirst(g_xGmpDll, {sRun + QStringLiteral("/libgmp-10.so"), sRun + QStringLiteral("/libgmp.so.10"),
                          sRun + QStringLiteral("/libgmp.so"), sSys + QStringLiteral("/libgmp.so.10")});
}

QByteArray oneLine(const QString& s)
{
    QString x = s;
    x.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    x.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    x.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return x.toUtf8() + '\n';
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication xApp(argc, argv);
    qInstallMessageHandler(&_CEventLogItems::messageHandler);
    loadLibraries();
    // Default settings, with the run-time folder's file-type lists and indexer: a database
    // a script saves gets its index brought up to date as the program's saves do.
    (void)plugins_test::loadRunTimeIndexer();

    int nRet = 0;
    const QStringList vArgs = QCoreApplication::arguments().mid(1);
    for (const QString& sPath : vArgs) {
        QFile xFile(sPath);
        if (!xFile.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "script_runner: cannot read %s\n", qPrintable(sPath));
            nRet = 1;
            continue;
        }
        const QString sCode = QString::fromUtf8(xFile.readAll());
        _CPluginItem xItem;
        if (!_CPluginItems::_loadEntry(sPath, xItem))
            xItem.m_sFilePath = sPath;
        QJSEngine xEngine;
        _CPluginContext::setContext(&xEngine, QJSValue(), &xItem);
        const QJSValue xResult = xEngine.evaluate(sCode, sPath, 1);
        if (_CPluginContext* pContext = _CPluginContext::context(&xEngine))
            pContext->cleanUp();
        if (xResult.isError())
            nRet = 1;
        const QByteArray x = oneLine(xResult.toString());
        std::fwrite(x.constData(), 1, size_t(x.size()), stdout);
        std::fflush(stdout);
    }
    return nRet;
}
