// Shared helpers of the view tests.
#include "dbview/tests/DbViewTestEnv.h"
#include "testsupport/BuildPaths.h"

#include "core/LocalFile.h"
#include "core/QLibraryEx.h"
#include "model/DbItems.h"
#include "model/IndexEngine.h"
#include "settings/AppSettings.h"

#include <QJSValue>
#include <QTest>
#include <QVBoxLayout>

namespace dbview_test {
// Builds and tears down what the view tests share: a storage library, a scratch database, a window
// that lists it and a view over it. SetUp makes everything but the view, so a test can fill the
// database before it calls makeView. The open database is also entered in the global g_vDbItems
// and is taken off that list before it is closed. The view goes before its database, and the
// database before another storage library is loaded.
bool loadQsf5()
{
    const QString sPath = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/qsf5.so");
    // The path is compared too, because reopen may have left a different library loaded.
    if (g_xQsfDll.isLoaded() && g_xQsfDll.path() == sPath)
        return true;
    return g_xQsfDll.setLibrary(sPath, true);
}

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

QByteArray stored(_CDbItem& xDb, const QString& sPath)
{
    QByteArray x;
    (void)xDb.catchFileToMem(sPath, x);
    return x;
}

bool initIndexing()
{
    // The static runs the load once per process and keeps its outcome, so a failed load is not
    // tried again.
    static const bool s_bLoaded = [] {
        g_xOpt.m_sAppPathDllIndexer = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR");
        g_xIndexEngine.init();
        return g_xIndexEngine.indexerProc("idx_open") != nullptr;
    }();
    return s_bLoaded;
}

bool TestMainWnd::runPluginScriptByID(QJSEngine&, const QString& sID, const QJSValue& vArg, bool)
{
    // An argument without sQsfFn is recorded as "id undefined", the text QJSValue gives for a
    // missing property.
    m_vPluginRuns << sID + QLatin1Char(' ') + vArg.property(QStringLiteral("sQsfFn")).toString();
    return m_bPluginResult;
}

void ViewTest::SetUp()
{
    ASSERT_TRUE(loadQsf5());
    _CDbItem::seedChildNameGenerator(7);
    m_pDb = std::make_unique<_CDbItem>();
    int nErr = 0;
    ASSERT_TRUE(m_pDb->create(dbPath(), 0, QString(), true, nErr));
    g_vDbItems.append(m_pDb.get()); // in-place URLs of the HTML editor resolve through the list
    for (const char* psz : {"A", "B", "C"}) {
        const QString sPath = root() + QLatin1String(psz) + QLatin1Char('/');
        ASSERT_TRUE(m_pDb->getFolder(sPath, true));
        ASSERT_TRUE(m_pDb->setHint(sPath, QLatin1String(psz)));
    }
    m_pWnd = std::make_unique<TestMainWnd>();
    m_pWnd->m_vOpen << dbPath();
    m_pWnd->resize(1200, 800);
}

void ViewTest::TearDown()
{
    // Deleting the view detaches it from its parent widget, so the window does not delete it a
    // second time.
    delete m_pView;
    m_pView = nullptr;
    m_pWnd.reset();
    (void)g_vDbItems.take(m_pDb.get());
    m_pDb.reset();
    (void)loadQsf5();
}

void ViewTest::makeView(int nNavTab, bool bShow)
{
    auto* pHost = new QWidget(m_pWnd.get());
    pHost->resize(1200, 800);
    // A second call replaces the earlier host, which Qt deletes with its children; reopen
    // therefore deletes the old view first.
    m_pWnd->setCentralWidget(pHost);
    m_pView = new QDbView(pHost, m_pDb.get(), nNavTab);
    auto* pLayout = new QVBoxLayout(pHost);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pView);
    if (bShow) {
        m_pWnd->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWnd.get()));
    }
    m_pView->loadItemsInitially();
}

void ViewTest::reopen(bool bReadonly, const QString& sLibrary)
{
    delete m_pView;
    m_pView = nullptr;
    int nErr = 0;
    if (!m_pDb->isReadonly()) {
        ASSERT_TRUE(m_pDb->commitChanges(nErr));
    }
    (void)g_vDbItems.take(m_pDb.get());
    m_pDb.reset();
    if (!sLibrary.isEmpty()) {
        ASSERT_TRUE(g_xQsfDll.setLibrary(sLibrary, true)) << qPrintable(sLibrary);
    }
    m_pDb = std::make_unique<_CDbItem>();
    ASSERT_TRUE(m_pDb->open(dbPath(), bReadonly, 0, QString(), nErr)) << nErr;
    g_vDbItems.append(m_pDb.get());
    makeView();
}

void ViewTest::writeNote(const QString& sItem, const QString& sName, const QString& sText)
{
    // The text is stored behind a UTF-8 byte-order mark: "hi" becomes five bytes, and stored()
    // returns all five.
    const QByteArray x = QByteArray("\xEF\xBB\xBF", 3) + sText.toUtf8();
    ASSERT_GE(m_pDb->importFileFromMem(sItem + QLatin1Char('/') + sName, x.constData(), x.size(), false), 0);
}

bool ViewTest::linked(const QString& s1, const QString& s2) const
{
    QStringList v;
    (void)m_pDb->selectItemLinks(s1, v, false);
    for (const QString& s : v) {
        if (_CLocalFile::isEquivalent(s, s2))
            return true;
    }
    return false;
}
} // namespace dbview_test
