// What the recycle bin keeps of an item comes back once, whatever road takes the item out
// of the bin (an undelete of the folder above it, the outline's move, a script's move), also
// after a save and a reopen; an item in the bin shows in no link list, whatever road took
// it in; a branch transfer copies an item out of the bin without what it kept, which stays
// with the item itself.
#include "ScriptViewsFixture.h"

#include "core/Clock.h"
#include "core/LocalFile.h"
#include "model/DbTableOps.h"
#include "model/InfoItemTextFormatting.h"
#include "model/tests/TablesAsWritten.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbRelationList.h"
#include "widgets/QMsgBox.h"
#include "widgets/UiResponder.h"

#include <QDate>
#include <QDateTime>

#include <functional>

using namespace plugins_test;

namespace {
QString item(const char* pszNames)
{
    return _CDbLayout::sDataRoot + QLatin1String(pszNames) + QLatin1Char('/');
}

// A script's steps across the bin's edge: Q linked with S and labelled; Q trashed, then
// its parent X; Q put back inside the trashed X; a move takes Q out of the bin; X put back;
// saved. Each step's result, then what Q and S show.
const char* const kFaultSteps = R"(
var x = new CDbItem();
var r = [x.open(P)];
r.push(x.createFolder(D + 'x/'), x.createFolder(D + 'x/q/'), x.createFolder(D + 's/'));
r.push(x.makeItemLink(D + 'x/q/', D + 's/'), x.createLabel('/', 'Work', -1),
       x.labelInfoItem('Work', D + 'x/q/'), x.save());
r.push(x.trashEntry(D + 'x/q/'), x.trashEntry(D + 'x/'),
       x.undeleteEntry(D + 'x.~.1/', 'q.~.1'), x.moveEntry(D + 'x.~.1/q/', D, -1),
       x.undeleteEntry(D, 'x.~.1'));
)";
const char* const kShown = R"(
r.push(x.listItemLinks(D + 'q/').join('|'), x.listItemLinks(D + 's/').join('|'),
       x.listAppliedLabels(D + 'q/').join('|'), x.listLabelledInfoItems('Work').join('|'));
JSON.stringify(r);
)";

// Every table as its file holds it, but the item ids (which name the items where they now
// are).
QStringList tablesOf(const _CDbItem& xDb)
{
    return tarnel_test::tablesAsWritten(xDb, false);
}

class TrashKeptRoads : public ScriptViewsTest
{
protected:
    // A database (committed and closed) of the items given; fnFill adds what they carry.
    QString makeDb(const char* pszName, const QStringList& vItems,
                   const std::function<void(_CDbItem&)>& fnFill)
    {
        const QString s = path(pszName);
        _CDbItem x;
        int nErr = 0;
        EXPECT_TRUE(x.create(s, 0, QString(), true, nErr)) << nErr;
        for (const QString& sItem : vItems)
            EXPECT_TRUE(x.getFolder(sItem, true)) << sItem.toStdString();
        if (fnFill)
            fnFill(x);
        EXPECT_TRUE(x.commitChanges(nErr)) << nErr;
        x.close();
        return s;
    }
    QDbView* openView(const QString& sDb)
    {
        auto* p = qobject_cast<QDbView*>(m_pWnd->openMountDb(sDb, false));
        EXPECT_TRUE(p);
        return p;
    }
    // Closes every view without a commit.
    void closeViews() { m_pWnd->closeAllDbs(); }
    // A script's steps on the database of the open view; its completion value.
    QString script(const QString& sDb, const QString& sCode) const
    {
        const _CScriptRun r = run(QStringLiteral("var x = new CDbItem(); x.open(P);") + sCode, sDb);
        return r.bError ? QStringLiteral("error: ") + r.sResult : r.sResult;
    }
    // The view's trash of items, confirmed, as Del in the outline does it.
    static void trashInView(QDbView& xView, const QStringList& vItems)
    {
        _CUiResponder::_CScope xScope;
        _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
        xView.outlineView()->trashItems(vItems);
    }
    // The outline's move of an item into a folder, in an outline that shows the recycle
    // bin too (as the recycle-bin browser's does).
    static void moveInBinOutline(_CDbItem& xDb, const QString& sItem, const QString& sDst)
    {
        QDbOutlineView xOutline(nullptr, &xDb, true);
        xOutline.ensureChildItems(static_cast<QTreeWidgetItem*>(nullptr), false);
        ASSERT_TRUE(xOutline.itemOf(sItem, true)) << sItem.toStdString();
        xOutline.moveItemsTo({sItem}, sDst);
    }
    // The items the view's link list shows for the item it opens.
    static QStringList linkListOf(QDbView& xView, const QString& sItem, const QString& sOther)
    {
        EXPECT_TRUE(xView.setCurInfoItem(sOther, QString(), false));
        EXPECT_TRUE(xView.setCurInfoItem(sItem, QString(), false));
        QStringList v;
        for (QTreeWidgetItem* pRow : xView.relationList()->listItemsByType(QDbRelationList::_ItemLink))
            v << xView.relationList()->itemDataOf(pRow).sName;
        return v;
    }
    // What the bin keeps for the item, as lines of the kept entries' file.
    static QStringList keptFor(_CDbItem& xDb, qint64 nId)
    {
        QStringList v;
        for (const _CTrashKeptRefs::_CRef& x : xDb.trashKept().refs())
            if (x.nItemId == nId)
                v << x.sTable + QLatin1Char(' ') + x.sLine;
        return v;
    }
};

