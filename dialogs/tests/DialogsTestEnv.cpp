// Shared helpers of the dialog tests.
#include "DialogsTestEnv.h"
#include "testsupport/BuildPaths.h"

#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "model/DbItems.h"
#include "model/MainWndDb.h"
#include "settings/AppSettings.h"

#include <QFile>

namespace dialogs_test {
// Gives the dialog tests a storage library, scratch databases, known settings and a main window
// without real views. createDb() loads the library itself, so tests need no separate call before
// it. TestMainWnd answers lookups from its public lists, which a test may change while the window
// lives.
bool loadQsf5()
{
    const QString sPath = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/qsf5.so");
    // Skips the load when this very library is already in place, so repeated calls are cheap.
    if (g_xQsfDll.isLoaded() && g_xQsfDll.path() == sPath)
        return true;
    return g_xQsfDll.setLibrary(sPath, true);
}

std::unique_ptr<_CDbItem> createDb(const QString& sPath)
{
    if (!loadQsf5())
        return nullptr;
    auto p = std::make_unique<_CDbItem>();
    int nErr = 0;
    if (!p->create(sPath, 0, QString(), true, nErr))
        return nullptr;
    return p;
}

void resetSettings()
{
    _CKeyValEntries xNone;
    // Reading from an empty set of entries yields the defaults; the fields below are set by hand
    // afterwards.
    g_xOpt._ddx_settings(xNone, true);
    g_xOpt.m_xLangEntries = _CKeyValEntries();
    g_xOpt.m_bStorageCanEncrypt = false;
    // The image types the specifications folder lists (custom icons are found by them).
    g_xOpt.m_vExtsImages = QStringList{QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("jpg"),
                                       QStringLiteral("png"), QStringLiteral("svg")};
}

bool writeFile(const QString& sPath, const QByteArray& xBytes)
{
    QFile f(sPath);
    // A short write counts as failure; empty input succeeds, as 0 bytes equal size 0.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(xBytes) == xBytes.size();
}

TestMainWnd::TestMainWnd(const QList<_CDbItem*>& vDbs, int iCurrent)
    : m_vDbs(vDbs), m_iCurrent(iCurrent), m_pView(new QWidget(this))
{
    // A negative position means the current tab, and one out of range gives null: with two
    // databases and tab 1 current, -1 finds the second and 5 finds none.
    _CMainWndDb::install(
        [this](int iPos) -> _CDbItem* { return m_vDbs.value(iPos < 0 ? m_iCurrent : iPos); });
}

TestMainWnd::~TestMainWnd()
{
    // The installed function captures this window and must not outlive it.
    _CMainWndDb::install(nullptr);
}

QWidget* TestMainWnd::dbView(int iPos) const
{
    // All tabs share one view.
    return m_vDbs.isEmpty() ? nullptr : (iPos < m_vDbs.size() ? m_pView : nullptr);
}

int TestMainWnd::posOfDb(const QString& sDbPath) const
{
    for (int i = 0; i < m_vDbs.size(); ++i) {
        if (_CDbItems::identityOf(m_vDbs.at(i)->dbFilePath()) == _CDbItems::identityOf(sDbPath))
            return i;
    }
    return -1;
}

QStringList TestMainWnd::getMountedDbs() const
{
    QStringList v;
    for (const _CDbItem* p : m_vDbs)
        v << p->dbFilePath();
    return v;
}

QString TestMainWnd::curInfoItemOfView(int iPos) const
{
    // Empty for a tab with no entry in m_vCurItems.
    return m_vCurItems.value(iPos < 0 ? m_iCurrent : iPos);
}
} // namespace dialogs_test
