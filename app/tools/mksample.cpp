// tarnel-mksample: builds the sample database at build time.
//     tarnel-mksample <description.txt> <output.kvx> <run folder>
// The storage and indexer libraries and the support files come from the run folder.
#include "app/SampleDbMaker.h"

#include "core/HtmlUtils.h"
#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "model/IndexEngine.h"
#include "settings/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    // Only pictures are drawn; no window is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication xApp(argc, argv);
    QTextStream xErr(stderr);
    const QStringList vArgs = xApp.arguments();
    if (vArgs.size() != 4) {
        xErr << "usage: tarnel-mksample <description.txt> <output.kvx> <run folder>\n";
        return 2;
    }
    const QString sRun = QDir(vArgs[3]).absolutePath();
    QFile xIn(vArgs[1]);
    if (!xIn.open(QIODevice::ReadOnly)) {
        xErr << "cannot read " << vArgs[1] << "\n";
        return 1;
    }
    const QString sText = QString::fromUtf8(xIn.readAll());

    if (!g_xQsfDll.setLibrary(sRun + QStringLiteral("/qsf5.so"), true)) {
        xErr << "cannot load " << sRun << "/qsf5.so\n";
        return 1;
    }
    _CKeyValEntries xNone;
    g_xOpt._ddx_settings(xNone, true);
    auto fnList = [&](const char* pszFile) {
        return _CAppSettings::loadFileTypeList(sRun + QStringLiteral("/specs/") + QLatin1String(pszFile))
            .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    };
    g_xOpt.m_vExtsIgnored = fnList("filetypes_ignore.txt");
    g_xOpt.m_vExtsParseAsText = fnList("filetypes_parseastext.txt");
    g_xOpt.m_vExtsWebHtml =
        QStringList{QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("qrich")};
    g_xOpt.m_vExtsWebRtf = QStringList{QStringLiteral("rtf")};
    g_xOpt.m_sAppPathDllIndexer = sRun;
    _CHtmlUtils::setEntitiesFilePath(sRun + QStringLiteral("/specs/htmlentities.ini"));
    g_xIndexEngine.init();

    QTemporaryDir xScratch;
    const QFileInfo xOut(QDir(vArgs[2]).absolutePath());
    QDir().mkpath(xOut.absolutePath());
    // Built in a folder of its own beside the target and moved at the end, so a failed run
    // leaves no half file and the index file keeps the name that goes with the database.
    const QString sWork = xOut.absolutePath() + QStringLiteral("/.mksample");
    QDir(sWork).removeRecursively();
    QDir().mkpath(sWork);
    const QString sTmp = sWork + QLatin1Char('/') + xOut.fileName();
    _CSampleDbMaker xMaker(xScratch.path());
    const bool bOk = xMaker.make(sText, sTmp);
    if (!bOk) {
        xErr << vArgs[1] << ": " << xMaker.error() << "\n";
    } else {
        for (const QString& sName : QDir(sWork).entryList(QDir::Files)) {
            QFile::remove(xOut.absolutePath() + QLatin1Char('/') + sName);
            QFile::rename(sWork + QLatin1Char('/') + sName, xOut.absolutePath() + QLatin1Char('/') + sName);
        }
    }
    QDir(sWork).removeRecursively();
    return bOk && xOut.exists() ? 0 : 1;
}