const QString kX = item("x"), kQ = item("x/q"), kS = item("s"), kK = item("k"), kO = item("o"),
              kXBin = item("x.~.1");
// The threads note when a member joins and leaves: one clock, so that the tables compare whole.
const QDateTime kNow(QDate(2026, 1, 15), QTime(9, 30));

// Q carries something in every table that holds entries of items, beside S: a label (in
// the middle of its members), an item link, a symbolic link pointing at it, a calendar date
// with its reminder, a bookmark, a text style and a thread.
void fillQ(_CDbItem& x)
{
    ASSERT_GE(x.saveUtf8(kQ + QStringLiteral("_~_~_notes.txt"), QStringLiteral("q"), false, false), 0);
    ASSERT_FALSE(x.createLabel(QString(), QStringLiteral("Work"), -1).isEmpty());
    ASSERT_TRUE(x.labelInfoItem(QStringLiteral("Work"), kS));
    ASSERT_TRUE(x.labelInfoItem(QStringLiteral("Work"), kQ));
    ASSERT_TRUE(x.labelInfoItem(QStringLiteral("Work"), kK));
    ASSERT_TRUE(x.makeItemLink(kQ, kS));
    ASSERT_TRUE(x.makeSymLink(kK, kQ));
    ASSERT_TRUE(x.linkWithCalendar(kQ, QDate(2026, 1, 5), QDate(), 2, 1));
    ASSERT_GE(x.addBookmark(QStringLiteral("S"), kS, QString(), QString()), 0);
    ASSERT_GE(x.addBookmark(QStringLiteral("Q"), kQ, QStringLiteral("_~_~_notes.txt"), QString()), 0);
    ASSERT_TRUE(_CDbTableOps::itemStyles(x)->setStyleId(x.idOfQsfPathReadonly(kQ), 301));
    ASSERT_GT(_CDbTableOps::updateThreadListWith(x, kS, QStringLiteral("[[Tour]]")), 0);
    ASSERT_GT(_CDbTableOps::updateThreadListWith(x, kQ, QStringLiteral("[[Tour]]")), 0);
}
} // namespace

// A script's move out of the bin: after a move took Q out of the trashed X and X came back,
// Q keeps its link with S and its label, also after the save and a reopen; each once.
TEST_F(TrashKeptRoads, AScriptsMoveOutOfTheBinGivesBackTheLinkAndTheLabel)
{
    const QString sDb = ScriptDbTest::makeDb("repro.kvx");
    const QString sWas =
        QStringLiteral("[true,true,true,true,true,\"Work\",true,true,true,true,\"q\",true,\"x\",");
    const QString sShown =
        QStringLiteral("\"%1\",\"%2\",\"Work\",\"%3\"]").arg(item("s"), item("q"), item("q"));
    const _CScriptRun x1 =
        run(QLatin1String(kFaultSteps) + QStringLiteral("r.push(x.save());") + QLatin1String(kShown), sDb);
    ASSERT_FALSE(x1.bError) << x1.sResult.toStdString();
    EXPECT_EQ(x1.sResult, sWas + QStringLiteral("true,") + sShown);
    // The run closed the database it opened: this one opens the file again.
    const _CScriptRun x2 =
        run(QStringLiteral("var x = new CDbItem(); var r = [x.open(P)];") + QLatin1String(kShown), sDb);
    ASSERT_FALSE(x2.bError) << x2.sResult.toStdString();
    EXPECT_EQ(x2.sResult, QStringLiteral("[true,") + sShown);
}

