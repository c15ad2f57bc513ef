// Shared helpers of the model tests.
#include "ModelTestEnv.h"

#include "core/QLibraryEx.h"
#include "model/tests/IndexingSetUp.h"
#include "settings/AppSettings.h"
#include "testsupport/Python.h"
#include "testsupport/BuildPaths.h"

namespace model_test {
// The helpers here and the tests share one global library handle, g_xQsfDll, so loading a variant
// changes what code using that handle meets next, until restoreQsf5 puts the real library back.
// Comparing the path as well as isLoaded makes that return work: after loadHiddenQsf5 a library is
// loaded, but under another path, so the call goes on to setLibrary.
bool loadQsf5()
{
    const QString sPath = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/qsf5.so");
    if (g_xQsfDll.isLoaded() && g_xQsfDll.path() == sPath)
        return true;
    return g_xQsfDll.setLibrary(sPath, true);
}

bool loadHiddenQsf5(const char* pszVariant)
{
    return g_xQsfDll.setLibrary(
        tarnel_test::qBuildPath("MODEL_QSF5_HIDDEN_DIR", "/qsf5_%1.so").arg(QLatin1String(pszVariant)), true);
}

void restoreQsf5()
{
    (void)loadQsf5();
}

// The static keeps the first call's result, a failure included: later calls neither reset the
// settings nor try again.
bool initIndexing()
{
    // The model tests start from the default settings.
    static const bool s_bLoaded = [] {
        _CKeyValEntries xNone;
        g_xOpt._ddx_settings(xNone, true);
        return tarnel_test::setUpIndexing();
    }();
    return s_bLoaded;
}

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

std::unique_ptr<_CDbItem> createDb(const QString& sPath, const QString& sPasswd)
{
    auto p = std::make_unique<_CDbItem>();
    int nErr = 0;
    if (!p->create(sPath, 0, sPasswd, true, nErr))
        return nullptr;
    return p;
}

std::unique_ptr<_CDbItem> openDb(const QString& sPath, bool bReadonly, int* pnErr, const QString& sPasswd)
{
    auto p = std::make_unique<_CDbItem>();
    int nErr = 0;
    const bool bOk = p->open(sPath, bReadonly, 0, sPasswd, nErr);
    // The code is handed out before the outcome is looked at, so a caller can report why it got
    // null.
    if (pnErr)
        *pnErr = nErr;
    return bOk ? std::move(p) : nullptr;
}

static QString helperScript()
{
    return tarnel_test::qBuildPath("MODEL_TESTS_DIR", "/lock_helper.py");
}

_CLockHolder::_CLockHolder(const QString& sPath, const char* pszMode)
{
    m_xProc.start(QString::fromLatin1(tarnel_test::python3Program()),
                  {helperScript(), sPath, QLatin1String(pszMode), QStringLiteral("hold")});
    // The first line of output tells that the helper has tried the lock. If the start or that line
    // takes over 30 seconds, m_sState stays empty, which is neither "locked" nor "refused".
    if (m_xProc.waitForStarted(30000) && m_xProc.waitForReadyRead(30000))
        m_sState = QString::fromLatin1(m_xProc.readLine()).trimmed();
}

_CLockHolder::~_CLockHolder()
{
    if (m_xProc.state() != QProcess::NotRunning) {
        m_xProc.write("\n");
        m_xProc.closeWriteChannel();
        // Waiting for the exit means a lock the process held is gone when the destructor returns.
        if (!m_xProc.waitForFinished(30000))
            m_xProc.kill();
    }
}

bool otherProcessCanLock(const QString& sPath, const char* pszMode)
{
    QProcess x;
    x.start(QString::fromLatin1(tarnel_test::python3Program()),
            {helperScript(), sPath, QLatin1String(pszMode), QStringLiteral("probe")});
    x.waitForFinished(30000);
    // A helper that did not start or printed nothing also gives false, so false alone does not
    // prove that a lock is in the way.
    return QString::fromLatin1(x.readAllStandardOutput()).trimmed() == QLatin1String("locked");
}
} // namespace model_test
