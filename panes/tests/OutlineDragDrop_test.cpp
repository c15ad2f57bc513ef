// The outline as drag source and drop target, driven by real drag events sent to its
// viewport with a QMimeData, a row position and modifiers.
#include "panes/tests/PanesTestEnv.h"

#include "model/DragStamp.h"
#include "panes/ItemDragData.h"
#include "settings/AppSettings.h"
#include "widgets/TempValueChange.h"
#include "widgets/UiChoices.h"
#include "widgets/UiResponder.h"
#include "testsupport/LogCapture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace panes_test;

namespace {
using Answer = _CUiResponder::_CAnswer;

// Plays drags onto an outline by sending it the events Qt would send and checks what it accepts,
// which menu it offers and what changes in the rows and the database. DragDriver sends the enter,
// move and drop events and returns the answer of the last one as an Outcome. The fixture supplies
// a small tree, stamped or plain data and startDragOn(), which makes the outline itself start a
// drag. Menu answers must be pushed before the drop, because the menu runs inside it. For links,
// labels and attachments the outline only emits signals, so those tests spy on them.
struct Outcome
{
    bool bAccepted;
    Qt::DropAction nAction;
};

// Drag events against one outline. Qt delivers moves and drops only to the widget that
// accepted the drag on entering, so each begins with an entering event.
class DragDriver
{
public:
    explicit DragDriver(QDbOutlineView& xView) : m_xView(xView) {}
    // The row must be visible: one inside a collapsed branch has an empty rectangle, and its
    // centre would hit another place. SetUp therefore expands the whole tree.
    QPoint posOf(QTreeWidgetItem* p) const { return m_xView.visualItemRect(p).center(); }
    // Enters at a fixed point, whatever row lies there, so the answer must depend on the data and
    // not on the row.
    Outcome enter(const QMimeData* pData, Qt::KeyboardModifiers nMods = Qt::NoModifier)
    {
        QDragEnterEvent x(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, pData,
                          Qt::LeftButton, nMods);
        QApplication::sendEvent(m_xView.viewport(), &x);
        return {x.isAccepted(), x.dropAction()};
    }
    Outcome move(const QMimeData* pData, QTreeWidgetItem* pRow, Qt::KeyboardModifiers nMods = Qt::NoModifier)
    {
        // A refused entering ends the drag here, and the move is never sent.
        if (!enter(pData, nMods).bAccepted)
            return {false, Qt::IgnoreAction};
        QDragMoveEvent x(posOf(pRow), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, pData, Qt::LeftButton,
                         nMods);
        QApplication::sendEvent(m_xView.viewport(), &x);
        return {x.isAccepted(), x.dropAction()};
    }
    // A move to the row first, as every real drop has.
    Outcome drop(const QMimeData* pData, QTreeWidgetItem* pRow, Qt::KeyboardModifiers nMods = Qt::NoModifier)
    {
        if (!enter(pData, nMods).bAccepted)
            return {false, Qt::IgnoreAction};
        // The answer to the move is dropped on purpose: the drop is sent even after a refused
        // move, so that the checks made by the drop itself are tested too.
        move(pData, pRow, nMods);
        QDropEvent x(posOf(pRow), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, pData, Qt::LeftButton,
                     nMods);
        QApplication::sendEvent(m_xView.viewport(), &x);
        return {x.isAccepted(), x.dropAction()};
    }

private:
    // A reference, so a driver must not outlive its view, and a new view needs a new driver.
    QDbOutlineView& m_xView;
};

class OutlineDragDrop : public OutlineTest
{
protected:
    // a (a1 (a11)), b, c (c1) with files c/f.txt, c/g.txt and a1/h.txt
    void SetUp() override
    {
        OutlineTest::SetUp();
        // Item paths end with a slash, so a file of an item is named by appending to them, as in
        // m_sC + "f.txt".
        m_sA = addItem(*m_pDb, root(), QStringLiteral("a"), QStringLiteral("A"));
        m_sA1 = addItem(*m_pDb, m_sA, QStringLiteral("a1"), QStringLiteral("A1"));
        m_sA11 = addItem(*m_pDb, m_sA1, QStringLiteral("a11"), QStringLiteral("A11"));
        m_sB = addItem(*m_pDb, root(), QStringLiteral("b"), QStringLiteral("B"));
        m_sC = addItem(*m_pDb, root(), QStringLiteral("c"), QStringLiteral("C"));
        m_sC1 = addItem(*m_pDb, m_sC, QStringLiteral("c1"), QStringLiteral("C1"));
        for (const QString& s : {m_sC + "f.txt", m_sC + "g.txt", m_sA1 + "h.txt"})
            EXPECT_GE(m_pDb->importFileFromMem(s, "x", 1, false), 0);
        m_pView->setDragDropEnabled(true);
        m_pView->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The rows are loaded first and then expanded at all levels, so that posOf() finds a place
        // for each of them.
        m_pView->ensureChildItems(nullptr, false);
        m_pView->expandItem(nullptr, true, true);
        m_pDrive = std::make_unique<DragDriver>(*m_pView);
    }
    void TearDown() override
    {
        // The driver refers to the view and so goes before the base class cleans up.
        m_pDrive.reset();
        OutlineTest::TearDown();
    }
    // Stamped data of this outline's database.
    std::unique_ptr<QMimeData> own(const QString& sFormat, const QString& sText)
    {
        auto p = std::make_unique<QMimeData>();
        p->setData(sFormat, sText.toUtf8());
        _CDragStamp::stamp(*p, *m_pDb);
        return p;
    }
    // Carries no stamp, like files dragged in from another program.
    std::unique_ptr<QMimeData> files(const QStringList& vPaths)
    {
        auto p = std::make_unique<QMimeData>();
        QList<QUrl> v;
        for (const QString& s : vPaths)
            v << QUrl::fromLocalFile(s);
        p->setUrls(v);
        return p;
    }
    // Makes a real file in the temporary folder, since dropped files are checked on disk.
    QString localFile(const char* pszName)
    {
        const QString s = qs(m_xDir.file(pszName));
        QFile x(s);
        EXPECT_TRUE(x.open(QIODevice::WriteOnly));
        x.write("data");
        return s;
    }
    void startDragOn(const QList<QTreeWidgetItem*>& vRows)
    {
        // Clears the selection left by an earlier drag. The first row then becomes current, and
        // the others are added to the selection one by one.
        m_pView->setCurItem(nullptr, false);
        m_pView->setCurItem(vRows.first(), false);
        for (QTreeWidgetItem* p : vRows)
            p->setSelected(true);
        // The press falls on a row that is already selected, so with extended selection it keeps
        // the other rows selected and the drag takes them all.
        const QPoint pt = m_pDrive->posOf(vRows.first());
        QMouseEvent xPress(QEvent::MouseButtonPress, pt, m_pView->viewport()->mapToGlobal(pt), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_pView->viewport(), &xPress);
        // Just beyond the distance from which Qt counts a pressed move as a drag.
        const QPoint pt2 = pt + QPoint(QApplication::startDragDistance() + 2, 0);
        QMouseEvent xMove(QEvent::MouseMove, pt2, m_pView->viewport()->mapToGlobal(pt2), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_pView->viewport(), &xMove);
        // Ends the press, so that the next call starts from a released button whether or not a
        // drag began.
        QMouseEvent xRelease(QEvent::MouseButtonRelease, pt2, m_pView->viewport()->mapToGlobal(pt2),
                             Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_pView->viewport(), &xRelease);
    }
    std::unique_ptr<DragDriver> m_pDrive;
    QString m_sA, m_sA1, m_sA11, m_sB, m_sC, m_sC1;
};
} // namespace