// Q trashed, then X; Q put back inside the trashed X, still in the bin; then each road takes
// Q out. Every table then holds what it held before the trash, once: nothing is kept for Q
// any more, and putting X back after the roads that left it in the bin gives nothing twice;
// so also after a save and a reopen.
TEST_F(TrashKeptRoads, EveryRoadOutOfTheBinGivesBackWhatWasKeptOnce)
{
    const _CClock::_CFixed xNow(kNow);
    QString sDb;
    struct _CCase
    {
        const char* pszRoad;
        std::function<void(_CDbItem&)> fnOut;
        QString sQOut; // where Q then is
    } const vCases[] = {
        {"an undelete of the folder above",
         [&](_CDbItem&) {
             EXPECT_EQ(script(sDb, QStringLiteral("x.undeleteEntry(D, 'x.~.1')")), QStringLiteral("x"));
         },
         kQ},
        {"the outline's move",
         [](_CDbItem& xDb) { moveInBinOutline(xDb, kXBin + QStringLiteral("q/"), _CDbLayout::sDataRoot); },
         item("q")},
        {"a script's move",
         [&](_CDbItem&) {
             EXPECT_EQ(script(sDb, QStringLiteral("x.moveEntry(D + 'x.~.1/q/', D, -1)")),
                       QStringLiteral("true"));
         },
         item("q")},
    };
    int n = 0;
    for (const _CCase& c : vCases) {
        SCOPED_TRACE(c.pszRoad);
        sDb = makeDb(qPrintable(QStringLiteral("out%1.kvx").arg(n++)), {kX, kQ, kS, kK, kO}, fillQ);
        QDbView* pView = openView(sDb);
        ASSERT_TRUE(pView);
        _CDbItem& xDb = *pView->db();
        const QStringList vBefore = tablesOf(xDb);
        const qint64 nQ = xDb.idOfQsfPathReadonly(kQ);
        ASSERT_GE(nQ, 0);

        trashInView(*pView, {kQ});
        trashInView(*pView, {kX});
        ASSERT_EQ(script(sDb, QStringLiteral("x.undeleteEntry(D + 'x.~.1/', 'q.~.1')")), QStringLiteral("q"));
        ASSERT_NE(tablesOf(xDb), vBefore);
        ASSERT_FALSE(keptFor(xDb, nQ).isEmpty());

        c.fnOut(xDb);
        ASSERT_TRUE(xDb.isFolder(c.sQOut));
        EXPECT_EQ(xDb.idOfQsfPathReadonly(c.sQOut), nQ);
        EXPECT_EQ(tablesOf(xDb), vBefore);
        EXPECT_EQ(keptFor(xDb, nQ), QStringList());
        if (xDb.isFolder(kXBin)) {
            ASSERT_EQ(script(sDb, QStringLiteral("x.undeleteEntry(D, 'x.~.1')")), QStringLiteral("x"));
        }
        EXPECT_EQ(tablesOf(xDb), vBefore);
        EXPECT_EQ(linkListOf(*pView, kS, kO), QStringList{c.sQOut});
        ASSERT_EQ(script(sDb, QStringLiteral("x.save()")), QStringLiteral("true"));
        closeViews();

        pView = openView(sDb);
        ASSERT_TRUE(pView);
        EXPECT_EQ(tablesOf(*pView->db()), vBefore);
        EXPECT_TRUE(pView->db()->trashKept().isEmpty());
        EXPECT_EQ(linkListOf(*pView, kS, kO), QStringList{c.sQOut});
        closeViews();
    }
}

