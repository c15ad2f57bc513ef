// kvx8edit: start-up, the event loop and the orderly end.
#include "app/Application.h"
#include "app/ProgramHooks.h"
#include "app/QMainWnd.h"
#include "app/StartUp.h"
#include "app/TermSignals.h"
#include "core/QLibraryEx.h"
#include "model/StoreDeadline.h"
#include "plugins/PluginRun.h"
#include "settings/AppSettings.h"
#include "settings/EventLogItems.h"

#include <QDebug>
#include <QDir>
#include <QIcon>
#include <QPixmap>
#include <QProcessEnvironment>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv)
{
    // 1.-4.
    qInstallMessageHandler(&_CEventLogItems::messageHandler);
    const QString sTitle = _CStartUp::programTitle(argc > 0 ? argv[0] : nullptr);
    const QString sLog =
        _CStartUp::logFileOf(argc, argv, sTitle, QDate::currentDate(), QDir::currentPath(), QDir::homePath());
    if (!sLog.isEmpty()) {
        _CEventLogItems::s_sAppEventsLogFile = sLog;
        qDebug().noquote() << "logFile:" << sLog;
    }
    qDebug().noquote() << "argc:" << argc;
    for (int i = 0; i < argc; ++i)
        qDebug().noquote() << QStringLiteral("argv[%1]:").arg(i) << QString::fromUtf8(argv[i] ? argv[i] : "");
    // 5.-7.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
    // Nothing draws widgets through OpenGL (the HTML editor paints in software), and a window
    // that may hold GL content makes the X platform load the whole GL stack with the first
    // window: about 50 MB and a tenth of a second. "--ForceRasterWidgets--" takes it back.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, true);
    _CStartUp::applyAttributeSwitches(argc, argv);
    // 8.-14.
    _CApplication xApp(argc, argv);
    g_xOpt.loadAppVerInfo();
    QCoreApplication::setApplicationName(_CStartUp::applicationName());
    QCoreApplication::setApplicationVersion(_CStartUp::versionText(
        g_xOpt.m_nVerMajor, g_xOpt.m_nVerMinor, g_xOpt.m_nVerRevision, g_xOpt.m_bStorageCanEncrypt));
    QApplication::setWindowIcon(QIcon(QPixmap(_CStartUp::iconPath())));
    QDir::setCurrent(QDir::homePath());
    for (const QString& s : _CStartUp::bannerLines())
        qInfo().noquote() << s;
    _CStartUp::logEnvironmentOfProcess();
    // 15.-25.
    _CStartUp::loadSettings();
    _CStartUp::logScreensAndHookSignals();
    _CStartUp::loadRuntimeLibraries();
    _CStartUp::applyProcessSettings();
    _CProgramHooks::install();

    int nResult = 0;
    {
        // 26.-27.
        QMainWnd xWnd(&xApp, nullptr);
        xWnd.show();
        for (const QString& s :
             _CStartUp::environmentLines(QProcessEnvironment::systemEnvironment().toStringList()))
            qDebug().noquote() << (s.startsWith(QLatin1String("Env:")) ? s : QStringLiteral("  ") + s);
        // A script that still runs after the grace holds the program up: it is interrupted.
        // A store of file contents gets the same grace to end, or it is abandoned (its entry
        // stays as it was), so that the closing commit comes within a session's patience.
        constexpr int kGraceMs = 2000;
        _CTermSignals xSignals([&xWnd] { return xWnd.isBusy(); },
                               [] { (void)_CPluginRun::interruptRuns(kGraceMs); }, kGraceMs,
                               [] { _CStoreDeadline::endWithin(kGraceMs); });
        // 28.
        try {
            nResult = xApp.exec();
        } catch (...) {
            QApplication::beep();
            qCritical().noquote() << "Unhandled exception caught.";
            nResult = -2;
        }
        xSignals.loopEnded();
        // Ended by a signal (logout, a closed terminal, kill): the changes are saved and
        // committed as Save changes does, and the close steps run, all without questions.
        if (_CTermSignals::received()) {
            // The closing saves are the user's own edits: they run to their end.
            _CStoreDeadline::lift();
            xWnd.closeWithoutQuestions();
        }
        // 29.-30.
        qDebug().noquote() << _CStartUp::applicationName() << _CStartUp::versionWithState()
                           << "exits with result:" << nResult;
    }
    return nResult;
}
