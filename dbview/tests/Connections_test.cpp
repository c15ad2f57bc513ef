// The wiring of a view: every signal of its panes, editors, find panels, tab widget,
// splitter and file watcher reaches the view's handler. One row per connection: the
// sender has a receiver for the signal, and emitting it shows the handler's effect.
#include "dbview/tests/DbViewTestEnv.h"

#include "core/LocalFile.h"
#include "editors/QPanelFindReplace.h"
#include "editors/QPlainTextEditEx.h"
#include "editors/QRichTextEditEx.h"
#include "htmledit/QHtmlEditQwk.h"
#include "model/DbTableOps.h"
#include "model/IndexEngine.h"
#include "panes/QDbCalendarView.h"
#include "panes/QDbLabelView.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbOverviewList.h"
#include "panes/QDbRelationList.h"
#include "panes/QDbTagResList.h"
#include "panes/QDbThreadsView.h"
#include "search/QDbSavedSearchesList.h"
#include "search/QDbSearchResPane.h"
#include "settings/AppSettings.h"
#include "widgets/QMsgBox.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/UiResponder.h"
#include "widgets/tests/UrlRecorder.h"

#include <QFile>
#include <QMouseEvent>
#include <QFileSystemWatcher>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QWebPage>

#include <functional>

using namespace dbview_test;
using A = _CUiResponder::_CAnswer;

namespace {
// QObject::receivers is protected; named through a derived class, its pointer applies to
// any QObject.
struct _CPeek : QObject
{
    using QObject::receivers;
};
// Counts the connections to one signal of p. The text must come from the SIGNAL macro, which adds
// a prefix that Qt's string lookup expects; a bare signature would not match. The count does not
// tell who is connected, which is why the rows below also probe for an effect.
int receiversOf(const QObject* p, const char* pszSignal)
{
    // The using declaration keeps the member's type as a member of QObject, so the pointer can be
    // applied to p without casting p to _CPeek.
    const auto fn = &_CPeek::receivers;
    return (p->*fn)(pszSignal);
}

// A main window with a search results pane.
class SearchMainWnd : public TestMainWnd
{
public:
    SearchMainWnd() : m_pPane(new QDbSearchResPane(this)) {}
    QWidget* searchResPane() const override { return m_pPane; }
    // Counts calls, whether they show or hide the pane. The second argument is ignored.
    void showResultsPane(bool bVisible, bool) override
    {
        ++m_nShown;
        m_pPane->setVisible(bVisible);
    }
    QDbSearchResPane* m_pPane;
    // Grows over the life of the window, so fnSearched compares it with the value read just before
    // its emit.
    int m_nShown = 0;
};

// One connection to check. The name is there for failure messages; the sender and signal text feed
// receiversOf, and the probe, where there is one, does the emitting itself.
struct _CRow
{
    const char* pszName;
    QObject* pSender;
    const char* pszSignal;
    // Emits the signal and tells whether the handler's effect showed; null where the
    // handler has nothing to observe from outside.
    std::function<bool()> fnProbe;
};
} // namespace

// Replaces the window of the base fixture with one that has a search results pane. This happens
// before a view exists: the tests call makeView themselves, after preparing notes, index and
// settings, so the view meets the new window from the start.
class ConnectionTest : public ViewTest
{
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        auto p = std::make_unique<SearchMainWnd>();
        // Taken over before the reset below destroys the old window and its list with it.
        p->m_vOpen = m_pWnd->m_vOpen;
        p->resize(1200, 800);
        m_pWnd.reset();
        // The typed pointer is taken before the move, which leaves p empty. m_pWnd stays the
        // owner; m_pSearchWnd just gives access to the pane and the counter.
        m_pSearchWnd = p.get();
        m_pWnd = std::move(p);
        // Saved here because tests switch this process-wide setting on; TearDown puts it back
        // whether or not the test passed.
        m_bKeepDef = g_xOpt.m_bContentOpenInEditModeDefContents;
    }
    void TearDown() override
    {
        g_xOpt.m_bContentOpenInEditModeDefContents = m_bKeepDef;
        ViewTest::TearDown();
    }
    // Item paths with a trailing slash. item() gives the same path without one, and the rows use
    // both forms. The slash also lets a file name be appended directly, as in b() + "c.txt".
    QString a() const { return item("A") + QLatin1Char('/'); }
    QString b() const { return item("B") + QLatin1Char('/'); }
    QString c() const { return item("C") + QLatin1Char('/'); }
    // Item A's plain note shown for editing.
    bool showA()
    {
        // Opening the item is not enough: the plain editor must also be the current one, because
        // many probes look at its text and flags. The cast turns the editor's pointer into one to
        // its interface base, so both sides compare the same subobject. Rows that open something
        // else call this again before they return.
        return m_pView->setCurInfoItem(item("A"), QString(), false) &&
               m_pView->curContentEditor() == static_cast<_CEditInterface*>(m_pView->plainEdit());
    }
    // A spy on a view signal while fn runs: how often it came.
    template <typename TSignal> int viewEmits(TSignal pSignal, const std::function<void()>& fn)
    {
        // The spy exists before fn runs and is read right after it, so it counts what is emitted
        // during the call and not something that arrives later through the event loop.
        QSignalSpy xSpy(m_pView, pSignal);
        fn();
        return xSpy.count();
    }
    QString localFile(const QString& sName, const QByteArray& xBytes)
    {
        const QString s = qs(m_xDir.file(sName.toStdString()));
        QFile f(s);
        // If the file cannot be opened the path is still returned, and the caller's own check on
        // the file or attachment then fails.
        if (f.open(QIODevice::WriteOnly))
            f.write(xBytes);
        return s;
    }
    int calendarEntries(const QString& sItem) const
    {
        // The answer is 1 when the item has a calendar entry and 0 when it has none; several
        // entries would still give 1.
        _CCalendarItem x;
        return m_pDb->selectCalendarByInfoItem(sItem, x) ? 1 : 0;
    }
    static bool focused(QWidget* p)
    {
        // Focus can change through window system events, so the event loop runs for up to five
        // seconds. The wait ends as soon as the widget has the focus.
        return QTest::qWaitFor([p] { return p->hasFocus(); }, 5000);
    }

    // Not owned: it points to the window held by m_pWnd and is valid as long as that one is.
    SearchMainWnd* m_pSearchWnd = nullptr;
    bool m_bKeepDef = false;
};