// L, linked with S, goes into the bin by each road: the link list of S shows nothing while
// L is there, also after a save and a reopen; and L, back out, shows there once.
TEST_F(TrashKeptRoads, AnItemInTheBinShowsInNoLinkListOnEveryRoadIn)
{
    const QString kP = item("p"), kL = item("p/l"), kT = item("t"), kTBin = item("t.~.1");
    QString sDb;
    struct _CCase
    {
        const char* pszRoad;
        std::function<void(QDbView&)> fnIn;
        const char* pszBack; // the script's steps that take L out again
    } const vCases[] = {
        {"the view's trash", [&](QDbView& xView) { trashInView(xView, {kL}); },
         "x.undeleteEntry(D + 'p/', 'l.~.1') === 'l'"},
        {"the view's trash of the folder above", [&](QDbView& xView) { trashInView(xView, {kP}); },
         "x.undeleteEntry(D, 'p.~.1') === 'p'"},
        {"a script's trash",
         [&](QDbView&) {
             EXPECT_EQ(script(sDb, QStringLiteral("x.trashEntry(D + 'p/l/')")), QStringLiteral("true"));
         },
         "x.undeleteEntry(D + 'p/', 'l.~.1') === 'l'"},
        {"a script's move into a trashed folder",
         [&](QDbView&) {
             EXPECT_EQ(script(sDb, QStringLiteral("x.moveEntry(D + 'p/l/', D + 't.~.1/', -1)")),
                       QStringLiteral("true"));
         },
         "x.moveEntry(D + 't.~.1/l/', D + 'p/', -1)"},
        {"a script's rename into the bin",
         [&](QDbView&) {
             EXPECT_EQ(script(sDb, QStringLiteral("x.renameFile(D + 'p/l/', 'l.~.7')")),
                       QStringLiteral("true"));
         },
         "x.renameFile(D + 'p/l.~.7/', 'l')"},
        {"the outline's move into a trashed folder",
         [&](QDbView& xView) { moveInBinOutline(*xView.db(), kL, kTBin); },
         "x.moveEntry(D + 't.~.1/l/', D + 'p/', -1)"},
    };
    int n = 0;
    for (const _CCase& c : vCases) {
        SCOPED_TRACE(c.pszRoad);
        sDb = makeDb(qPrintable(QStringLiteral("in%1.kvx").arg(n++)), {kP, kL, kS, kT, kO}, [&](_CDbItem& x) {
            ASSERT_TRUE(x.makeItemLink(kL, kS));
            ASSERT_TRUE(x.trashFolder(kT, true));
        });
        QDbView* pView = openView(sDb);
        ASSERT_TRUE(pView);
        ASSERT_EQ(linkListOf(*pView, kS, kO), QStringList{kL});

        c.fnIn(*pView);
        ASSERT_FALSE(pView->db()->isFolder(kL));
        EXPECT_EQ(linkListOf(*pView, kS, kO), QStringList());
        ASSERT_EQ(script(sDb, QStringLiteral("x.save()")), QStringLiteral("true"));
        closeViews();
        pView = openView(sDb);
        ASSERT_TRUE(pView);
        EXPECT_EQ(linkListOf(*pView, kS, kO), QStringList());

        ASSERT_EQ(script(sDb, QString::fromLatin1(c.pszBack)), QStringLiteral("true"));
        EXPECT_EQ(linkListOf(*pView, kS, kO), QStringList{kL});
        closeViews();
    }
}

// A branch transfer copies Q out of another database's bin: the copy comes without what
// the bin kept (a copy carries no table entries), and Q itself, still in the bin there,
// keeps it for its own way out.
TEST_F(TrashKeptRoads, ABranchTransferOutOfTheBinLeavesWhatWasKeptWithTheItem)
{
    const _CClock::_CFixed xNow(kNow);
    const QString sSrc = makeDb("src.kvx", {kX, kQ, kS, kK}, fillQ);
    QStringList vBefore;
    qint64 nQ = -1;
    {
        QDbView* pView = openView(sSrc);
        ASSERT_TRUE(pView);
        vBefore = tablesOf(*pView->db());
        nQ = pView->db()->idOfQsfPathReadonly(kQ);
        trashInView(*pView, {kQ});
        ASSERT_EQ(script(sSrc, QStringLiteral(
                                   "x.undeleteEntry(D + 'x/', 'q.~.1') === 'q' && x.trashEntry(D + 'x/') "
                                   "&& x.save()")),
                  QStringLiteral("true"));
        closeViews();
    }
    const QString sDst = makeDb("dst.kvx", {item("a")}, nullptr);
    QDbView* pView = openView(sDst);
    ASSERT_TRUE(pView);
    ASSERT_TRUE(pView->setCurInfoItem(item("a"), QString(), false));
    EXPECT_EQ(eval(QStringLiteral("plugin.importKvxFile(-1, %1, %2, false, false)")
                       .arg(quoted(sSrc), quoted(kXBin + QStringLiteral("q/")))),
              QStringLiteral("true"));
    _CDbItem& xDst = *pView->db();
    EXPECT_EQ(xDst.getFolderCount(_CDbLayout::sDataRoot), 2);
    for (int i : {_CDbItem::TblItemLinks, _CDbItem::TblSymLinks, _CDbItem::TblLabels, _CDbItem::TblCalendar,
                  _CDbItem::TblBookmarks, _CDbItem::TblThreads})
        EXPECT_EQ(xDst.linkEntryTable(i)->linkEntryText(), QString()) << i;
    closeViews();

    pView = openView(sSrc);
    ASSERT_TRUE(pView);
    EXPECT_FALSE(keptFor(*pView->db(), nQ).isEmpty());
    ASSERT_EQ(script(sSrc, QStringLiteral("x.moveEntry(D + 'x.~.1/q/', D + 's/', -1) && "
                                          "x.undeleteEntry(D, 'x.~.1') === 'x'")),
              QStringLiteral("true"));
    EXPECT_EQ(tablesOf(*pView->db()), vBefore);
    EXPECT_TRUE(pView->db()->trashKept().isEmpty());
}
