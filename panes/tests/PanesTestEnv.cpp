// Shared helpers of the pane tests.
#include "panes/tests/PanesTestEnv.h"

#include "core/QLibraryEx.h"
#include "testsupport/BuildPaths.h"
#include "widgets/UiChoices.h"
#include "widgets/UiResponder.h"

#include <QTest>

namespace panes_test {
// Gives the pane tests a loaded storage library, a scratch database and an outline over it.
// SetUp() loads the library, creates the database and then builds the view on a raw pointer to it,
// so TearDown() and reopen() destroy the view first. TearDown() also loads the usual library
// again, for the tests that follow one which switched it. Tests fill the database with addItem()
// and can compare storedNames() with rowNames(), the stored order with the shown one.
bool loadQsf5()
{
    const QString sPath = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/qsf5.so");
    if (g_xQsfDll.isLoaded() && g_xQsfDll.path() == sPath)
        return true;
    return g_xQsfDll.setLibrary(sPath, true);
}

bool loadHiddenQsf5()
{
    // Without the build path the && stops here and the library now loaded stays in place.
    return tarnel_test::findBuildPath("PANES_QSF5_HIDDEN_DIR") &&
           g_xQsfDll.setLibrary(tarnel_test::qBuildPath("PANES_QSF5_HIDDEN_DIR", "/qsf5_nopos.so"), true);
}

QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

QString addItem(_CDbItem& xDb, const QString& sParent, const QString& sName, const QString& sTitle)
{
    // sParent must end with "/": root() and "a" give "/Viduruvid/data/a/", which can itself serve
    // as a parent.
    const QString sPath = sParent + sName + QLatin1Char('/');
    EXPECT_TRUE(xDb.getFolder(sPath, true)) << qPrintable(sPath);
    if (!sTitle.isEmpty()) {
        EXPECT_TRUE(xDb.setHint(sPath, sTitle));
    }
    return sPath;
}

QStringList storedNames(const _CDbItem& xDb, const QString& sFolder)
{
    std::vector<_CQsfEntryEx> v;
    xDb.listFolders(sFolder, v, false);
    QStringList vNames;
    for (const _CQsfEntryEx& x : v)
        vNames << x.sName;
    return vNames;
}

QStringList rowNames(QDbOutlineView& xView, QTreeWidgetItem* pParent)
{
    QStringList v;
    const int n = pParent ? pParent->childCount() : xView.topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem* p = pParent ? pParent->child(i) : xView.topLevelItem(i);
        v << p->data(0, Qt::UserRole).value<QDbOutlineView::_CItemData>().m_sName;
    }
    return v;
}

void OutlineTest::SetUp()
{
    ASSERT_TRUE(loadQsf5());
    // A fixed seed makes the generated child names the same on each run.
    _CDbItem::seedChildNameGenerator(7);
    m_pDb = std::make_unique<_CDbItem>();
    int nErr = 0;
    ASSERT_TRUE(m_pDb->create(dbPath(), 0, QString(), true, nErr));
    makeView();
}

void OutlineTest::TearDown()
{
    m_pView.reset();
    m_pDb.reset();
    _CUiChoices::setDragHandler(nullptr);
    (void)loadQsf5();
}

void OutlineTest::makeView(bool bInclTrashed)
{
    m_pView = std::make_unique<QDbOutlineView>(nullptr, m_pDb.get(), bInclTrashed);
    m_pView->resize(320, 480);
    m_pView->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pView.get()));
}

void OutlineTest::reopen(bool bReadonly)
{
    m_pView.reset();
    int nErr = 0;
    if (!bReadonly) {
        ASSERT_TRUE(m_pDb->commitChanges(nErr));
    }
    // The assignment destroys the old database before open() is called on the same file.
    m_pDb = std::make_unique<_CDbItem>();
    ASSERT_TRUE(m_pDb->open(dbPath(), bReadonly, 0, QString(), nErr)) << nErr;
    makeView();
}
} // namespace panes_test
