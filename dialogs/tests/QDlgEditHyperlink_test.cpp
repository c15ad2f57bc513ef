// The hyperlink editor over two real databases: the kinds of input links and what OK
// gives for each, picking an info item, an attachment and a bookmark through the real
// pickers (with the display attributes swapped only while they run), hand-made and
// file links, the enabled states while typing, and the variables list.
#include "dialogs/QDlgEditHyperlink.h"

#include "DialogsTestEnv.h"
#include "core/Url.h"
#include "dialogs/QDlgBrowseBookmark.h"
#include "dialogs/QDlgBrowseOutline.h"
#include "dialogs/QDlgPickEntries.h"
#include "model/DbItems.h"
#include "panes/QDbAttachmentList.h"
#include "panes/QDbOutlineView.h"
#include "settings/AppSettings.h"
#include "testsupport/TempDir.h"
#include "widgets/QTreeWidgetEx.h"
#include "widgets/UiResponder.h"

#include <QJSValue>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using dialogs_test::item;
using dialogs_test::s_sRoot;

namespace {

using _CUi = _CUiResponder;

// A main window whose plug-in runs are recorded; the variable-definition plug-in defines
// a variable and reports whether it ran.
class PluginMainWnd : public dialogs_test::TestMainWnd
{
public:
    using TestMainWnd::TestMainWnd;
    // Records how the dialog called the plug-in. The variable is defined whatever m_bRuns says, so
    // a test can tell "the plug-in reported success" from "the database has changed". It needs at
    // least one database in m_vDbs.
    bool runPluginScriptByID(const QString& sID, const QJSValue& vArg, bool bQuiet) override
    {
        m_vRuns << sID;
        m_bArgUndefined = vArg.isUndefined();
        m_bQuiet = bQuiet;
        m_vDbs.first()->setRelaPathVar(QStringLiteral("NEWVAR"), QStringLiteral("/srv/new"), QString());
        return m_bRuns;
    }
    QStringList m_vRuns;
    // Both flags start opposite to what the test expects, so its checks can't pass unless the
    // plug-in was really called.
    bool m_bArgUndefined = false;
    bool m_bQuiet = true;
    bool m_bRuns = true;
};

// Database a is the one whose text is being edited, and b is a foreign link target. Both are real
// files, because links name databases by path.
class QDlgEditHyperlinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialogs_test::resetSettings();
        m_pA = dialogs_test::createDb(file("a.kvx"));
        m_pB = dialogs_test::createDb(file("b.kvx"));
        ASSERT_TRUE(m_pA && m_pB);
        // The hint is the displayed name: chopped(1) drops the slash, so "Own/" is shown as "Own".
        for (const char* psz : {"Own/", "Doc/"}) {
            ASSERT_TRUE(m_pA->getFolder(item(psz), true));
            ASSERT_TRUE(m_pA->setHint(item(psz), QString::fromLatin1(psz).chopped(1)));
        }
        ASSERT_GE(m_pA->importFileFromMem(item("Doc/f.txt"), "x", 1, false), 0);
        ASSERT_TRUE(m_pB->getFolder(item("Minutes/"), true));
        ASSERT_TRUE(m_pB->setHint(item("Minutes/"), QStringLiteral("Minutes")));
        ASSERT_FALSE(m_pA->createLabel(QString(), QStringLiteral("L1"), -1).isEmpty());
        // The name contains '&', a blank and '#', which have a meaning of their own in a URL. A
        // name put into the link unencoded would be cut or split.
        m_nBookmark = m_pA->addBookmark(QStringLiteral("A&B #1"), item("Own/"), QString(), QString());
        ASSERT_NE(m_nBookmark, -1);
        // The item pickers find their databases among the open ones.
        g_vDbItems.append(m_pA.get());
        g_vDbItems.append(m_pB.get());
    }
    // The global list holds plain pointers to databases owned by the fixture, so they must be
    // taken out before the unique_ptr members delete them.
    void TearDown() override
    {
        g_vDbItems.take(m_pA.get());
        g_vDbItems.take(m_pB.get());
    }
    QString file(const char* psz) const { return QString::fromStdString(m_xDir.file(psz)); }
    static QPushButton* ok(QDlgEditHyperlink& d) { return d.findChild<QPushButton*>(QStringLiteral("OK")); }
    // The caption above the list has to follow the list's state, so each query checks that the two
    // agree.
    static bool varsEnabled(QDlgEditHyperlink& d)
    {
        const bool b = d.variablesList()->isEnabled();
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("VarCaption"))->isEnabled(), b);
        return b;
    }
    // OK through the button; the URL it gives.
    static QString pressOk(QDlgEditHyperlink& d)
    {
        // click() does nothing on a disabled button, so without this check a disabled OK could be
        // hidden by the url() the dialog already holds. The dialog object outlives accept(), which
        // is why tests press OK on it repeatedly.
        EXPECT_TRUE(ok(d)->isEnabled());
        ok(d)->click();
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
        return d.url();
    }

    // Declared before the databases so that it is destroyed after them, when their files are
    // closed.
    tarnel_test::TempDir m_xDir;
    std::unique_ptr<_CDbItem> m_pA, m_pB;
    qint64 m_nBookmark = -1;
};