// Prepares a database with notes, a label, a thread and an index, then walks through one table of
// connections on a single view. The rows share that database and view and run from top to bottom,
// and several use what an earlier row left behind, such as an attachment moved to B or a calendar
// entry. Moving, removing or inserting a row can therefore change the result of others.
TEST_F(ConnectionTest, EverySignalOfThePanesAndEditorsReachesItsHandler)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("alpha beta alpha"));
    writeNote(item("C"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("see"));
    // A second file for C. The moveAttachments row moves it to B, and the attachmentDoubleClicked
    // row near the end opens it there.
    writeNote(item("C"), QStringLiteral("c.txt"), QStringLiteral("see"));
    // createLabel returns the name it gave the label, so the comparison also shows that the name
    // was taken unchanged. L on item A is what the label rows list, remove and restore.
    ASSERT_EQ(m_pDb->createLabel(QStringLiteral("/"), QStringLiteral("L"), -1), QStringLiteral("L"));
    ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("L"), a()));
    _CDbTableOps::updateThreadListWith(*m_pDb, a(), QStringLiteral("[[ T1 ]]"));
    // The index is opened and filled after the notes are written. Without it the two
    // threadDoubleClicked rows could not run their searches.
    ASSERT_TRUE(initIndexing());
    m_pDb->indexDb();
    ASSERT_TRUE(m_pDb->m_xIndexDb.isOpen());
    // Set before the view is made and the note is opened, so that the note comes up for editing;
    // the text rows below need to change it.
    g_xOpt.m_bContentOpenInEditModeDefContents = true;
    makeView();
    ASSERT_TRUE(showA());
    // Covers the whole table: rows queue their answers in it, and the last line of the test checks
    // that no box went without one.
    _CUiResponder::_CScope xUi;
    UrlRecorder xUrls({QStringLiteral("mailto")});

    QDbOutlineView* o = m_pView->outlineView();
    QDbLabelView* l = m_pView->labelView();
    QDbThreadsView* t = m_pView->threadsView();
    QDbCalendarView* cal = m_pView->calendarView();
    QDbSavedSearchesList* ss = m_pView->savedSearchesList();
    QDbOverviewList* ov = m_pView->overviewList();
    QDbTagResList* tr = m_pView->tagResList();
    QDbRelationList* rl = m_pView->relationList();
    QHtmlEditQwk* he = m_pView->htmlEdit();
    QRichTextEditEx* re = m_pView->richEdit();
    QPlainTextEditEx* pe = m_pView->plainEdit();
    QPanelFindReplace* nf = m_pView->navFindPanel();
    QPanelFindReplace* tf = m_pView->textFindPanel();
    QTabWidgetEx* tabs = m_pView->navTabs();
    const QString sDb = m_pView->dbFile();
    _CFindOptions fo;
    // With wrapping, a search that starts behind the match can still find it, so rows depend less
    // on where the previous one left off.
    fo.bWrapAround = true;
    fo.bAllOccurrences = true;
    _CCalendarPeriod xDay;
    // First and last day are the same, which makes a period of a single day. The calendar rows
    // enter items on it and then select it.
    xDay.m_dFirst = xDay.m_dLast = QDate(2026, 3, 4);

    // Effects shared by several rows.
    const auto fnStatus = [this](const std::function<void()>& fn) {
        // Asks for at least one status text, not for exactly one, because a handler may update the
        // status more than once.
        return viewEmits(&QDbView::statusMsgChanged, fn) > 0;
    };
    const auto fnStatusFrom = [&](QObject* p, const char* pszSignal) {
        QSignalSpy xSpy(m_pView, &QDbView::statusMsgChanged);
        // The signal is called by name since the panes that share this helper are passed as plain
        // QObject pointers. The direct connection makes the emit happen inside this call, before
        // the spy is read.
        QMetaObject::invokeMethod(p, pszSignal, Qt::DirectConnection,
                                  Q_ARG(QString, QStringLiteral("probe")));
        // The text itself is compared, so a status message from some other cause does not pass for
        // the forwarded one.
        return !xSpy.isEmpty() && xSpy.last().at(0).toString() == QLatin1String("probe");
    };
    const auto fnLabelled = [&](const std::function<void(const QStringList&, const QStringList&)>& fnEmit) {
        // A new label each time: a pair that exists already changes nothing.
        static int s_nLabel = 0;
        // Gives M1, M2 and so on. The counter is shared by the outline, label and tag result rows
        // that use this helper, so none of them repeats a pair of C and label.
        const QString sLabel = QStringLiteral("M%1").arg(++s_nLabel);
        (void)m_pDb->createLabel(QStringLiteral("/"), sLabel, -1);
        QSignalSpy xSpy(m_pView, &QDbView::infoItemsLabelled);
        fnEmit({c()}, {sLabel});
        // The signal's first argument must name this view's database file, which is how a listener
        // could tell which view it came from.
        return !xSpy.isEmpty() && xSpy.last().at(0).toString() == sDb;
    };
    const auto fnLabelRows = [&](const std::function<void()>& fnEmit) {
        // A label given behind the relation list's back shows after the handler reloads.
        m_pView->refreshRelationPane(a());
        // Counted after the refresh and before the new label is given. The database then has one
        // label more than the list shows, and the numbers meet at n + 1 when the handler reloads
        // the list.
        const int n = rl->listItemsByType(QDbRelationList::_Label).size();
        static int s_nLabel = 0;
        // The R prefix keeps these labels apart from the M labels above.
        const QString sLabel = QStringLiteral("R%1").arg(++s_nLabel);
        (void)m_pDb->createLabel(QStringLiteral("/"), sLabel, -1);
        (void)m_pDb->labelInfoItem(sLabel, a());
        fnEmit();
        return rl->listItemsByType(QDbRelationList::_Label).size() == n + 1;
    };
    const auto fnFocusOut = [&](QObject* p) {
        // The current editor's new thread mark reaches the thread list on focus out.
        static int s_nThread = 1;
        // The counter starts at 1 and is raised before use, so the first mark is T2 and T1, which
        // the set-up gave to item A, is not reused. A name already in the list would pass without
        // the handler doing anything.
        const QString sThread = QStringLiteral("T%1").arg(++s_nThread);
        // The base class function is named explicitly, so the text is replaced without going
        // through a function of the same name in the derived editor.
        pe->QPlainTextEdit::setPlainText(QStringLiteral("[[ %1 ]]").arg(sThread));
        // Marks the text as changed by hand, so the handler has new content to look at whatever
        // the line above did to the flag.
        pe->m_bContentsChanged = true;
        // The sender may be the HTML or the rich editor while the plain one is current. The new
        // thread must show up in these cases too, since the handler works on the current editor
        // and not on the sender.
        QMetaObject::invokeMethod(p, "focusOut", Qt::DirectConnection);
        return _CDbTableOps::listThreads(*m_pDb, true).contains(sThread);
    };
    const auto fnContents = [&](const std::function<void()>& fnEmit) {
        // Cleared first, because a flag left over from an earlier row would satisfy the check. As
        // with focus out, it is the plain editor's flag that is read even when another editor
        // sends the signal.
        pe->m_bContentsChanged = false;
        fnEmit();
        return pe->m_bContentsChanged;
    };
    const auto fnBackTab = [&](QObject* p) {
        // Tab 0 holds the outline, the widget expected to get the focus below. The focus is put on
        // the plain editor first, so it has to move.
        m_pView->selectNavigationTab(0);
        pe->setFocus();
        if (!focused(pe))
            return false;
        QMetaObject::invokeMethod(p, "setFocusForBackTab", Qt::DirectConnection);
        return focused(o);
    };
    const auto fnHotkey = [&](const std::function<void()>& fnEmit) {
        // The focus and the selection are on the plain editor for the three senders alike, because
        // the hotkey is handled for the current editor.
        pe->setFocus();
        if (!focused(pe))
            return false;
        pe->selectAll();
        // Emptied so that a size of 1 afterwards means this key press started exactly one plugin
        // run.
        m_pWnd->m_vPluginRuns.clear();
        fnEmit();
        return m_pWnd->m_vPluginRuns.size() == 1 &&
               m_pWnd->m_vPluginRuns.at(0).startsWith(QLatin1String("p.CopyCurSel"));
    };
    // Exactly one: a connection made twice would open the menu twice and give 2 here.
    const auto fnEditMenu = [&](const std::function<void()>& fnEmit) {
        return viewEmits(&QDbView::editContextMenu, fnEmit) == 1;
    };
    const auto fnThread = [&](const std::function<void(QString&)>& fnEmit) {
        // The name menu dismissed: the editor's text, normalised.
        _CUiResponder::push(A::pick(QString()));
        // The escaped bytes are one UTF-8 character. That character and the two spaces after it
        // must come back as a plain comma and one space.
        QString s = QString::fromUtf8("x\xEF\xBC\x8C  y");
        // The signal carries a reference and the handler writes its result into s. This works
        // because a direct connection runs the handler before emit returns.
        fnEmit(s);
        return s == QLatin1String("x, y");
    };
    const auto fnMail = [&](const std::function<void()>& fnEmit) {
        // The recorder keeps addresses from earlier rows, so the probe looks for one more than
        // before and then at the last one.
        const int n = xUrls.m_vUrls.size();
        fnEmit();
        return xUrls.m_vUrls.size() == n + 1 && xUrls.m_vUrls.last().scheme() == QLatin1String("mailto");
    };
    // The tag results list exactly these items.
    const auto fnListed = [&](const QStringList& v) {
        QStringList w;
        for (int i = 0; i < tr->topLevelItemCount(); ++i)
            w << tr->pathOf(tr->topLevelItem(i));
        // The order of the rows in the list does not matter, but v must be given in sorted order
        // to match.
        w.sort();
        if (w == v)
            return true;
        // Prints what was really listed, which the plain true or false of a probe could not tell.
        // The row's own EXPECT_TRUE then fails as well.
        ADD_FAILURE() << "tag results: " << w.join(QLatin1Char(' ')).toStdString();
        return false;
    };
    const auto fnOpened = [&](const QString& sItem) {
        // Compared as paths and not as text: the rows emit item("C") without a slash and ask for
        // c(), which has one.
        return _CLocalFile::isEquivalent(m_pView->curDocPath(), sItem);
    };
    const auto fnSearched = [&](const std::function<void()>& fnEmit) {
        // The title is emptied first, so finding T1 in it afterwards cannot be a leftover of the
        // earlier search row.
        m_pSearchWnd->m_pPane->updateResultsPaneTitle(QString(), false);
        const int n = m_pSearchWnd->m_nShown;
        fnEmit();
        // The pane must no longer be updating when emit returns, so the search is expected to have
        // finished within the handler.
        return m_pSearchWnd->m_nShown == n + 1 && !m_pSearchWnd->m_pPane->isUpdating() &&
               m_pSearchWnd->m_pPane->titleBar()->title().contains(QLatin1String("T1"));
    };
    const auto fnAttached = [&](const std::function<void(const QString&, const QStringList&)>& fnEmit) {
        static int s_nFile = 0;
        // A fresh name for each call, drop1.txt, drop2.txt and so on. With a repeated name the
        // file would already exist at B, and the check would pass without the handler.
        const QString sName = QStringLiteral("drop%1.txt").arg(++s_nFile);
        fnEmit(b(), {localFile(sName, "x")});
        return m_pDb->exists(b() + sName);
    };

    // Building the table runs none of the probes; the loop at the end does. The lambdas capture
    // the locals above by reference, so they are valid just within this test.
    const std::vector<_CRow> vRows{
        // ---- outline ----
        {"outline itemTrigger", o, SIGNAL(itemTrigger(QString, QString)),
         [&] {
             emit o->itemTrigger(item("C"), QString());
             // Kept in b before showA changes the current path back.
             const bool b = m_pView->curDocPath().startsWith(item("C"));
             // showA comes first, so item A is shown again for the next rows even when the check
             // itself failed.
             return showA() && b;
         }},
        {"outline infoItemRenamed", o, SIGNAL(infoItemRenamed(QString, QString)),
         [&] {
             QSignalSpy x(m_pView, &QDbView::infoItemMoved);
             emit o->infoItemRenamed(b(), QStringLiteral("B2"));
             // A rename changes the title and not the path, so the view reports it as a move from
             // b() to b().
             return x.size() == 1 && x.at(0).at(1) == b() && x.at(0).at(2) == b();
         }},
        {"outline infoItemTrashed", o, SIGNAL(infoItemTrashed(QString)),
         [&] {
             emit o->infoItemTrashed(a());
             // The signal is emitted without trashing anything in the database. The editor must
             // let go of the document, and item A can still be opened again by showA.
             const bool b = pe->m_sCurDocPath.isEmpty();
             return showA() && b;
         }},
        {"outline infoItemMoved", o, SIGNAL(infoItemMoved(QString, QString)),
         [&] {
             QSignalSpy x(m_pView, &QDbView::infoItemMoved);
             // Source and target are the same, so nothing has to move; the row checks that the
             // event is passed on with the database's name.
             emit o->infoItemMoved(b(), b());
             return x.size() == 1 && x.at(0).at(0) == sDb;
         }},
        // Both refresh the outline's link marks, which a one-column outline does not show.
        {"outline itemExpanded", o, SIGNAL(itemExpanded(QString)), nullptr},
        {"outline itemCollapsed", o, SIGNAL(itemCollapsed(QString)), nullptr},
        {"outline itemContextMenuRequest", o, SIGNAL(itemContextMenuRequest(QTreeWidgetItem*)),
         [&] {
             return viewEmits(&QDbView::infoItemContextMenu,
                              [&] { emit o->itemContextMenuRequest(o->itemOf(a(), true)); }) == 1;
         }},
        {"outline infoItemIconChanged", o, SIGNAL(infoItemIconChanged(QString, _TIconID)),
         [&] {
             // The list is filled with the old title before the hint changes in the database. The
             // new title can then get into the row through the handler's refresh.
             tr->loadInfoItems({c()});
             (void)m_pDb->setHint(c(), QStringLiteral("C renamed"));
             emit o->infoItemIconChanged(c(), 1);
             QTreeWidgetItem* p = tr->topLevelItem(0);
             return p && p->text(0).contains(QLatin1String("C renamed"));
         }},
        {"outline infoItemsCountChanged", o, SIGNAL(infoItemsCountChanged(int)),
         [&] {
             const int n = m_pDb->m_nInfoItems;
             emit o->infoItemsCountChanged(2);
             // This signal carries a difference, so 2 is added to the old count. The next one
             // carries the total and replaces it.
             return m_pDb->m_nInfoItems == n + 2;
         }},
        {"outline infoItemsCountSet", o, SIGNAL(infoItemsCountSet(int)),
         [&] {
             emit o->infoItemsCountSet(7);
             return m_pDb->m_nInfoItems == 7;
         }},
        {"outline addAttachments", o, SIGNAL(addAttachments(QString, QStringList)),
         [&] {
             return fnAttached([&](const QString& s, const QStringList& v) { emit o->addAttachments(s, v); });
         }},
        {"outline addShortcuts", o, SIGNAL(addShortcuts(QString, QStringList)),
         [&] {
             return fnAttached([&](const QString& s, const QStringList& v) { emit o->addShortcuts(s, v); });
         }},
        {"outline moveAttachments", o, SIGNAL(moveAttachments(QStringList, QString)),
         [&] {
             // Leaves c.txt at B for good; the attachmentDoubleClicked row relies on finding it
             // there.
             emit o->moveAttachments({c() + QStringLiteral("c.txt")}, b());
             return m_pDb->exists(b() + QStringLiteral("c.txt"));
         }},
        {"outline linkInfoItems", o, SIGNAL(linkInfoItems(QStringList, QString)),
         [&] {
             emit o->linkInfoItems({b()}, c());
             return linked(b(), c());
         }},
        {"outline symlinkInfoItem", o, SIGNAL(symlinkInfoItem(QStringList, QString)),
         [&] {
             const int n = o->itemOf(c(), true)->childCount();
             emit o->symlinkInfoItem({b()}, c());
             // The link adds a child under C. The tree item is looked up again after the emit, so
             // no pointer is kept across a possible rebuild of the branch.
             return o->itemOf(c(), true)->childCount() == n + 1;
         }},
        {"outline labelInfoItems", o, SIGNAL(labelInfoItems(QStringList, QStringList)),
         [&] {
             return fnLabelled(
                 [&](const QStringList& v, const QStringList& w) { emit o->labelInfoItems(v, w); });
         }},
        // ---- status texts of every pane ----
        {"outline statusMsgChanged", o, SIGNAL(statusMsgChanged(QString)),
         [&] { return fnStatusFrom(o, "statusMsgChanged"); }},
        {"labels statusMsgChanged", l, SIGNAL(statusMsgChanged(QString)),
         [&] { return fnStatusFrom(l, "statusMsgChanged"); }},
        {"threads statusMsgChanged", t, SIGNAL(statusMsgChanged(QString)),
         [&] { return fnStatusFrom(t, "statusMsgChanged"); }},
        {"calendar statusMsgChanged", cal, SIGNAL(statusMsgChanged(QString)),
         [&] { return fnStatusFrom(cal, "statusMsgChanged"); }},
        {"saved searches statusMsgChanged", ss, SIGNAL(statusMsgChanged(QString)),
         [&] { return fnStatusFrom(ss, "statusMsgChanged"); }},
        {"overview statusMsgChanged", ov, SIGNAL(statusMsgChanged(QString)),
         [&] { return fnStatusFrom(ov, "statusMsgChanged"); }},
        {"tag results statusMsgChanged", tr, SIGNAL(statusMsgChanged(QString)),
         [&] { return fnStatusFrom(tr, "statusMsgChanged"); }},
        {"relation list statusMsgChanged", rl, SIGNAL(statusMsgChanged(QString)),
         [&] { return fnStatusFrom(rl, "statusMsgChanged"); }},
        // ---- labels ----
        {"labels itemTrigger", l, SIGNAL(itemTrigger(QString, QString)),
         [&] {
             // Emptied first, so the rows found afterwards come from this trigger. L was given to
             // A alone, which makes A the complete expected list.
             tr->loadInfoItems({});
             emit l->itemTrigger(QStringLiteral("L"), QString());
             return fnListed({a()});
         }},
        {"labels labelItemRenamed", l, SIGNAL(labelItemRenamed(QString, QString)),
         [&] {
             // Old and new name are equal and the X and Y used below were not created here: the
             // three rows are about the reload of the relation list, not about changing a label.
             return fnLabelRows([&] { emit l->labelItemRenamed(QStringLiteral("L"), QStringLiteral("L")); });
         }},
        {"labels labelItemRemoved", l, SIGNAL(labelItemRemoved(QString)),
         [&] { return fnLabelRows([&] { emit l->labelItemRemoved(QStringLiteral("X")); }); }},
        {"labels labelItemMoved", l, SIGNAL(labelItemMoved(QString, QString)),
         [&] {
             return fnLabelRows([&] { emit l->labelItemMoved(QStringLiteral("X"), QStringLiteral("Y")); });
         }},
        {"labels itemContextMenuRequest", l, SIGNAL(itemContextMenuRequest(QTreeWidgetItem*)),
         [&] {
             return viewEmits(&QDbView::labelItemContextMenu,
                              [&] { emit l->itemContextMenuRequest(l->itemOf(QStringLiteral("L"))); }) == 1;
         }},
        {"labels labelInfoItems", l, SIGNAL(labelInfoItems(QStringList, QStringList)),
         [&] {
             return fnLabelled(
                 [&](const QStringList& v, const QStringList& w) { emit l->labelInfoItems(v, w); });
         }},
        // ---- threads ----
        {"threads itemTrigger", t, SIGNAL(itemTrigger(QString, QString)),
         [&] {
             tr->loadInfoItems({});
             emit t->itemTrigger(QStringLiteral("T1"), QString());
             // T1 is on item A alone, from the set-up.
             return fnListed({a()});
         }},
        {"threads threadDoubleClicked", t, SIGNAL(threadDoubleClicked(QString)),
         [&] { return fnSearched([&] { emit t->threadDoubleClicked(QStringLiteral(" T1 ")); }); }},
        {"threads itemContextMenuRequest", t, SIGNAL(itemContextMenuRequest(QString)),
         [&] {
             return viewEmits(&QDbView::threadItemContextMenu,
                              [&] { emit t->itemContextMenuRequest(QStringLiteral("T1")); }) == 1;
         }},
        // ---- calendar ----
        {"calendar calendarInfoItems", cal, SIGNAL(calendarInfoItems(QStringList, _CCalendarPeriod)),
         [&] {
             // Puts B on the chosen day. The next two rows expect B as the only entry, so they
             // must stay after this one and before the tag results row that adds C.
             emit cal->calendarInfoItems({b()}, xDay);
             return calendarEntries(b()) == 1;
         }},
        {"calendar selectionChanged", cal, SIGNAL(selectionChanged(QList<_CCalendarPeriod>)),
         [&] {
             tr->loadInfoItems({});
             emit cal->selectionChanged({xDay});
             return fnListed({b()});
         }},
        {"calendar listAll", cal, SIGNAL(listAll()),
         [&] {
             tr->loadInfoItems({});
             emit cal->listAll();
             return fnListed({b()});
         }},
        {"calendar contextMenuRequested", cal, SIGNAL(contextMenuRequested(QPoint)),
         [&] {
             return viewEmits(&QDbView::calendarContextMenu,
                              [&] { emit cal->contextMenuRequested(QPoint(1, 1)); }) == 1;
         }},
        // ---- saved searches and overview ----
        {"saved searches itemContextMenuRequest", ss, SIGNAL(itemContextMenuRequest(QTreeWidgetItem*)),
         [&] {
             // The request is forwarded even with a null item; the handler must not need one.
             return viewEmits(&QDbView::savedSearchContextMenu,
                              [&] { emit ss->itemContextMenuRequest(nullptr); }) == 1;
         }},
        {"saved searches runSavedSearch", ss, SIGNAL(runSavedSearch(_CQueryItem)),
         [&] {
             QSignalSpy x(m_pView, &QDbView::advancedSearch);
             emit ss->runSavedSearch(_CQueryItem(QStringLiteral("q1")));
             // The query travels through the spy as a QVariant and is unpacked again, to show that
             // the phrase arrived and not just a signal.
             return x.size() == 1 &&
                    x.at(0).at(0).value<_CQueryItem>().findPhrase(false) == QLatin1String("q1");
         }},
        {"saved searches itemSelected", ss, SIGNAL(itemSelected(_CQueryItem, _CQueryItem)),
         [&] {
             return viewEmits(&QDbView::savedSearchSelected, [&] {
                        emit ss->itemSelected(_CQueryItem(QStringLiteral("a")), _CQueryItem());
                    }) == 1;
         }},
        {"overview itemContextMenuRequest", ov, SIGNAL(itemContextMenuRequest(QTreeWidgetItem*)),
         [&] {
             return viewEmits(&QDbView::overviewContextMenu,
                              [&] { emit ov->itemContextMenuRequest(nullptr); }) == 1;
         }},
        // ---- tabs and the navigation find panel ----
        {"navigation tabs currentChanged", tabs, SIGNAL(currentChanged(int)),
         [&] {
             // Made visible first, so that finding it hidden is the handler's work. The signal is
             // emitted by hand and the tab itself need not change.
             m_pView->tagResArea()->show();
             emit tabs->currentChanged(0);
             return !m_pView->tagResArea()->isVisible();
         }},
        {"navigation find findNext", nf, SIGNAL(findNext(QString, _CFindOptions)),
         [&] {
             // With tab 0 in front the panel searches the outline. The current item is set to A
             // first, so ending up on C takes a successful search.
             m_pView->selectNavigationTab(0);
             (void)o->setCurItem(o->itemOf(a(), true), true);
             emit nf->findNext(QStringLiteral("C"), fo);
             return _CLocalFile::isEquivalent(o->curPath(), c());
         }},
        {"navigation find visibilityChanged", nf, SIGNAL(visibilityChanged(bool)),
         [&] {
             pe->setFocus();
             if (!focused(pe))
                 return false;
             emit nf->visibilityChanged(false);
             // The outline gets the focus because tab 0 is still in front from the row before.
             return focused(o);
         }},
        // ---- tag results ----
        {"tag results itemTrigger", tr, SIGNAL(itemTrigger(QString)),
         [&] {
             // This signal has a path and no second argument, unlike the triggers of the outline,
             // label and thread panes.
             emit tr->itemTrigger(item("C"));
             const bool b = fnOpened(c());
             return showA() && b;
         }},
        {"tag results infoItemRenamed", tr, SIGNAL(infoItemRenamed(QString, QString)),
         [&] {
             emit tr->infoItemRenamed(b(), QStringLiteral("B new"));
             // The row does not write the title to the database itself; the outline has to learn
             // it from the signal.
             return o->itemOf(b(), true)->text(0).contains(QLatin1String("B new"));
         }},
        {"tag results itemContextMenuRequest", tr, SIGNAL(itemContextMenuRequest(QTreeWidgetItem*)),
         [&] {
             return viewEmits(&QDbView::infoItemListContextMenu,
                              [&] { emit tr->itemContextMenuRequest(nullptr); }) == 1;
         }},
        {"tag results labelInfoItems", tr, SIGNAL(labelInfoItems(QStringList, QStringList)),
         [&] {
             return fnLabelled(
                 [&](const QStringList& v, const QStringList& w) { emit tr->labelInfoItems(v, w); });
         }},
        {"tag results calendarInfoItems", tr, SIGNAL(calendarInfoItems(QStringList, _CCalendarPeriod)),
         [&] {
             emit tr->calendarInfoItems({c()}, xDay);
             // Comes after the calendar rows on purpose of order: a second entry on that day would
             // spoil their lists of B alone.
             return calendarEntries(c()) == 1;
         }},
        {"tag results linkInfoItems", tr, SIGNAL(linkInfoItems(QStringList, QString)),
         [&] {
             emit tr->linkInfoItems({a()}, c());
             return linked(a(), c());
         }},
        // ---- editors ----
        {"HTML editor focusIn", he, SIGNAL(focusIn()), [&] { return fnStatus([&] { emit he->focusIn(); }); }},
        {"rich editor focusIn", re, SIGNAL(focusIn()), [&] { return fnStatus([&] { emit re->focusIn(); }); }},
        {"plain editor focusIn", pe, SIGNAL(focusIn()),
         [&] { return fnStatus([&] { emit pe->focusIn(); }); }},
        {"HTML editor focusOut", he, SIGNAL(focusOut()), [&] { return fnFocusOut(he); }},
        {"rich editor focusOut", re, SIGNAL(focusOut()), [&] { return fnFocusOut(re); }},
        {"plain editor focusOut", pe, SIGNAL(focusOut()), [&] { return fnFocusOut(pe); }},
        {"HTML editor contentsChanged", he, SIGNAL(contentsChanged()),
         [&] { return fnContents([&] { emit he->contentsChanged(); }); }},
        {"rich editor textChanged", re, SIGNAL(textChanged()),
         [&] { return fnContents([&] { emit re->textChanged(); }); }},
        {"plain editor textChanged", pe, SIGNAL(textChanged()),
         [&] { return fnContents([&] { emit pe->textChanged(); }); }},
        {"HTML editor selectionChanged", he, SIGNAL(selectionChanged()),
         [&] {
             // The selection signals are passed on from the three editors whether or not the
             // sender is the current one, once per emit.
             return viewEmits(&QDbView::editSelectionChanged, [&] { emit he->selectionChanged(); }) == 1;
         }},
        {"rich editor selectionChanged", re, SIGNAL(selectionChanged()),
         [&] {
             return viewEmits(&QDbView::editSelectionChanged, [&] { emit re->selectionChanged(); }) == 1;
         }},
        {"plain editor selectionChanged", pe, SIGNAL(selectionChanged()),
         [&] {
             return viewEmits(&QDbView::editSelectionChanged, [&] { emit pe->selectionChanged(); }) == 1;
         }},
        {"HTML editor setFocusForBackTab", he, SIGNAL(setFocusForBackTab()), [&] { return fnBackTab(he); }},
        {"rich editor setFocusForBackTab", re, SIGNAL(setFocusForBackTab()), [&] { return fnBackTab(re); }},
        {"plain editor setFocusForBackTab", pe, SIGNAL(setFocusForBackTab()), [&] { return fnBackTab(pe); }},
        {"HTML editor editorHotkeyPressed", he, SIGNAL(editorHotkeyPressed(int, Qt::KeyboardModifiers)),
         [&] { return fnHotkey([&] { emit he->editorHotkeyPressed(Qt::Key_C, Qt::ControlModifier); }); }},
        {"rich editor editorHotkeyPressed", re, SIGNAL(editorHotkeyPressed(int, Qt::KeyboardModifiers)),
         [&] { return fnHotkey([&] { emit re->editorHotkeyPressed(Qt::Key_C, Qt::ControlModifier); }); }},
        {"plain editor editorHotkeyPressed", pe, SIGNAL(editorHotkeyPressed(int, Qt::KeyboardModifiers)),
         [&] { return fnHotkey([&] { emit pe->editorHotkeyPressed(Qt::Key_C, Qt::ControlModifier); }); }},
        {"HTML editor contextMenuRequest", he, SIGNAL(contextMenuRequest(QPoint, _CContextMenuData)),
         [&] { return fnEditMenu([&] { emit he->contextMenuRequest(QPoint(1, 1), _CContextMenuData()); }); }},
        {"rich editor contextMenuRequest", re, SIGNAL(contextMenuRequest(QPoint, _CContextMenuData)),
         [&] { return fnEditMenu([&] { emit re->contextMenuRequest(QPoint(1, 1), _CContextMenuData()); }); }},
        {"plain editor contextMenuRequest", pe, SIGNAL(contextMenuRequest(QPoint, _CContextMenuData)),
         [&] { return fnEditMenu([&] { emit pe->contextMenuRequest(QPoint(1, 1), _CContextMenuData()); }); }},
        {"HTML editor readOnlyChanged", he, SIGNAL(readOnlyChanged(bool)),
         [&] { return fnStatus([&] { emit he->readOnlyChanged(false); }); }},
        {"rich editor readOnlyChanged", re, SIGNAL(readOnlyChanged(bool)),
         [&] { return fnStatus([&] { emit re->readOnlyChanged(false); }); }},
        {"plain editor readOnlyChanged", pe, SIGNAL(readOnlyChanged(bool)),
         [&] { return fnStatus([&] { emit pe->readOnlyChanged(false); }); }},
        {"HTML editor modifiedChanged", he, SIGNAL(modifiedChanged(bool)),
         [&] { return fnStatus([&] { emit he->modifiedChanged(true); }); }},
        {"HTML editor loadFinished", he, SIGNAL(loadFinished(bool)),
         [&] { return fnStatus([&] { emit he->loadFinished(true); }); }},
        {"HTML page linkClicked", he->page(), SIGNAL(linkClicked(QUrl)),
         [&] {
             // The page reports the link the user's mouse button was released over.
             he->setHtmlText(QStringLiteral("<html><body style='margin: 0'><a href='mailto:x@example.org' "
                                            "style='display: block; height: 40px'>mail</a></body></html>"),
                             QUrl(QStringLiteral("file:///probe.html")));
             // The link is a block 40 pixels high on a page without margin, so with this viewport
             // the point (5, 5) lies inside it.
             he->page()->setViewportSize(QSize(200, 100));
             // Loading and layout may need the event loop, so the page is asked until it finds a
             // link at that point. A click sent earlier would hit nothing.
             const bool bShown = QTest::qWaitFor(
                 [&] { return !he->page()->mainFrame()->hitTestContent(QPoint(5, 5)).linkUrl().isEmpty(); });
             const bool bOpened = fnMail([&] {
                 // The release is sent to the editor before linkClicked is emitted, so that the
                 // button and position are known when the handler runs. The signal alone carries
                 // just the address.
                 QMouseEvent xRelease(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                                      Qt::NoModifier);
                 QCoreApplication::sendEvent(he, &xRelease);
                 emit he->page()->linkClicked(QUrl(QStringLiteral("mailto:x@example.org")));
             });
             // Both results are already stored, so the probe page can be removed before it affects
             // later rows.
             he->clearContents();
             return bShown && bOpened;
         }},
        {"rich editor linkClicked", re, SIGNAL(linkClicked(QUrl)),
         [&] { return fnMail([&] { emit re->linkClicked(QUrl(QStringLiteral("mailto:x@example.org"))); }); }},
        {"HTML editor aboutToThread", he, SIGNAL(aboutToThread(QString&, QPoint)),
         [&] { return fnThread([&](QString& s) { emit he->aboutToThread(s, QPoint(1, 1)); }); }},
        {"rich editor aboutToThread", re, SIGNAL(aboutToThread(QString&, QPoint)),
         [&] { return fnThread([&](QString& s) { emit re->aboutToThread(s, QPoint(1, 1)); }); }},
        {"plain editor aboutToThread", pe, SIGNAL(aboutToThread(QString&, QPoint)),
         [&] { return fnThread([&](QString& s) { emit pe->aboutToThread(s, QPoint(1, 1)); }); }},
        {"rich editor linkHover", re, SIGNAL(linkHover(QUrl)),
         [&] {
             return viewEmits(&QDbView::linkHover,
                              [&] { emit re->linkHover(QUrl(QStringLiteral("http://h/"))); }) == 1;
         }},
        {"plain editor linkHover", pe, SIGNAL(linkHover(QUrl)),
         [&] {
             return viewEmits(&QDbView::linkHover,
                              [&] { emit pe->linkHover(QUrl(QStringLiteral("http://h/"))); }) == 1;
         }},
        {"rich editor linkLeave", re, SIGNAL(linkLeave()),
         [&] { return viewEmits(&QDbView::linkLeave, [&] { emit re->linkLeave(); }) == 1; }},
        {"plain editor linkLeave", pe, SIGNAL(linkLeave()),
         [&] { return viewEmits(&QDbView::linkLeave, [&] { emit pe->linkLeave(); }) == 1; }},
        // ---- the text find panel, on the plain note ----
        {"text find highlightMatchOccurrences", tf, SIGNAL(highlightMatchOccurrences(QString, _CFindOptions)),
         [&] {
             // The focus out rows replaced the note with thread marks, so the text is set anew.
             // The following find rows all work on this text.
             pe->QPlainTextEdit::setPlainText(QStringLiteral("alpha beta alpha"));
             emit tf->highlightMatchOccurrences(QStringLiteral("alpha"), fo);
             // The phrase may be set with a delay, so the probe waits up to three seconds for it.
             return QTest::qWaitFor([&] { return pe->m_sMatchPhrase == QLatin1String("alpha"); }, 3000);
         }},
        {"text find visibilityChanged", tf, SIGNAL(visibilityChanged(bool)),
         [&] {
             emit tf->visibilityChanged(false);
             // Starts from the phrase set by the row before; closing the panel must take the
             // highlighting away.
             return pe->m_sMatchPhrase.isEmpty();
         }},
        {"text find findNext", tf, SIGNAL(findNext(QString, _CFindOptions)),
         [&] {
             // From the start "beta" lies ahead. The match stays selected, and the replace row
             // that follows works from that state.
             pe->moveCursor(QTextCursor::Start);
             emit tf->findNext(QStringLiteral("beta"), fo);
             return pe->textCursor().selectedText() == QLatin1String("beta");
         }},
        {"text find replace", tf, SIGNAL(replace(QString, QString, _CFindOptions)),
         [&] {
             emit tf->replace(QStringLiteral("beta"), QStringLiteral("gamma"), fo);
             // The text is now "alpha gamma alpha", which the next row takes as its input.
             return pe->toPlainText().contains(QLatin1String("gamma"));
         }},
        {"text find replaceAll", tf, SIGNAL(replaceAll(QString, QString, _CFindOptions)),
         [&] {
             // Replacing everywhere ends with a message box, so its answer has to be ready before
             // the emit.
             _CUiResponder::push(A::button(QMsgBox::BtnOK));
             emit tf->replaceAll(QStringLiteral("alpha"), QStringLiteral("delta"), fo);
             // Both occurrences are changed and the word between them is kept: "alpha gamma alpha"
             // becomes "delta gamma delta".
             return pe->toPlainText() == QLatin1String("delta gamma delta");
         }},
        // ---- relation list ----
        {"relation list addAttachments", rl, SIGNAL(addAttachments(QString, QStringList)),
         [&] {
             return fnAttached(
                 [&](const QString& s, const QStringList& v) { emit rl->addAttachments(s, v); });
         }},
        {"relation list addShortcuts", rl, SIGNAL(addShortcuts(QString, QStringList)),
         [&] {
             return fnAttached([&](const QString& s, const QStringList& v) { emit rl->addShortcuts(s, v); });
         }},
        {"relation list unlabelDone", rl, SIGNAL(unlabelDone(QString, QString)),
         [&] {
             // Lists A while it still has the label. The label is then removed in the database
             // directly, so the list is out of date until the handler reloads it.
             tr->loadLabelledItems(QStringLiteral("L"));
             (void)m_pDb->unlabelInfoItem(QStringLiteral("L"), a());
             emit rl->unlabelDone(QStringLiteral("L"), a());
             // Read before the label is given back on the next line, which restores the state that
             // the set-up made.
             const bool b = tr->topLevelItemCount() == 0;
             (void)m_pDb->labelInfoItem(QStringLiteral("L"), a());
             return b;
         }},
        // The handler has nothing left to do: the relation list reloads its own rows.
        {"relation list unlinkDone", rl, SIGNAL(unlinkDone(QString, QString)), nullptr},
        {"relation list unsymlinkDone", rl, SIGNAL(unsymlinkDone(QString, QString)),
         [&] {
             (void)m_pDb->setHint(b(), QStringLiteral("B again"));
             // The title was changed in the database just before, so seeing it in the outline
             // shows that the handler refreshed item B there.
             emit rl->unsymlinkDone(b(), c());
             return o->itemOf(b(), true)->text(0).contains(QLatin1String("B again"));
         }},
        {"relation list attachmentAboutToTrash", rl, SIGNAL(attachmentAboutToTrash(QString, bool&)),
         [&] {
             _CUiResponder::push(A::button(QMsgBox::BtnOK));
             bool bCancel = false;
             // The file is the one open in the editor. The handler answers through the reference:
             // true stops the trashing, after a message box that the queued answer closes.
             emit rl->attachmentAboutToTrash(pe->docFile(), bCancel);
             return bCancel;
         }},
        {"relation list attachmentTrashed", rl, SIGNAL(attachmentTrashed(QString)),
         [&] {
             QSignalSpy x(m_pView, &QDbView::attachmentMoved);
             emit rl->attachmentTrashed(b() + QStringLiteral("f"));
             // A trashed file is reported as a move with an empty new path; the rename row below
             // gets the new path in the same place. The file f does not have to exist, as the
             // signal is just passed on.
             return x.size() == 1 && x.at(0).at(2).toString().isEmpty();
         }},
        {"relation list attachmentRenamed", rl, SIGNAL(attachmentRenamed(QString, QString)),
         [&] {
             QSignalSpy x(m_pView, &QDbView::attachmentMoved);
             emit rl->attachmentRenamed(b() + QStringLiteral("f"), b() + QStringLiteral("g"));
             return x.size() == 1 && x.at(0).at(2) == b() + QStringLiteral("g");
         }},
        {"relation list attachmentDoubleClicked", rl, SIGNAL(attachmentDoubleClicked(QString)),
         [&] {
             emit rl->attachmentDoubleClicked(b() + QStringLiteral("c.txt"));
             // Depends on the moveAttachments row having put c.txt at B. Stored before showA
             // returns to the note of A.
             const bool bShown = m_pView->curDocFile() == b() + QStringLiteral("c.txt");
             return showA() && bShown;
         }},
        {"relation list labelDoubleClicked", rl, SIGNAL(labelDoubleClicked(QString)),
         [&] {
             // Starts on tab 0, so that tab 1 can be reached through the handler alone; afterwards
             // tab 0 is put back.
             m_pView->selectNavigationTab(0);
             emit rl->labelDoubleClicked(QStringLiteral("L"));
             const bool b = m_pView->curNavTab() == 1;
             m_pView->selectNavigationTab(0);
             return b;
         }},
        {"relation list itemLinkDoubleClicked", rl, SIGNAL(itemLinkDoubleClicked(QString)),
         [&] {
             emit rl->itemLinkDoubleClicked(item("C"));
             // Like the trigger rows: the result is taken first and item A is opened again
             // afterwards.
             const bool b = fnOpened(c());
             return showA() && b;
         }},
        {"relation list symLinkDoubleClicked", rl, SIGNAL(symLinkDoubleClicked(QString)),
         [&] {
             emit rl->symLinkDoubleClicked(item("C"));
             const bool b = fnOpened(c());
             return showA() && b;
         }},
        {"relation list threadDoubleClicked", rl, SIGNAL(threadDoubleClicked(QString)),
         [&] { return fnSearched([&] { emit rl->threadDoubleClicked(QStringLiteral("T1")); }); }},
        // Takes pasted image data of the HTML editor's page (covered with the HTML editor).
        {"relation list keepImageDataAsAttachment", rl, SIGNAL(keepImageDataAsAttachment(QStringList)),
         nullptr},
        {"relation list itemContextMenuRequest", rl, SIGNAL(itemContextMenuRequest(int)),
         [&] {
             QSignalSpy x(m_pView, &QDbView::relationListContextMenu);
             emit rl->itemContextMenuRequest(QDbRelationList::_Attachment);
             // The kind of entry must arrive unchanged, since the receiver needs it to choose a
             // menu.
             return x.size() == 1 && x.at(0).at(0).toInt() == QDbRelationList::_Attachment;
         }},
        // ---- the view's own splitter ----
        {"view splitterMoved", m_pView, SIGNAL(splitterMoved(int, int)),
         [&] {
             // Setting sizes in code does not make a splitter emit splitterMoved, so the signal is
             // sent by hand on the next line.
             m_pView->setSizes({300, 0, 900});
             emit m_pView->splitterMoved(300, 1);
             // Compared with sizes() and not with the three numbers, because a splitter fits the
             // requested sizes to the room it has.
             return m_pView->movedSizesOneList() == m_pView->sizes();
         }},
    };
    for (const _CRow& r : vRows) {
        // ASSERT, because the pointer is used on the next line. A missing sender ends the whole
        // table, while a failed probe lets the other rows run.
        ASSERT_NE(r.pSender, nullptr) << r.pszName;
        // At least one, since other objects may listen to the same signal.
        EXPECT_GE(receiversOf(r.pSender, r.pszSignal), 1) << r.pszName;
        if (r.fnProbe)
            EXPECT_TRUE(r.fnProbe()) << r.pszName;
    }
    // A box that appeared without a queued answer would show here, even if the row that caused it
    // passed.
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

