/*
 * Gives plug-in tests a main window whose tabs are real views over databases opened through
 * g_vDbItems, and a test base that makes such databases and evaluates scripts. While the window
 * lives, the lookup installed in _CMainWndDb leads to the databases of its views. Opening a file
 * adds a view or goes back to the one it has; closing ends the view before its database. Several
 * calls are also noted as text in m_vCalls for tests to compare.
 */
#include "ScriptViewsFixture.h"

#include "model/MainWndDb.h"
#include "plugins/PluginRun.h"

namespace plugins_test {

_CViewsMainWnd::_CViewsMainWnd()
{
    m_pResPane = new QDbSearchResPane(this);
    m_pResPane->hide();
    resize(1000, 700);
    // The lookup captures this window, so the destructor has to take it out again. With no view
    // open it answers null.
    _CMainWndDb::install([this](int iPos) {
        auto* pView = qobject_cast<QDbView*>(dbView(iPos));
        return pView ? pView->db() : nullptr;
    });
}

_CViewsMainWnd::~_CViewsMainWnd()
{
    _CMainWndDb::install(nullptr);
    closeAllDbs();
}

bool _CViewsMainWnd::pasteMimeData(QJSEngine& xEngine, QJSValue xArg, const QMimeData* pData)
{
    return _CPluginRun::pasteMimeData(xEngine, xArg, pData);
}

QWidget* _CViewsMainWnd::dbView(int iPos) const
{
    if (m_vViews.isEmpty())
        return nullptr;
    if (iPos >= 0 && iPos < m_vViews.size())
        return m_vViews.at(iPos);
    return m_vViews.value(m_iCurrent);
}

int _CViewsMainWnd::posOfDb(const QString& sDbPath) const
{
    const QString sId = _CDbItems::identityOf(sDbPath);
    for (int i = 0; i < m_vViews.size(); ++i)
        if (_CDbItems::identityOf(m_vViews.at(i)->dbFile()) == sId)
            return i;
    return -1;
}

QWidget* _CViewsMainWnd::openMountDb(const QString& sPath, bool bReadonly)
{
    // A database already open just becomes the current tab, and bReadonly has no effect on it.
    const int iOpen = posOfDb(sPath);
    if (iOpen >= 0) {
        m_iCurrent = iOpen;
        return m_vViews.at(iOpen);
    }
    int nErr = 0;
    _CDbItem* pDb = g_vDbItems.open(sPath, bReadonly, 0, QString(), nErr);
    if (!pDb)
        return nullptr;
    pDb->m_bMounted = true;
    auto* pView = new QDbView(this, pDb, 0);
    pView->hide();
    pView->loadItemsInitially();
    m_vViews << pView;
    m_iCurrent = m_vViews.size() - 1;
    return pView;
}

bool _CViewsMainWnd::closeDb(int iPos, bool bNoConfirm)
{
    // Noted before the checks, so a refused close is recorded too.
    m_vCalls << QStringLiteral("close:%1:%2").arg(iPos).arg(bNoConfirm);
    if (isBusy() || iPos < 0 || iPos >= m_vViews.size())
        return false;
    QDbView* pView = m_vViews.takeAt(iPos);
    _CDbItem* pDb = pView->db();
    // The view works on pDb, so it goes first.
    delete pView;
    // Repeated until the list has nothing left to take for pDb, before the object is deleted.
    while (g_vDbItems.take(pDb)) {
    }
    delete pDb;
    // Keeps the index in range: closing one of three tabs with m_iCurrent 2 makes it 1, and an
    // empty list gives 0.
    m_iCurrent = qBound(0, m_iCurrent, qMax(0, m_vViews.size() - 1));
    return true;
}

void _CViewsMainWnd::closeAllDbs()
{
    while (!m_vViews.isEmpty()) {
        const bool bBusy = isBusy();
        // closeDb refuses while busy, and this loop would then never end; the flag is put back
        // after each close.
        setBusy(false);
        closeDb(0, true);
        setBusy(bBusy);
    }
}

void _CViewsMainWnd::showResultsPane(bool bVisible, bool bClear)
{
    m_vCalls << QStringLiteral("results:%1:%2").arg(bVisible).arg(bClear);
    if (bClear)
        m_pResPane->clearResults();
}

void ScriptViewsTest::SetUp()
{
    m_pWnd = std::make_unique<_CViewsMainWnd>();
}

void ScriptViewsTest::TearDown()
{
    // The window closes its databases before the base class tears down.
    m_pWnd.reset();
    ScriptDbTest::TearDown();
}

QString ScriptViewsTest::makeItemsDb(const char* pszName) const
{
    const QString s = path(pszName);
    _CDbItem x;
    int nErr = 0;
    EXPECT_TRUE(x.create(s, 0, QString(), true, nErr)) << nErr;
    for (const char* psz : {"A", "B"}) {
        const QString sPath = _CDbLayout::sDataRoot + QLatin1String(psz) + QLatin1Char('/');
        EXPECT_TRUE(x.getFolder(sPath, true));
        EXPECT_TRUE(x.setHint(sPath, QLatin1String(psz)));
    }
    EXPECT_TRUE(x.commitChanges(nErr)) << nErr;
    // Closed here so that a test's window can open the file itself.
    x.close();
    return s;
}

QString ScriptViewsTest::eval(const QString& sCode)
{
    return _CScriptFixture::evaluate(sCode).sResult;
}

} // namespace plugins_test