TEST_F(QDlgEditHyperlinkTest, KindsOfInputLinksAndWhatOkGives)
{
    const QString sLabel = m_pA->makeHyperlinkOfLabelItem(QString(), QStringLiteral("L1"), true);
    const QString sDbOnly = QStringLiteral("kvx://entry?dbfile=") + m_pA->dbFilePath();
    const QString sAttach =
        m_pA->makeHyperlinkOfQsfEntry(QString(), item("Doc/"), QStringLiteral("f.txt"), QString(), true);
    // Has both a bookmark id and a file, and is expected to be a bookmark. The link carries no
    // name, so the one in the field has to be looked up by the id.
    const QString sBkmkFile = QStringLiteral("kvx://entry?bmid=%1&file=f.txt").arg(m_nBookmark);
    // Made with true as the last argument, while the expected result uses false: for a resolved
    // info item OK builds the link anew instead of returning the input.
    const QString sOwnItem =
        m_pA->makeHyperlinkOfQsfEntry(QString(), item("Own/"), QString(), QStringLiteral("Own"), true);
    const QString sOtherItem = m_pA->makeHyperlinkOfQsfEntry(m_pB->dbFilePath(), item("Minutes/"), QString(),
                                                             QStringLiteral("Minutes"), true);
    // The same target as sOtherItem but given by its path, which is what allows the dialog to
    // resolve it in the other database.
    const QString sOtherByPath = QStringLiteral("kvx://entry?dbfile=%1&itempath=%2&itemtext=Minutes")
                                     .arg(m_pB->dbFilePath(), item("Minutes/"));
    const QString sLost =
        QStringLiteral("kvx://entry?dbfile=%1&itempath=%2").arg(file("nowhere/c.kvx"), item("Own/"));
    ASSERT_FALSE(sLabel.isEmpty() || sAttach.isEmpty() || sOwnItem.isEmpty() || sOtherItem.isEmpty());
    // The label link is parsed here to compute the expected field text, instead of writing that
    // text down a second time.
    _CDbItem::_CKvxHyperlinkInfo xLabel;
    ASSERT_TRUE(m_pA->parseKvxHyperlink(sLabel, xLabel));

    // The kinds as the rows show them: 0 a label or a bare database, 1 an info item, 2 an
    // attachment, 3 a bookmark, 4 a file link, 5 a web address. Kinds 0 to 3 show a description in
    // a read-only field; 4 and 5 show the address itself and can be typed in. An empty sLine means
    // that the field's text is not compared.
    const struct
    {
        QString sLink;
        int nKind;
        QString sLine; // the field's text
        bool bReadOnly, bVars;
        QString sTarget; // target item path after the constructor ("" : unchanged seed)
        bool bResolved;
        QString sOnOk;
    } vCases[] = {
        {QString(), 5, QStringLiteral("http://"), false, false, QString(), false, QStringLiteral("http://")},
        {QStringLiteral("FILE:///x"), 4, QStringLiteral("FILE:///x"), false, true, QString(), false,
         QStringLiteral("FILE:///x")},
        {QStringLiteral("https://example.org/a%20b"), 5, QStringLiteral("https://example.org/a%20b"), false,
         false, QString(), false, QStringLiteral("https://example.org/a%20b")},
        {sLabel, 0, xLabel.dispInfo(m_pA.get()), true, false, QString(), false, sLabel},
        {sDbOnly, 0, sDbOnly, true, false, QString(), false, sDbOnly},
        {sAttach, 2, QStringLiteral("Attachment: f.txt @ Doc"), true, false, item("Doc/"), true, sAttach},
        {sBkmkFile, 3, QStringLiteral("Bookmark: A&B #1"), true, false, QString(), false, sBkmkFile},
        {sOwnItem, 1, QStringLiteral("Info item: Own"), true, false, item("Own/"), true,
         m_pA->makeHyperlinkOfQsfEntry(QString(), item("Own/"), QString(), QStringLiteral("Own"), false)},
        // Named by id inside another database: not resolved, OK keeps it.
        {sOtherItem, 1, QStringLiteral("Info item: Minutes @ b.kvx"), true, false, QString(), false,
         sOtherItem},
        {sOtherByPath, 1, QStringLiteral("Info item: Minutes @ b.kvx"), true, false, item("Minutes/"), true,
         m_pA->makeHyperlinkOfQsfEntry(m_pB->dbFilePath(), item("Minutes/"), QString(),
                                       QStringLiteral("Minutes"), false)},
        // A database that cannot be found: unresolved, and OK gives the link as it was.
        {sLost, 1, QString(), true, false, QString(), false, sLost},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.sLink.toStdString());
        // "Doc/" is the starting target. A link that can't be resolved leaves it alone, so an
        // empty sTarget in the table is compared with "Doc/".
        QDlgEditHyperlink d(nullptr, c.sLink, m_pA.get(), item("Doc/"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit hyperlink"));
        EXPECT_EQ(d.linkKind(), c.nKind);
        if (!c.sLine.isEmpty()) {
            EXPECT_EQ(d.urlField()->text(), c.sLine) << d.urlField()->text().toStdString();
        }
        EXPECT_EQ(d.urlField()->isReadOnly(), c.bReadOnly);
        EXPECT_EQ(varsEnabled(d), c.bVars);
        EXPECT_EQ(d.isTargetResolved(), c.bResolved);
        EXPECT_EQ(d.targetItemPath(), c.sTarget.isEmpty() ? item("Doc/") : c.sTarget);
        // The field of these kinds shows a description, so the tooltip is where the user can read
        // the real link, unescaped.
        if (c.nKind <= 3 && !c.sLink.isEmpty()) // NOLINT
            EXPECT_EQ(d.urlField()->toolTip(), _CUrl::unescape(c.sLink));
        // Comes last because OK may rebuild the link, and the checks above are about the state the
        // constructor left.
        EXPECT_EQ(pressOk(d), c.sOnOk);
    }
    // The link into the other database records that database.
    QDlgEditHyperlink d(nullptr, sOtherByPath, m_pA.get(), item("Doc/"));
    // Databases are compared by identity, as the same file can be written as different path
    // strings.
    EXPECT_TRUE(_CDbItems::identityOf(d.targetDbPath()) == _CDbItems::identityOf(m_pB->dbFilePath()));
    // The map is asked with the dialog's own spelling of the path, which need not match
    // dbFilePath() letter by letter.
    EXPECT_EQ(d.lastItemPerDb().value(d.targetDbPath()), item("Minutes/"));
}

TEST_F(QDlgEditHyperlinkTest, PickingAnInfoItemSwapsTheOutlineAttributesOnlyMeanwhile)
{
    // The order of the databases gives the rows of the picker's switcher: 0 is a, 1 is b.
    dialogs_test::TestMainWnd xMain({m_pA.get(), m_pB.get()}, 0);
    // The three settings start opposite to the values the picker is to see, so both the swap and
    // the restoring leave a trace.
    g_xOpt.m_xNavOutline.m_bAlternatingColors = true;
    g_xOpt.m_xNavOutline.m_sBackgroundImgFn = QStringLiteral("bg.png");
    g_xOpt.m_bNavOutlineTooltipDetailed = false;
    _CUi::_CScope xUi;
    // Builds an answer that runs inside the open picker. The lambda captures by value because it
    // is called during the later click, when pick() has long returned.
    auto pick = [](int iDb, const QString& sPath) {
        return _CUi::_CAnswer::interact([iDb, sPath](QDialog* pDlg) {
            auto& d = *static_cast<QDlgBrowseOutline*>(pDlg);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Hyperlink to info item ..."));
            EXPECT_FALSE(g_xOpt.m_xNavOutline.m_bAlternatingColors);
            EXPECT_TRUE(g_xOpt.m_xNavOutline.m_sBackgroundImgFn.isEmpty());
            EXPECT_TRUE(g_xOpt.m_bNavOutlineTooltipDetailed);
            // isVisibleTo() asks whether the button would show if the dialog did, so the result
            // doesn't depend on the dialog being on screen.
            EXPECT_FALSE(d.findChild<QPushButton*>(QStringLiteral("NewChild"))->isVisibleTo(&d));
            // The switcher goes first, since curOutline() belongs to the database of the current
            // row and the path exists only in b.
            d.switcher()->setCurrentRow(iDb);
            QDbOutlineView* p = d.curOutline();
            p->setCurItem(p->itemOf(sPath, true), true);
            d.accept();
        });
    };
    QDlgEditHyperlink d(nullptr, QStringLiteral("http://old/"), m_pA.get(), item("Doc/"));
    _CUi::push(pick(1, item("Minutes/")));
    d.findChild<QPushButton*>(QStringLiteral("InfoItem"))->click();
    // click() has returned, so the picker is closed and the user's own attributes must be back.
    EXPECT_TRUE(g_xOpt.m_xNavOutline.m_bAlternatingColors);
    EXPECT_EQ(g_xOpt.m_xNavOutline.m_sBackgroundImgFn, QStringLiteral("bg.png"));
    EXPECT_FALSE(g_xOpt.m_bNavOutlineTooltipDetailed);
    EXPECT_EQ(d.linkKind(), 1);
    // The "@ b.kvx" part appears because the target lies outside the editor's database. The own
    // item further down is shown without it.
    EXPECT_EQ(d.urlField()->text(), QStringLiteral("Info item: Minutes @ b.kvx"));
    EXPECT_TRUE(d.urlField()->isReadOnly());
    EXPECT_EQ(pressOk(d), m_pA->makeHyperlinkOfQsfEntry(m_pB->dbFilePath(), item("Minutes/"), QString(),
                                                        QStringLiteral("Minutes"), false));
    _CDbItem::_CKvxHyperlinkInfo x;
    // The link is also read back, which proves that it leads to database b whatever form the path
    // takes in it.
    ASSERT_TRUE(m_pA->parseKvxHyperlink(d.url(), x));
    EXPECT_EQ(_CDbItems::identityOf(x.dbPathSmart(m_pA.get())), _CDbItems::identityOf(m_pB->dbFilePath()));

    // The picker opens at the last target; a pick in the own database names no database.
    _CUi::push(_CUi::_CAnswer::interact([](QDialog* pDlg) {
        auto& d = *static_cast<QDlgBrowseOutline*>(pDlg);
        // The first pick is remembered for the next time: the picker opens in b at "Minutes/" and
        // not at the item being edited.
        EXPECT_EQ(d.switcher()->currentRow(), 1);
        EXPECT_EQ(d.curOutline()->curPath(), item("Minutes/"));
        d.switcher()->setCurrentRow(0);
        d.curOutline()->setCurItem(d.curOutline()->itemOf(item("Own/"), true), true);
        d.accept();
    }));
    d.findChild<QPushButton*>(QStringLiteral("InfoItem"))->click();
    EXPECT_EQ(d.urlField()->text(), QStringLiteral("Info item: Own"));
    const QString sUrl = pressOk(d);
    ASSERT_TRUE(m_pA->parseKvxHyperlink(sUrl, x));
    // A link within the own database leaves the database out, so it still works after the file has
    // been moved or renamed.
    EXPECT_TRUE(x.dbPath(m_pA.get()).isEmpty()) << sUrl.toStdString();
    EXPECT_EQ(x.qsfPath(m_pA.get()), item("Own/"));

    // Cancelling the picker changes nothing.
    _CUi::push(_CUi::_CAnswer::cancel());
    d.findChild<QPushButton*>(QStringLiteral("InfoItem"))->click();
    EXPECT_EQ(d.urlField()->text(), QStringLiteral("Info item: Own"));
    EXPECT_EQ(_CUi::unanswered(), 0);
}

TEST_F(QDlgEditHyperlinkTest, AttachmentBookmarkHandMadeAndFileLinks)
{
    // The attachment picker contains an outline as well as an attachment list, so the settings of
    // both are swapped while it runs.
    g_xOpt.m_xRelationAttachment.m_bAlternatingColors = true;
    g_xOpt.m_xNavOutline.m_bAlternatingColors = true;
    _CUi::_CScope xUi;
    QDlgEditHyperlink d(nullptr, QString(), m_pA.get(), item("Doc/"));

    _CUi::push(_CUi::_CAnswer::interact([](QDialog* pDlg) {
        // This d is the picker and hides the editor of the same name outside. The cast is
        // unchecked and relies on the Attachment button opening exactly this dialog.
        auto& d = *static_cast<QDlgSelectAttachments*>(pDlg);
        EXPECT_FALSE(g_xOpt.m_xRelationAttachment.m_bAlternatingColors);
        EXPECT_FALSE(g_xOpt.m_xNavOutline.m_bAlternatingColors);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Hyperlink to ..."));
        EXPECT_EQ(d.outline()->curPath(), item("Doc/")); // where the editor's item is
        // A link has one target, so the list, which is also used elsewhere, is limited to a single
        // selection here.
        EXPECT_EQ(d.attachmentList()->selectionMode(), QAbstractItemView::SingleSelection);
        d.attachmentList()->setCurrentItem(d.attachmentList()->itemOf(QStringLiteral("f.txt")));
        d.accept();
    }));
    d.findChild<QPushButton*>(QStringLiteral("Attachment"))->click();
    EXPECT_TRUE(g_xOpt.m_xRelationAttachment.m_bAlternatingColors);
    EXPECT_TRUE(g_xOpt.m_xNavOutline.m_bAlternatingColors);
    EXPECT_EQ(d.linkKind(), 2);
    EXPECT_EQ(d.urlField()->text(), QStringLiteral("Attachment: f.txt @ Doc"));
    // The attachment's path is the item's path and the file name joined: "Doc/" and "f.txt".
    EXPECT_EQ(d.targetAttachmentPath(), item("Doc/f.txt"));
    EXPECT_EQ(pressOk(d), m_pA->makeHyperlinkOfQsfEntry(QString(), item("Doc/"), QStringLiteral("f.txt"),
                                                        QString(), false));

    // A bookmark: its name percent-encoded, so it comes back whole and adds no keys.
    _CUi::push(_CUi::_CAnswer::interact([](QDialog* pDlg) {
        auto& d = *static_cast<QDlgBrowseBookmark*>(pDlg);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Hyperlink to bookmark"));
        // A failing ASSERT inside the lambda leaves the lambda and not the test, so the dialog
        // would then go without its accept().
        ASSERT_EQ(d.list()->topLevelItemCount(), 1);
        d.list()->setCurrentItem(d.list()->topLevelItem(0));
        d.accept();
    }));
    d.findChild<QPushButton*>(QStringLiteral("Bookmark"))->click();
    EXPECT_EQ(d.linkKind(), 3);
    EXPECT_EQ(d.urlField()->text(), QStringLiteral("Bookmark: A&B #1"));
    const QString sBkmk = pressOk(d);
    // '&' becomes %26, the blank %20 and '#' %23. A bare '&' would end the name at "A" and start
    // another key.
    EXPECT_EQ(sBkmk, QStringLiteral("kvx://entry?bmid=%1&bmname=A%26B%20%231").arg(m_nBookmark));
    _CDbItem::_CKvxHyperlinkInfo x;
    ASSERT_TRUE(m_pA->parseKvxHyperlink(sBkmk, x));
    EXPECT_EQ(x.m_sBkmkName, QStringLiteral("A&B #1"));
    EXPECT_EQ(x.m_nBkmkId, m_nBookmark);
    // The other fields stay empty, so no part of the name was read as a key of its own.
    EXPECT_TRUE(x.m_sFileName.isEmpty() && x.m_sQsfPath.isEmpty() && x.m_sDbFile.isEmpty());
    // Picking nothing leaves the bookmark link.
    _CUi::push(_CUi::_CAnswer::accept());
    d.findChild<QPushButton*>(QStringLiteral("Bookmark"))->click();
    EXPECT_EQ(d.url(), sBkmk);

    // A hand-made URL.
    _CUi::push(_CUi::_CAnswer::accept({{QStringLiteral("Address"), QStringLiteral("example.org")}}));
    d.findChild<QPushButton*>(QStringLiteral("Edit"))->click();
    EXPECT_EQ(d.linkKind(), 5);
    EXPECT_EQ(d.urlField()->text(), QStringLiteral("http://example.org"));
    EXPECT_FALSE(d.urlField()->isReadOnly());
    EXPECT_EQ(pressOk(d), QStringLiteral("http://example.org"));

    // A local file, as a file link through the relative-path variables.
    const QString sLocal = file("docs/r.txt");
    _CUi::push(_CUi::_CAnswer::files({sLocal}));
    d.findChild<QPushButton*>(QStringLiteral("LocalFile"))->click();
    // Guards the next line, as last() on an empty list is not allowed.
    ASSERT_FALSE(_CUi::shown().isEmpty());
    EXPECT_EQ(_CUi::shown().last().sTitle, QStringLiteral("Hyperlink to local file"));
    EXPECT_EQ(d.linkKind(), 4);
    EXPECT_TRUE(varsEnabled(d));
    // The expected text comes from the database's own function, because the result depends on the
    // temporary folder and on the variables that fit it.
    EXPECT_EQ(d.urlField()->text(), m_pA->makeFileLinkWithRelativePath(sLocal));
    EXPECT_TRUE(d.urlField()->text().startsWith(QStringLiteral("file://")));
    EXPECT_EQ(pressOk(d), m_pA->makeFileLinkWithRelativePath(sLocal));
    EXPECT_EQ(_CUi::unanswered(), 0);
}

TEST_F(QDlgEditHyperlinkTest, TypingDecidesOk)
{
    QDlgEditHyperlink d(nullptr, QStringLiteral("http://a.b/c"), m_pA.get(), item("Doc/"));
    QLineEdit* pField = d.urlField();
    EXPECT_TRUE(ok(d)->isEnabled());
    pField->setFocus();
    // Puts the cursor at the end without selecting, so Backspace removes just the "c". With the
    // text selected it would empty the field.
    pField->end(false);
    QTest::keyClick(pField, Qt::Key_Backspace);
    EXPECT_EQ(d.url(), QStringLiteral("http://a.b/"));
    EXPECT_TRUE(ok(d)->isEnabled());
    // Typing the "c" again restores the original link, and with nothing to change OK goes off. The
    // constructor doesn't apply this rule: the same text had OK enabled at the start.
    QTest::keyClicks(pField, QStringLiteral("c"));
    EXPECT_FALSE(ok(d)->isEnabled()); // equal to the link it opened with
    pField->selectAll();
    QTest::keyClick(pField, Qt::Key_Delete);
    EXPECT_TRUE(d.url().isEmpty());
    // An emptied field is a valid answer, and OK then returns an empty URL.
    EXPECT_EQ(pressOk(d), QString());

    // A label link: OK is on at the start, and off once anything sets the field again.
    const QString sLabel = m_pA->makeHyperlinkOfLabelItem(QString(), QStringLiteral("L1"), true);
    QDlgEditHyperlink dLabel(nullptr, sLabel, m_pA.get(), item("Doc/"));
    EXPECT_TRUE(ok(dLabel)->isEnabled());
    // The link is the same and just the description differs, so the comparison uses the link and
    // finds no change.
    dLabel.showUrlDispInfo(sLabel, QStringLiteral("other"), 0);
    EXPECT_FALSE(ok(dLabel)->isEnabled());
}

TEST_F(QDlgEditHyperlinkTest, VariablesListAndTheDefinitionPlugin)
{
    ASSERT_TRUE(
        m_pA->setRelaPathVar(QStringLiteral("PROJ"), QStringLiteral("/srv/proj"), QStringLiteral("r")));
    // The list has three built-in variables, TEMP, HOME and DB, followed by those of the database.
    // With PROJ that makes four lines, each holding a name, a tab and a value.
    QDlgEditHyperlink d(nullptr, QString(), m_pA.get(), item("Doc/"));
    QStringList vLines = d.variablesList()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(vLines.size(), 4);
    // For TEMP and DB the names alone are checked, as their values depend on the machine and the
    // temporary folder.
    EXPECT_TRUE(vLines.at(0).startsWith(QStringLiteral("${TEMP}\t")));
    // Paths are listed with forward slashes, so a HOME with backslashes, as on Windows, is
    // converted before comparing.
    EXPECT_EQ(vLines.at(1), QStringLiteral("${HOME}\t") +
                                qEnvironmentVariable("HOME").replace(QLatin1Char('\\'), QLatin1Char('/')));
    EXPECT_TRUE(vLines.at(2).startsWith(QStringLiteral("${DB}\t")));
    EXPECT_EQ(vLines.at(3), QStringLiteral("${PROJ}\t/srv/proj"));
    EXPECT_TRUE(d.variablesList()->isReadOnly());

    // Without a main window nothing runs.
    d.findChild<QPushButton*>(QStringLiteral("NewVariable"))->click();
    EXPECT_EQ(d.variablesList()->toPlainText().split(QLatin1Char('\n')).size(), 4);

    // Created after the dialog, so the dialog has to look for the main window when the button is
    // clicked and can't have kept one from its constructor.
    PluginMainWnd xMain({m_pA.get()}, 0);
    xMain.m_bRuns = false; // as a missing plug-in reports
    d.findChild<QPushButton*>(QStringLiteral("NewVariable"))->click();
    EXPECT_EQ(xMain.m_vRuns, QStringList{QStringLiteral("p.DefineRelativePath")});
    EXPECT_TRUE(xMain.m_bArgUndefined);
    EXPECT_FALSE(xMain.m_bQuiet);
    // NEWVAR is already in the database by now, because the recorded plug-in defines it even when
    // it returns false. Four lines therefore prove that the list is refilled only after a reported
    // success.
    EXPECT_EQ(d.variablesList()->toPlainText().split(QLatin1Char('\n')).size(), 4);
    xMain.m_bRuns = true;
    d.findChild<QPushButton*>(QStringLiteral("NewVariable"))->click();
    vLines = d.variablesList()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(vLines.size(), 5);
    // mid(3) skips the three built-in lines. The search leaves open whether NEWVAR comes before or
    // after PROJ.
    EXPECT_TRUE(vLines.mid(3).contains(QStringLiteral("${NEWVAR}\t/srv/new")));
}

} // namespace