TEST_F(ConnectionTest, TheFileWatcherReportsAMissingCopyToTheView)
{
    makeView();
    // The watcher belongs to the database and not to the view, so this connection is checked apart
    // from the table.
    QFileSystemWatcher& xWatcher = m_pDb->m_xExternOpens.watcher();
    EXPECT_GE(receiversOf(&xWatcher, SIGNAL(fileChanged(QString))), 1);
    const QString sCopy = localFile(QStringLiteral("copy.txt"), "x");
    // The file has to exist and be on the list before it is removed; otherwise no change would be
    // reported.
    ASSERT_TRUE(m_pView->addToFsWatchList(sCopy));
    _CUiResponder::_CScope xUi;
    // Queued before the removal, because the box opens from the event loop while the test waits
    // below.
    _CUiResponder::push(A::button(QMsgBox::BtnOK));
    ASSERT_TRUE(QFile::remove(sCopy));
    // Gone for good: after the retry delay the view stops watching it and says so.
    ASSERT_TRUE(QTest::qWaitFor([] { return !_CUiResponder::shown().empty(); }, 5000));
    // The message must name the file that went missing.
    EXPECT_TRUE(_CUiResponder::shown().back().vLines.contains(sCopy));
}

// The same menu request is made twice, first without an index and then with one, so the second
// half differs from the first just by the index. The thread has two names, written with a comma in
// the note and with a bar in the menu and the title.
TEST_F(ConnectionTest, ThreadMenuSearchListsTheAliasesHitsInTheResultsPane)
{
    // Both items carry the thread, so a complete result has two hits; the view shows just A.
    for (const char* psz : {"A", "B"})
        writeNote(item(psz), QStringLiteral("_~_~_notes.txt"), QStringLiteral("see [[ red, crimson ]]"));
    g_xOpt.m_bContentOpenInEditModeDefContents = true;
    makeView();
    ASSERT_TRUE(showA());
    _CContextMenuData d;
    // Filled by hand in place of a real click on the thread: the menu takes the names from here
    // and not from the cursor position.
    d.sThreadInContext = QStringLiteral("red, crimson");
    _CUiResponder::_CScope xUi;

    // Without an index the search cannot run: said so, the pane left alone.
    _CUiResponder::push(A::pick(QStringLiteral("Search for [[ red | crimson ]]")));
    // Two answers for two steps, in the order they are asked for: the first picks the menu entry,
    // the second closes the error box. That makes the 2 shown below.
    _CUiResponder::push(A::button(QMsgBox::BtnOK));
    emit m_pView->plainEdit()->contextMenuRequest(QPoint(1, 1), d);
    ASSERT_EQ(_CUiResponder::shown().size(), 2);
    EXPECT_TRUE(
        _CUiResponder::shown().back().text().contains(QStringLiteral("Failed to load index data file.")));
    // The failure must be noticed before the pane is brought up.
    EXPECT_EQ(m_pSearchWnd->m_nShown, 0);

    // Indexed after the notes were written, so both are found in the index.
    ASSERT_TRUE(initIndexing());
    m_pDb->indexDb();
    ASSERT_TRUE(m_pDb->m_xIndexDb.isOpen());
    _CUiResponder::push(A::pick(QStringLiteral("Search for [[ red | crimson ]]")));
    emit m_pView->plainEdit()->contextMenuRequest(QPoint(1, 1), d);
    QDbSearchResPane* pPane = m_pSearchWnd->m_pPane;
    // Still 0 after the failed try, so 1 means that the second request showed the pane once.
    EXPECT_EQ(m_pSearchWnd->m_nShown, 1);
    EXPECT_FALSE(pPane->isUpdating());
    EXPECT_TRUE(pPane->titleBar()->title().contains(QStringLiteral("red | crimson")))
        << pPane->titleBar()->title().toStdString();
    std::vector<_CQueryResult2> v;
    pPane->getSearchResults(m_pDb.get(), v);
    QStringList vItems;
    // Result paths are brought to the form of item(), without a slash at the end, so they can be
    // compared as text.
    for (const _CQueryResult2& x : v)
        vItems << _CLocalFile::eliminateTrailingSlashes(x.m_sItemPath);
    // The order of the hits is not part of the check.
    vItems.sort();
    EXPECT_EQ(vItems, (QStringList{item("A"), item("B")}));
    // The three queued answers were enough for the menus and boxes of both tries.
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}