TEST_F(OutlineDragDrop, ADragCarriesTheRowsDataImageAndActionsAndIsLogged)
{
    QStringList vFormats;
    QString sHtml, sPaths;
    QPixmap xImage;
    Qt::DropActions nActions;
    int nDrags = 0;
    // Takes the place of the real drag, which would wait for the user. All that is checked later
    // is copied out here, as the drag object need not live on after the handler.
    _CUiChoices::setDragHandler([&](QDrag* pDrag, Qt::DropActions n, Qt::DropAction) {
        ++nDrags;
        vFormats = pDrag->mimeData()->formats();
        sHtml = pDrag->mimeData()->html();
        sPaths = QString::fromUtf8(pDrag->mimeData()->data(_CDragStamp::infoItemsFormat()));
        xImage = pDrag->pixmap();
        nActions = n;
        EXPECT_EQ(pDrag->hotSpot(), QPoint(0, 0));
        EXPECT_TRUE(_CDragStamp::isFrom(pDrag->mimeData(), m_pDb.get()));
        return Qt::IgnoreAction;
    });
    tarnel_test::LogCapture xLog;
    // The rows come from three branches and are given out of tree order.
    startDragOn({row(m_sB), row(m_sC1), row(m_sA11)});
    ASSERT_EQ(nDrags, 1);
    // The formats are compared as a whole list, so the stamp, which isFrom() has just confirmed,
    // adds no format of its own.
    EXPECT_EQ(vFormats,
              (QStringList{"application/kvx-infoitems", "text/plain", "text/html", "text/uri-list"}));
    EXPECT_EQ(sPaths.split('\n').size(), 3);
    EXPECT_TRUE(sHtml.startsWith(QStringLiteral("<div><a href='kvx://")));
    // The image shows the dragged rows' titles and icons in the pane's font under the caption.
    QList<QPair<QString, QIcon>> vPairs;
    // The expected image is built from the paths in the order the drag carries them, not in the
    // order the test selected them.
    for (const QString& s : sPaths.split('\n'))
        vPairs << qMakePair(m_pView->titleOf(s), m_pView->iconOf(s));
    ASSERT_FALSE(xImage.isNull());
    EXPECT_EQ(xImage.toImage(),
              _CItemDragData::dragImage(vPairs, m_pView->font(), QStringLiteral("Info items:3")).toImage());
    EXPECT_EQ(nActions, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    EXPECT_EQ(
        xLog.count(QStringLiteral("D Outline/DragStart/MimeTypes: (application/kvx-infoitems, text/plain, "
                                  "text/html, text/uri-list)")),
        1);

    // No drag with the setting off, nor on a read-only database.
    {
        // Switches the option off for this block only. nDrags stays at 1, so the handler was not
        // called again.
        _CTempValueChange<bool> xOff(&g_xOpt.m_bNavOutlineDragDrop, false);
        startDragOn({row(m_sB)});
        EXPECT_EQ(nDrags, 1);
    }
    // Reopens once normally and then read-only. The outline then gets its drag setting, its rows
    // and a new driver again, as SetUp gave them to the earlier state only.
    reopen();
    reopen(true);
    m_pView->setDragDropEnabled(true);
    m_pView->ensureChildItems(nullptr, false);
    m_pDrive = std::make_unique<DragDriver>(*m_pView);
    startDragOn({row(m_sB)});
    EXPECT_EQ(nDrags, 1);
    auto p = own(_CDragStamp::infoItemsFormat(), m_sB);
    // The data bears this database's own stamp and would be welcome otherwise, so the refusal
    // comes from the read-only state.
    EXPECT_FALSE(m_pDrive->enter(p.get()).bAccepted);
    EXPECT_FALSE(m_pDrive->drop(p.get(), row(m_sA)).bAccepted);
}

TEST_F(OutlineDragDrop, MovesAreJudgedByFormatModifiersAndTarget)
{
    const QString sFile = localFile("plain.txt");
    auto pItems = own(_CDragStamp::infoItemsFormat(), m_sA);
    auto pTwo = own(_CDragStamp::infoItemsFormat(), m_sA + "\n" + m_sB);
    auto pAtt = own(_CDragStamp::attachmentsFormat(), m_sC + "f.txt");
    auto pLabel = own(_CDragStamp::labelItemFormat(), QStringLiteral("L"));
    auto pEmptyLabel = own(_CDragStamp::labelItemFormat(), QString());
    auto pFiles = files({sFile});
    auto pBoth = own(_CDragStamp::infoItemsFormat(), m_sA);
    // One object with both formats. Its expected table equals that of the items alone, so the item
    // format takes precedence over the attachments.
    pBoth->setData(_CDragStamp::attachmentsFormat(), (m_sC + "f.txt").toUtf8());

    // Alt counts only alone: with Shift it is as no modifier (desktops may take Alt-drags).
    const Qt::KeyboardModifiers vMods[] = {Qt::NoModifier,
                                           Qt::ShiftModifier,
                                           Qt::ControlModifier,
                                           Qt::AltModifier,
                                           Qt::ControlModifier | Qt::ShiftModifier,
                                           Qt::AltModifier | Qt::ShiftModifier};
    // In the same order as vMods; both are indexed by m below.
    const char* vModNames[] = {"none", "Shift", "Control", "Alt", "Control+Shift", "Alt+Shift"};
    const Qt::DropAction X = Qt::IgnoreAction, M = Qt::MoveAction, L = Qt::LinkAction, C = Qt::CopyAction;
    // For each format: the source row ("own"), a row below it, another row; per modifier
    // the outcome on those three (X: refused).
    const struct
    {
        const char* pszName;
        QMimeData* pData;
        QString sOwn, sBelow, sOther;
        // Indexed by modifier, then by target row. For "items" the Alt entry {X, L, L} means:
        // refused on a itself, a link on a1 and on b. With two items Alt is refused everywhere.
        // Attachments ignore the modifiers, a label is copied onto any of the three rows, and
        // files are refused with Shift alone.
        Qt::DropAction vOut[6][3];
    } vCases[] = {
        {"items",
         pItems.get(),
         m_sA,
         m_sA1,
         m_sB,
         {{X, M, M}, {X, M, M}, {X, X, X}, {X, L, L}, {X, M, M}, {X, M, M}}},
        {"two items",
         pTwo.get(),
         m_sA,
         m_sA1,
         m_sC,
         {{X, M, M}, {X, M, M}, {X, X, X}, {X, X, X}, {X, M, M}, {X, M, M}}},
        {"attachments",
         pAtt.get(),
         m_sC,
         m_sC1,
         m_sA,
         {{X, M, M}, {X, M, M}, {X, M, M}, {X, M, M}, {X, M, M}, {X, M, M}}},
        {"items and attachments",
         pBoth.get(),
         m_sA,
         m_sA1,
         m_sB,
         {{X, M, M}, {X, M, M}, {X, X, X}, {X, L, L}, {X, M, M}, {X, M, M}}},
        {"label",
         pLabel.get(),
         m_sA,
         m_sA1,
         m_sB,
         {{C, C, C}, {C, C, C}, {C, C, C}, {C, C, C}, {C, C, C}, {C, C, C}}},
        {"empty label",
         pEmptyLabel.get(),
         m_sA,
         m_sA1,
         m_sB,
         {{X, X, X}, {X, X, X}, {X, X, X}, {X, X, X}, {X, X, X}, {X, X, X}}},
        {"files",
         pFiles.get(),
         m_sA,
         m_sA1,
         m_sB,
         {{C, C, C}, {X, X, X}, {C, C, C}, {L, L, L}, {C, C, C}, {C, C, C}}},
    };
    for (const auto& x : vCases) {
        for (int m = 0; m < 6; ++m) {
            const QString vTargets[] = {x.sOwn, x.sBelow, x.sOther};
            for (int t = 0; t < 3; ++t) {
                const Outcome o = m_pDrive->move(x.pData, row(vTargets[t]), vMods[m]);
                const Qt::DropAction nWant = x.vOut[m][t];
                EXPECT_EQ(o.bAccepted, nWant != X) << x.pszName << " / " << vModNames[m] << " / target " << t;
                // The action is compared only for accepted moves; for a refused one just the
                // refusal counts.
                if (nWant != X) {
                    EXPECT_EQ(o.nAction, nWant) << x.pszName << " / " << vModNames[m] << " / target " << t;
                }
            }
        }
    }
    // Nothing is accepted off the rows.
    ASSERT_TRUE(m_pDrive->enter(pItems.get()).bAccepted);
    // Two pixels above the lower edge of the viewport. This is off the rows only as long as the
    // six rows of the fixture don't fill the height.
    QDragMoveEvent xOff(QPoint(5, m_pView->viewport()->height() - 2), Qt::MoveAction, pItems.get(),
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_pView->viewport(), &xOff);
    EXPECT_FALSE(xOff.isAccepted());
}

TEST_F(OutlineDragDrop, EnteringDragsAreLoggedAndDatabaseFilesAreRefused)
{
    tarnel_test::LogCapture xLog;
    auto pItems = own(_CDragStamp::infoItemsFormat(), m_sA);
    EXPECT_TRUE(m_pDrive->enter(pItems.get()).bAccepted);
    // The line lists the formats of the data, and the stamp does not appear among them.
    EXPECT_EQ(xLog.count(QStringLiteral("D Outline/DragEnter/MimeTypes: (application/kvx-infoitems)")), 1);
    auto pAtt = own(_CDragStamp::attachmentsFormat(), m_sC + "f.txt");
    const Outcome o = m_pDrive->enter(pAtt.get());
    EXPECT_TRUE(o.bAccepted);
    EXPECT_EQ(o.nAction, Qt::MoveAction);
    // An ordinary file beside it does not help: one database file refuses the whole drag. The test
    // never writes these files, so the name decides, in any case of letters.
    for (const char* psz : {"notes.kvx", "Notes.KVX", "x.Kvx"}) {
        auto p = files({localFile("plain.txt"), qs(m_xDir.file(psz))});
        EXPECT_FALSE(m_pDrive->enter(p.get()).bAccepted) << psz;
    }
    QMimeData xText;
    xText.setText(QStringLiteral("words"));
    // Plain text alone is not let in, although the outline's own drags carry text as one of their
    // formats.
    EXPECT_FALSE(m_pDrive->enter(&xText).bAccepted);
    QMimeData xUrls;
    xUrls.setData(_CItemDragData::urlsFormat(), "x");
    EXPECT_TRUE(m_pDrive->enter(&xUrls).bAccepted);
    EXPECT_FALSE(m_pDrive->move(&xUrls, row(m_sB)).bAccepted); // let in, taken nowhere
    QMimeData xTyped;
    // The mere presence of this format keeps the entering drag out of the log, even with item data
    // beside it. Only the log is checked here, not the answer.
    xTyped.setData(_CItemDragData::mimeTypeNameFormat(), "x");
    xTyped.setData(_CDragStamp::infoItemsFormat(), m_sA.toUtf8());
    _CDragStamp::stamp(xTyped, *m_pDb);
    const int nLogged = xLog.starting(QStringLiteral("D Outline/DragEnter")).size();
    m_pDrive->enter(&xTyped);
    EXPECT_EQ(xLog.starting(QStringLiteral("D Outline/DragEnter")).size(), nLogged);
}

TEST_F(OutlineDragDrop, ItemDropMenuStatesAndChoices)
{
    // Answers pushed in this scope are taken by the menus that the drops open, and shown() keeps a
    // record of each menu.
    _CUiResponder::_CScope xUi;
    QSignalSpy xLink(m_pView.get(), &QDbOutlineView::linkInfoItems);
    QSignalSpy xSym(m_pView.get(), &QDbOutlineView::symlinkInfoItem);
    auto pItems = own(_CDragStamp::infoItemsFormat(), m_sA);

    // Onto its own descendant: only the links are offered.
    _CUiResponder::push(Answer::pick(QString()));
    // The item a can't go into its own branch, so the three moves are greyed out while both links
    // stay available.
    Outcome o = m_pDrive->drop(pItems.get(), row(m_sA11));
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    const _CUiResponder::_CShown& xMenu = _CUiResponder::shown().last();
    EXPECT_EQ(xMenu.sClass, QStringLiteral("QMenu"));
    EXPECT_EQ(xMenu.vLines, (QStringList{"Insert before", "Insert after", "Move as child item",
                                         "Make item link", "Make symbolic link", "Cancel"}));
    EXPECT_EQ(xMenu.vEnabled, (QList<bool>{false, false, false, true, true, true}));
    EXPECT_TRUE(o.bAccepted); // taken, and nothing done
    EXPECT_EQ(xLink.count() + xSym.count(), 0);

    // Onto another row: everything is offered; "Make item link" asks the view.
    _CUiResponder::push(Answer::pick(QStringLiteral("Make item link")));
    o = m_pDrive->drop(pItems.get(), row(m_sB));
    EXPECT_EQ(_CUiResponder::shown().last().vEnabled, (QList<bool>{true, true, true, true, true, true}));
    ASSERT_EQ(xLink.count(), 1);
    // The signal carries the dragged paths first and the drop row's path second. The outline
    // itself makes no link.
    EXPECT_EQ(xLink.at(0).at(0).toStringList(), QStringList{m_sA});
    EXPECT_EQ(xLink.at(0).at(1).toString(), m_sB);
    EXPECT_EQ(o.nAction, Qt::LinkAction);

    // Shift links and Alt makes a symbolic link without a menu; Control does nothing.
    const int nMenus = _CUiResponder::shown().size();
    // From a link count of 1, Shift makes it 2 and Alt brings the first symbolic link. Control
    // adds to neither, and nMenus shows that none of the three opened a menu.
    m_pDrive->drop(pItems.get(), row(m_sB), Qt::ShiftModifier);
    m_pDrive->drop(pItems.get(), row(m_sB), Qt::AltModifier);
    o = m_pDrive->drop(pItems.get(), row(m_sB), Qt::ControlModifier);
    EXPECT_EQ(_CUiResponder::shown().size(), nMenus);
    EXPECT_EQ(xLink.count(), 2);
    EXPECT_EQ(xSym.count(), 1);

    // Cancel: nothing moves.
    _CUiResponder::push(Answer::pick(QStringLiteral("Cancel")));
    // Compared with both the rows and the stored children afterwards, as the tree and the database
    // could differ.
    const QStringList vTop = rowNames(*m_pView);
    m_pDrive->drop(pItems.get(), row(m_sB));
    EXPECT_EQ(rowNames(*m_pView), vTop);
    EXPECT_EQ(storedNames(*m_pDb, root()), vTop);
    EXPECT_EQ(rowNames(*m_pView, row(m_sA)), QStringList{"a1"});

    // "Move as child item": moved, current row and selection kept.
    m_pView->setCurItem(nullptr, false);
    m_pView->setCurItem(row(m_sA), false);
    _CUiResponder::push(Answer::pick(QStringLiteral("Move as child item")));
    o = m_pDrive->drop(pItems.get(), row(m_sB));
    EXPECT_EQ(o.nAction, Qt::MoveAction);
    EXPECT_EQ(rowNames(*m_pView, row(m_sB)), QStringList{"a"});
    EXPECT_EQ(storedNames(*m_pDb, m_sB), QStringList{"a"});
    // The current row follows the item to its new path. m_sA names no item from here on, so the
    // data in pItems is out of date as well.
    EXPECT_EQ(m_pView->curPath(), m_sB + "a/");

    // Items of another database, or gone: taken, nothing happens.
    auto pGone = own(_CDragStamp::infoItemsFormat(), root() + "zz/");
    const int nShown = _CUiResponder::shown().size();
    EXPECT_TRUE(m_pDrive->drop(pGone.get(), row(m_sC)).bAccepted);
    EXPECT_EQ(_CUiResponder::shown().size(), nShown);
}

TEST_F(OutlineDragDrop, ATreeReloadedWhileTheDropMenuRunsStillMovesTheItemsByPath)
{
    _CUiResponder::_CScope xUi;
    QAction* pAsChild = nullptr;
    // The menu's actions are children of the view even before a menu is shown, so the right one
    // can be found by its text. The check below stops the test if that text changes.
    for (QAction* p : m_pView->findChildren<QAction*>()) {
        if (p->text() == QStringLiteral("Move as child item"))
            pAsChild = p;
    }
    ASSERT_NE(pAsChild, nullptr);
    // The whole tree is made anew before the menu returns, as a timer of its loop may do.
    QObject::connect(pAsChild, &QAction::triggered, m_pView.get(),
                     [this] { m_pView->ensureChildItems(nullptr, false); });
    m_pView->setCurItem(nullptr, false);
    m_pView->setCurItem(row(m_sA1), false);
    auto pItems = own(_CDragStamp::infoItemsFormat(), m_sA1);
    // Picking the entry triggers the action, and with it the reload connected above, while the
    // drop is still being handled. Row pointers taken before the menu are dead by then, so the
    // move has to find its rows by path.
    _CUiResponder::push(Answer::pick(QStringLiteral("Move as child item")));
    const Outcome o = m_pDrive->drop(pItems.get(), row(m_sB));
    EXPECT_EQ(o.nAction, Qt::MoveAction);
    EXPECT_EQ(rowNames(*m_pView, row(m_sB)), QStringList{"a1"});
    EXPECT_EQ(storedNames(*m_pDb, m_sB), QStringList{"a1"});
    // The database must agree with the rows: a1 has left a and is not merely shown under b.
    EXPECT_TRUE(storedNames(*m_pDb, m_sA).isEmpty());
    EXPECT_EQ(m_pView->curPath(), m_sB + "a1/");
}

TEST_F(OutlineDragDrop, TweakMovesAtOnceAndKeepsCurrentRowAndSelection)
{
    // With the value 1 a drop without modifiers moves the items at once, with no menu. The former
    // value returns at the end of the test.
    _CTempValueChange<unsigned int> xTweak(&g_xOpt.m_uAppTweakTreeViewDragDropDefAction, 1u);
    _CUiResponder::_CScope xUi;
    m_pView->setCurItem(nullptr, false);
    m_pView->setCurItem(row(m_sA1), false);
    row(m_sB)->setSelected(true);
    // The two items have different parents: a1 lies in a, and b lies at the top.
    auto pItems = own(_CDragStamp::infoItemsFormat(), m_sA1 + "\n" + m_sB);
    m_pDrive->drop(pItems.get(), row(m_sC));
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
    // The moved items are appended after the existing child c1, in the order in which the data
    // names them.
    EXPECT_EQ(rowNames(*m_pView, row(m_sC)), (QStringList{"c1", "a1", "b"}));
    EXPECT_EQ(m_pView->curPath(), m_sC + "a1/");
    QStringList vSel;
    m_pView->selectedInfoItems(vSel);
    // The order of the selected paths is not part of the test, so they are sorted before the
    // comparison.
    std::sort(vSel.begin(), vSel.end());
    EXPECT_EQ(vSel, (QStringList{m_sC + "a1/", m_sC + "b/"}));
    // A conflicting move is refused by the move itself.
    auto pSelf = own(_CDragStamp::infoItemsFormat(), m_sC);
    // Drops c onto its own child. Without a menu no greyed entry prevents this, so the move has to
    // refuse. The top level shows a and c, since b went into c before.
    m_pDrive->drop(pSelf.get(), row(m_sC1));
    EXPECT_EQ(rowNames(*m_pView), (QStringList{"a", "c"}));
}

TEST_F(OutlineDragDrop, AttachmentDropsOfferTheMoveOnlyOutsideTheirItem)
{
    _CUiResponder::_CScope xUi;
    QSignalSpy xMoveAtt(m_pView.get(), &QDbOutlineView::moveAttachments);
    // Only a later entry lies in the drop row's item: the drop arrives, the entry is off.
    auto pMixed = own(_CDragStamp::attachmentsFormat(), m_sC + "f.txt\n" + m_sA1 + "h.txt");
    _CUiResponder::push(Answer::pick(QStringLiteral("Cancel")));
    Outcome o = m_pDrive->drop(pMixed.get(), row(m_sA1));
    EXPECT_EQ(_CUiResponder::shown().last().vLines, (QStringList{"Move attachments", "Cancel"}));
    EXPECT_EQ(_CUiResponder::shown().last().vEnabled, (QList<bool>{false, true}));
    EXPECT_FALSE(o.bAccepted);

    _CUiResponder::push(Answer::pick(QStringLiteral("Move attachments")));
    // The item b holds neither file, so the move is offered for both. The outline only passes on
    // the paths and the target.
    o = m_pDrive->drop(pMixed.get(), row(m_sB));
    ASSERT_EQ(xMoveAtt.count(), 1);
    EXPECT_EQ(xMoveAtt.at(0).at(0).toStringList(), (QStringList{m_sC + "f.txt", m_sA1 + "h.txt"}));
    EXPECT_EQ(xMoveAtt.at(0).at(1).toString(), m_sB);
    EXPECT_TRUE(o.bAccepted);

    // Entries that name no file of an item are left out.
    tarnel_test::LogCapture xLog;
    // The first entry lies directly under the root and so in no item, the second names no existing
    // file, and only g.txt is left to move.
    auto pBad =
        own(_CDragStamp::attachmentsFormat(), root() + "top.txt\n" + m_sC + "none.txt\n" + m_sC + "g.txt");
    _CUiResponder::push(Answer::pick(QStringLiteral("Move attachments")));
    m_pDrive->drop(pBad.get(), row(m_sB));
    ASSERT_EQ(xMoveAtt.count(), 2);
    // The bad entries don't spoil the good one: the signal is still sent, with the one path that
    // passed.
    EXPECT_EQ(xMoveAtt.at(1).at(0).toStringList(), QStringList{m_sC + "g.txt"});
    // Two refused entries are logged once by the move and once by the drop, which makes 4.
    // Entering must not log them, or there would be more.
    EXPECT_EQ(xLog.starting(QStringLiteral("W Outline/Drop/AttachmentRefused:")).size(),
              2 * 2); // move and drop

    // A label asks the view to apply it.
    QSignalSpy xLabel(m_pView.get(), &QDbOutlineView::labelInfoItems);
    // The test never creates this label: the drop just hands its path and the row to the signal.
    auto pLabel = own(_CDragStamp::labelItemFormat(), QStringLiteral("Work/Urgent"));
    o = m_pDrive->drop(pLabel.get(), row(m_sB));
    ASSERT_EQ(xLabel.count(), 1);
    EXPECT_EQ(xLabel.at(0).at(0).toStringList(), QStringList{m_sB});
    EXPECT_EQ(xLabel.at(0).at(1).toStringList(), QStringList{"Work/Urgent"});
}

TEST_F(OutlineDragDrop, OutsideFilesMustBeRegularFilesAndGoToTheLinkTarget)
{
    QSignalSpy xAttach(m_pView.get(), &QDbOutlineView::addAttachments);
    QSignalSpy xShortcut(m_pView.get(), &QDbOutlineView::addShortcuts);
    const QString sFile = localFile("plain.txt");
    const QString sFolder = qs(m_xDir.file("folder"));
    ASSERT_TRUE(QDir().mkpath(sFolder));
    const QString sLink = qs(m_xDir.file("link.txt"));
    // The link leads to a valid regular file and must be refused all the same, so the check has to
    // look at the link itself and not at what it points to.
    ASSERT_EQ(::symlink(sFile.toUtf8().constData(), sLink.toUtf8().constData()), 0);
    const QString sFifo = qs(m_xDir.file("fifo"));
    // A pipe exists and is no folder, so it needs a check of its own; opening one for reading
    // could also block until a writer comes.
    ASSERT_EQ(::mkfifo(sFifo.toUtf8().constData(), 0600), 0);
    const QString sMissing = qs(m_xDir.file("missing.txt"));

    tarnel_test::LogCapture xLog;
    // Each file is refused for a different reason, and nothing usable remains. The counts of 1
    // below hold for the whole drag, so the reasons are logged at one of its steps and not at each
    // event.
    auto pRefused = files({sFolder, sLink, sFifo, sMissing});
    Outcome o = m_pDrive->drop(pRefused.get(), row(m_sB));
    EXPECT_FALSE(o.bAccepted);
    EXPECT_EQ(xLog.count(QStringLiteral("W Outline/Drop/FileRefused: ") + sFolder + " [Folder]"), 1);
    EXPECT_EQ(xLog.count(QStringLiteral("W Outline/Drop/FileRefused: ") + sLink + " [Symbolic link]"), 1);
    EXPECT_EQ(xLog.count(QStringLiteral("W Outline/Drop/FileRefused: ") + sFifo + " [Not a regular file]"),
              1);
    EXPECT_EQ(xLog.count(QStringLiteral("W Outline/Drop/FileRefused: ") + sMissing + " [Not found]"), 1);
    EXPECT_EQ(xLog.starting(QStringLiteral("D No links applicable:")).size(), 1);
    EXPECT_EQ(xAttach.count() + xShortcut.count(), 0);

    // Onto a symbolic-link item: attached to its target, whose row becomes current.
    const QString sSym = addItem(*m_pDb, root(), QStringLiteral("s"), QStringLiteral("Link to C"));
    ASSERT_TRUE(m_pDb->makeSymLink(sSym, m_sC));
    // The link item was added to the database only, so the rows are loaded again before row() can
    // find it.
    m_pView->ensureChildItems(nullptr, false);
    // A folder next to a good file is left out, and the drop is still taken for the file.
    auto pFile = files({sFile, sFolder});
    o = m_pDrive->drop(pFile.get(), row(sSym));
    EXPECT_TRUE(o.bAccepted);
    EXPECT_EQ(o.nAction, Qt::CopyAction);
    ASSERT_EQ(xAttach.count(), 1);
    // The signal names the target c, not the link item the file was dropped on.
    EXPECT_EQ(xAttach.at(0).at(0).toString(), m_sC);
    EXPECT_EQ(xAttach.at(0).at(1).toStringList(), QStringList{sFile});
    EXPECT_EQ(m_pView->curPath(), m_sC);

    // Alt asks for shortcuts instead of attachments, and the drop reports a link action.
    o = m_pDrive->drop(pFile.get(), row(m_sB), Qt::AltModifier);
    EXPECT_EQ(o.nAction, Qt::LinkAction);
    ASSERT_EQ(xShortcut.count(), 1);
    EXPECT_EQ(xShortcut.at(0).at(0).toString(), m_sB);
    // Shift adds nothing and the drop is not taken.
    o = m_pDrive->drop(pFile.get(), row(m_sB), Qt::ShiftModifier);
    EXPECT_FALSE(o.bAccepted);
    // The sum is still one attachment signal and one shortcut signal from the drops before.
    EXPECT_EQ(xAttach.count() + xShortcut.count(), 2);
}

TEST_F(OutlineDragDrop, DataOfAnotherDatabaseIsRefusedAndARoundTripMovesItems)
{
    // A second database with the same names: its data names paths that exist here too.
    _CDbItem xOther;
    int nErr = 0;
    ASSERT_TRUE(xOther.create(qs(m_xDir.file("other.kvx")), 0, QString(), true, nErr));
    addItem(xOther, root(), QStringLiteral("b"), QStringLiteral("Other B"));
    // Declared after its database, so that it is destroyed first.
    QDbOutlineView xOtherView(nullptr, &xOther, false);
    xOtherView.resize(320, 480);
    xOtherView.setDragDropEnabled(true);
    xOtherView.show();
    xOtherView.ensureChildItems(nullptr, false);

    std::unique_ptr<QMimeData> pForeign(_CItemDragData::makeOutlineData(
        xOther, {_CItemDragData::_CItemRow{root() + "b/", QStringLiteral("Other B"), QIcon()}}));
    // The path in the data is also that of this outline's own b, so only the stamp can tell the
    // two apart. Without that check the wrong item would be moved.
    EXPECT_FALSE(m_pDrive->enter(pForeign.get()).bAccepted);
    EXPECT_FALSE(m_pDrive->move(pForeign.get(), row(m_sC)).bAccepted);
    EXPECT_FALSE(m_pDrive->drop(pForeign.get(), row(m_sC)).bAccepted);
    EXPECT_TRUE(rowNames(*m_pView).contains(QStringLiteral("b")));

    // The data a drag captures from this outline, dropped back onto one of its rows.
    _CUiResponder::_CScope xUi;
    // One answer is enough: the other outline refuses the drag on entering and opens no menu, so
    // the drop onto this one takes it.
    _CUiResponder::push(Answer::pick(QStringLiteral("Move as child item")));
    // Each starts with the opposite of the expected answer, so the checks also fail if the handler
    // never runs.
    Outcome xOwn{false, Qt::IgnoreAction}, xElsewhere{true, Qt::IgnoreAction};
    _CUiChoices::setDragHandler([&](QDrag* pDrag, Qt::DropActions, Qt::DropAction) {
        DragDriver xThere(xOtherView);
        // Both drops happen inside the handler, while the drag and its data still exist.
        xElsewhere = xThere.drop(pDrag->mimeData(), xOtherView.topLevelItem(0));
        xOwn = m_pDrive->drop(pDrag->mimeData(), row(m_sC));
        return xOwn.nAction;
    });
    // The drag ends with the action of the accepted drop, as a real one would. The source must not
    // remove the moved row a second time, which the two lists below would show.
    startDragOn({row(m_sB)});
    EXPECT_FALSE(xElsewhere.bAccepted);
    EXPECT_TRUE(xOwn.bAccepted);
    EXPECT_EQ(rowNames(*m_pView, row(m_sC)), (QStringList{"c1", "b"}));
    EXPECT_EQ(storedNames(*m_pDb, m_sC), (QStringList{"c1", "b"}));
    EXPECT_EQ(storedNames(xOther, root()), QStringList{"b"}); // the other database is untouched
}
