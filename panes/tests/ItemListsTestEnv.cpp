// Shared helpers of the item-list tests.
#include "panes/tests/ItemListsTestEnv.h"

#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "panes/ItemPanes_p.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"
#include "widgets/FileIconUtils.h"
#include "widgets/QTreeWidgetEx.h"
#include "widgets/UiChoices.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTreeWidget>

#include <dlfcn.h>

namespace panes_test {
namespace {
// Empty if the build names no such directory; the FakeQsf5 constructor then leaves m_bOk false and
// loads nothing.
QString fakeDir()
{
    return tarnel_test::findBuildPath("PANES_QSF5_FAKE_DIR") ? tarnel_test::qBuildPath("PANES_QSF5_FAKE_DIR")
                                                             : QString();
}

// One more reference on the real library, so that exchanging the loader's library never
// unloads it under open databases.
void pinRealQsf5()
{
    // The static makes this run once per process. The handle is never closed, and a library stays
    // loaded as long as one reference is left.
    static void* s_h = dlopen(tarnel_test::buildPath("TARNEL_RUNTIME_DIR", "/qsf5.so").c_str(), RTLD_LAZY);
    Q_UNUSED(s_h);
}

template <typename Fn> Fn fakeFn(const char* pszName)
{
    // Looked up again on each call, in whichever library the loader holds at that moment, so no
    // pointer is kept across an exchange. The callers test the result before they use it.
    return g_xQsfDll.resolveAs<Fn>(pszName);
}

// Gives the same orange square for each file and type, so the icons do not depend on the desktop
// theme.
class SquareProvider : public QFileIconProvider
{
public:
    QIcon icon(IconType) const override { return square(); }
    QIcon icon(const QFileInfo&) const override { return square(); }

private:
    static QIcon square()
    {
        // Built on request and not kept in a static, since a QPixmap needs the application object,
        // which does not exist yet when the statics are set up.
        QPixmap x(16, 16);
        x.fill(QColor(255, 140, 0));
        return QIcon(x);
    }
};
// Static because setIconProvider is given its address, which has to stay valid between the tests.
SquareProvider s_xSquares;
} // namespace

void ItemListTest::SetUp()
{
    // The library comes first, as creating the database needs it. If an ASSERT fails here the test
    // body is skipped but TearDown still runs, perhaps without a database.
    ASSERT_TRUE(loadQsf5());
    // A fixed seed, so generated names repeat from run to run.
    _CDbItem::seedChildNameGenerator(11);
    m_pDb = std::make_unique<_CDbItem>();
    int nErr = 0;
    ASSERT_TRUE(m_pDb->create(dbPath(), 0, QString(), true, nErr));
}

void ItemListTest::TearDown()
{
    // The database goes before loadQsf5 is called again, so it is closed while the library it
    // worked with is still in the loader.
    m_pDb.reset();
    _CUiChoices::setDragHandler(nullptr);
    _CKeyValEntries xNone;
    // Tests write straight into the global settings; passing an empty set of entries through them
    // keeps such values from reaching the next test.
    g_xOpt._ddx_settings(xNone, true);
    (void)loadQsf5();
}

// Replaces the database object, so a list built on the old m_pDb.get() must not be used
// afterwards.
void ItemListTest::reopen(bool bReadonly)
{
    int nErr = 0;
    // A writable database is committed first, so that its changes are in the file when it is
    // opened again; a read-only one has nothing to commit.
    if (!m_pDb->isReadonly()) {
        ASSERT_TRUE(m_pDb->commitChanges(nErr));
    }
    // The assignment destroys the old object, and only then does open() run on the new one, so the
    // file is not held by two objects at once.
    m_pDb = std::make_unique<_CDbItem>();
    ASSERT_TRUE(m_pDb->open(dbPath(), bReadonly, 0, QString(), nErr)) << nErr;
}

QString ItemListTest::addFile(const QString& sItem, const QString& sName, const QByteArray& xData,
                              const QString& sHint)
{
    // The item path must end with a slash, as nothing is put between the two parts.
    const QString sPath = sItem + sName;
    // EXPECT and not ASSERT, because this function returns a value. The path is therefore returned
    // even if the import failed.
    EXPECT_GE(m_pDb->importFileFromMem(sPath, xData.constData(), xData.size(), false), 0)
        << qPrintable(sPath);
    if (!sHint.isEmpty()) {
        EXPECT_TRUE(m_pDb->setHint(sPath, sHint));
    }
    return sPath;
}

void ItemListTest::showWidget(QWidget& xWidget)
{
    xWidget.resize(640, 480);
    xWidget.show();
    // Mouse positions and item rectangles are only dependable once the window is up.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&xWidget));
}

void ItemListTest::setModifyTime(const QString& sPath, qint64 nSecs)
{
    EXPECT_TRUE(m_pDb->setModifyTime(m_pDb->getEntry(sPath), nSecs)) << qPrintable(sPath);
}

// ---- storage stand-ins ----

FakeQsf5::FakeQsf5(_TKind nKind)
{
    // Must come before setLibrary, which may drop the loader's own reference to the library in
    // use.
    pinRealQsf5();
    const QString sName = nKind == Fake ? QStringLiteral("qsf5_fake.so") : QStringLiteral("qsf5_bare.so");
    // On failure only m_bOk tells; the constructor raises no test failure itself.
    m_bOk = !fakeDir().isEmpty() && g_xQsfDll.setLibrary(fakeDir() + QLatin1Char('/') + sName, true);
    if (m_bOk && nKind == Fake) {
        // The overrides are statics of the library and could still hold the values of an earlier
        // test.
        if (auto fn = fakeFn<void (*)()>("fake_reset"))
            fn();
    }
}

FakeQsf5::~FakeQsf5()
{
    (void)loadQsf5();
}

void FakeQsf5::setPacked(qint64 nSize, qint64 nPacked)
{
    // Does nothing if the function is not found, as with the bare library; the same goes for the
    // three setters below.
    if (auto fn = fakeFn<void (*)(long long, long long)>("fake_set_packed"))
        fn(nSize, nPacked);
}

void FakeQsf5::setStat(const char* pszKey, qint64 nValue)
{
    if (auto fn = fakeFn<void (*)(const char*, long long)>("fake_set_stat"))
        fn(pszKey, nValue);
}

void FakeQsf5::setProtection(quint32 nDigest, int nAlgorithm, int nLevel)
{
    if (auto fn = fakeFn<void (*)(quint32, int, int)>("fake_set_protection"))
        fn(nDigest, nAlgorithm, nLevel);
}

void FakeQsf5::failRenames(bool bFail)
{
    if (auto fn = fakeFn<void (*)(int)>("fake_fail_rename"))
        fn(bFail ? 1 : 0);
}

// Renames through the list's own editor, as a user would. False means that no editor came up: the
// list is no QTreeWidgetEx, the item refused editing, or no line edit was found.
bool renameInPlace(QTreeWidget& xList, QTreeWidgetItem* pItem, const QString& sText)
{
    auto* pTree = qobject_cast<QTreeWidgetEx*>(&xList);
    if (!pTree || !pTree->goEditMode(pItem, 0))
        return false;
    // Item views create their editors as children of the viewport.
    auto* pEdit = xList.viewport()->findChild<QLineEdit*>();
    if (!pEdit)
        return false;
    pEdit->setText(sText);
    QTest::keyClick(pEdit, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits and closes through a queued call
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed editor goes
    return true;
}

// ---- drags and drops ----

QPoint centreOf(QAbstractItemView& xView, QTreeWidgetItem* pItem)
{
    // The cast is unchecked, so the view passed in has to be a QTreeWidget.
    auto& xTree = static_cast<QTreeWidget&>(xView);
    return xTree.visualItemRect(pItem).center();
}

// Plays a press, a move and a release on the item and returns what the list offered. If no drag
// began, bStarted keeps the value it has in a new CapturedDrag.
CapturedDrag dragOut(QTreeWidget& xList, QTreeWidgetItem* pItem)
{
    CapturedDrag x;
    // The handler takes the place of the drag loop, which would wait for a real mouse. It copies
    // everything out, since the drag and its data need not outlive the call, and answers
    // IgnoreAction, so the source sees a drag that nobody took.
    _CUiChoices::setDragHandler([&x](QDrag* pDrag, Qt::DropActions nActions, Qt::DropAction) {
        x.bStarted = true;
        const QMimeData* p = pDrag->mimeData();
        x.vFormats = p->formats();
        for (const QString& s : x.vFormats)
            x.mData.insert(s, p->data(s));
        x.sHtml = p->html();
        x.sText = p->text();
        x.vUrls = p->urls();
        x.xPixmap = pDrag->pixmap();
        x.nActions = nActions;
        return Qt::IgnoreAction;
    });
    QWidget* pPort = xList.viewport();
    const QPoint pt = centreOf(xList, pItem);
    QTest::mousePress(pPort, Qt::LeftButton, Qt::NoModifier, pt);
    // Five pixels beyond the start distance; a shorter move would still count as a click.
    const QPoint pt2 = pt + QPoint(QApplication::startDragDistance() + 5, 0);
    // Built by hand so that it carries the left button as held down, without which the view starts
    // no drag.
    QMouseEvent xMove(QEvent::MouseMove, pt2, pPort->mapToGlobal(pt2), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(pPort, &xMove);
    QTest::mouseRelease(pPort, Qt::LeftButton, Qt::NoModifier, pt2);
    // The handler refers to the local x and must be gone before this function returns.
    _CUiChoices::setDragHandler(nullptr);
    return x;
}

// Sends the events in the order of a real drag, enter before move before drop or leave. They go to
// the viewport, which is the widget that receives them in an item view.
DropResult dragOver(QAbstractItemView& xView, const QMimeData& xData, const QPoint& pt,
                    Qt::KeyboardModifiers nMods, bool bDrop, Qt::DropActions nActions)
{
    DropResult r;
    QWidget* pPort = xView.viewport();
    QDragEnterEvent xEnter(pt, nActions, &xData, Qt::LeftButton, nMods);
    QApplication::sendEvent(pPort, &xEnter);
    r.bEnterAccepted = xEnter.isAccepted();
    QDragMoveEvent xMove(pt, nActions, &xData, Qt::LeftButton, nMods);
    QApplication::sendEvent(pPort, &xMove);
    r.bMoveAccepted = xMove.isAccepted();
    r.nMoveAction = xMove.dropAction();
    if (bDrop) {
        // Sent even if the enter or the move was refused, where a real drag would deliver no drop.
        // A test has to look at bMoveAccepted as well.
        QDropEvent xDrop(pt, nActions, &xData, Qt::LeftButton, nMods);
        QApplication::sendEvent(pPort, &xDrop);
        r.bDropAccepted = xDrop.isAccepted();
        r.nDropAction = xDrop.dropAction();
    } else {
        // Ends the drag for the view, so no drag state is carried into the next call.
        QDragLeaveEvent xLeave;
        QApplication::sendEvent(pPort, &xLeave);
    }
    return r;
}

// ---- icons ----

SquareIcons::SquareIcons()
{
    // The provider is changed first and the caches are emptied after it; icons fetched earlier
    // would otherwise still be handed out.
    _CFileIconUtils::setIconProvider(&s_xSquares);
    _CFileIconUtils::g_mFileIconsCache.clear();
    item_panes::clearFileCaches();
}

SquareIcons::~SquareIcons()
{
    // The same order on the way back, so no orange square stays cached for later tests.
    _CFileIconUtils::setIconProvider(nullptr);
    _CFileIconUtils::g_mFileIconsCache.clear();
    item_panes::clearFileCaches();
}
} // namespace panes_test
