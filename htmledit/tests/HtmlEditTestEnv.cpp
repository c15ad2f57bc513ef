// Shared helpers of the HTML editor tests.
#include "HtmlEditTestEnv.h"
#include "testsupport/BuildPaths.h"

#include "core/QLibraryEx.h"
#include "model/DbItems.h"
#include "model/DbLayout.h"
#include "settings/AppSettings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

namespace htmledit_test {
QString runDir()
{
    return tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR");
}

void resetSettings(const QStringList& vExtra)
{
    resetSettingsFor(runDir(), vExtra);
}

void resetSettingsFor(const QString& sRun, const QStringList& vExtra)
{
    QStringList v{QStringLiteral("App.Path.Specs=") + sRun + QStringLiteral("/specs/"),
                  QStringLiteral("App.Path.Scripts=") + sRun + QStringLiteral("/scripts/"),
                  QStringLiteral("App.Path.Themes=") + sRun + QStringLiteral("/themes/"),
                  QStringLiteral("App.Path.NewFiles=") + sRun + QStringLiteral("/newfiles/"),
                  QStringLiteral("App.Path.Languages=") + sRun + QStringLiteral("/lang/"),
                  QStringLiteral("App.UI.CurTheme=light"),
                  QStringLiteral("App.UI.BaseTheme=common")};
    v << vExtra;
    // One fixed file that each call truncates and rewrites, so extra lines from an earlier call do
    // not linger in it.
    const QString sIni = QDir::tempPath() + QStringLiteral("/htmledit-test-settings.ini");
    writeBytes(sIni, v.join(QLatin1Char('\n')).toUtf8());
    g_xOpt.loadAppSettings(sIni);
}

bool writeBytes(const QString& sPath, const QByteArray& xData)
{
    // QFile::open creates the file but not its missing parent folders.
    QDir().mkpath(QFileInfo(sPath).absolutePath());
    QFile f(sPath);
    // A short write counts as failure too.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(xData) == xData.size();
}

bool loadQsf5()
{
    const QString sPath = runDir() + QStringLiteral("/qsf5.so");
    // Every createDb comes through here; a library already loaded from this path is kept.
    if (g_xQsfDll.isLoaded() && g_xQsfDll.path() == sPath)
        return true;
    return g_xQsfDll.setLibrary(sPath, true);
}

void _CDbDeleter::operator()(_CDbItem* p) const
{
    // Unlisted before it is freed, so the global list never holds a dangling pointer. Also runs
    // for an item whose create failed and that was never listed.
    g_vDbItems.take(p);
    delete p;
}

_CDbPtr createDb(const QString& sPath)
{
    if (!loadQsf5())
        return nullptr;
    _CDbPtr p(new _CDbItem());
    int nErr = 0;
    if (!p->create(sPath, 0, QString(), true, nErr))
        return nullptr;
    // The list gets a raw pointer only; ownership stays with the returned holder.
    g_vDbItems.append(p.get());
    return p;
}

QString makeItem(_CDbItem& xDb, const QString& sName, const QString& sTitle)
{
    const QString sPath = _CDbLayout::sDataRoot + sName;
    xDb.getFolder(sPath, false);
    // An empty title leaves the hint untouched.
    if (!sTitle.isEmpty())
        xDb.setHint(sPath, sTitle);
    return sPath;
}

bool putFile(_CDbItem& xDb, const QString& sPath, const QByteArray& xData)
{
    return xDb.importFileFromMem(sPath, xData.constData(), xData.size(), false) >= 0;
}

QByteArray imageBytes(int nW, int nH, const char* pszFormat)
{
    QImage x(nW, nH, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels until it is filled.
    x.fill(Qt::red);
    QByteArray b;
    QBuffer xBuf(&b);
    xBuf.open(QIODevice::WriteOnly);
    // A format Qt cannot write leaves the result empty.
    x.save(&xBuf, pszFormat);
    return b;
}

QByteArray readAll(QNetworkReply* pReply, int nChunk)
{
    QByteArray xOut;
    if (!pReply)
        return xOut;
    // A finished reply with bytes waiting is read at once, since its signal will not come again.
    if (!pReply->isFinished() || pReply->bytesAvailable() == 0) {
        QSignalSpy xSpy(pReply, &QNetworkReply::finished);
        // The result is ignored: after a timeout, whatever has arrived is still read.
        xSpy.wait(10000);
    }
    QByteArray xBuf(nChunk, '\0');
    for (;;) {
        // With 10000 bytes and chunks of 4096 the reads give 4096, 4096 and 1808; the next gives 0
        // or -1 and ends the loop.
        const qint64 n = pReply->read(xBuf.data(), nChunk);
        if (n <= 0)
            break;
        xOut.append(xBuf.constData(), int(n));
    }
    return xOut;
}
} // namespace htmledit_test
