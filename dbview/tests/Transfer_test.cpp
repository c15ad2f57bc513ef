// Moving content in and out of a view: printing to a PDF file and through the preview,
// copying branches from and to another database file, and captured clipboard data.
#include "dbview/tests/DbViewTestEnv.h"

#include "editors/QPlainTextEditEx.h"
#include "htmledit/QHtmlEditQwk.h"
#include "model/DbItems.h"
#include "panes/QDbOutlineView.h"
#include "settings/AppSettings.h"
#include "widgets/QMsgBox.h"
#include "widgets/UiResponder.h"
#include "testsupport/LogCapture.h"
#include "testsupport/Python.h"

#include <QFileInfo>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QTest>
#include <QWebFrame>

using namespace dbview_test;

namespace {
using _CAnswer = _CUiResponder::_CAnswer;
}

// Moves content across a view's boundary in both directions: out by print() and exportKvxFile(),
// in by importKvxFile() and captureMimeData(), and then checks the stored data or the current
// item. The tests prepare their database content first, then call makeView(), and most select an
// item before the call under test. BranchTest adds a second database file, which makeSource() has
// to write before an import can read it. Dialogs are answered from a queue filled in advance, and
// shown() keeps growing through a test, so later checks use higher indexes.
TEST_F(ViewTest, PrintingToAPdfFileAndThroughThePreview)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("Printed words here"));
    makeView();
    QPrinter xNone(QPrinter::HighResolution);
    EXPECT_FALSE(m_pView->print(&xNone)); // no document yet
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    tarnel_test::TempDir xOut;
    _CUiResponder::_CScope xScope;
    {
        // The inner block destroys the printer before pdftotext opens the file, so nothing of the
        // PDF is still held back by it.
        QPrinter xPrinter(QPrinter::HighResolution);
        xPrinter.setOutputFormat(QPrinter::PdfFormat);
        xPrinter.setOutputFileName(qs(xOut.file("out.pdf")));
        EXPECT_TRUE(m_pView->print(&xPrinter));
    }
    // With an output file set, printing runs straight through and asks nothing.
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
    QProcess xText;
    // The dash sends the extracted text to standard output. Finding the words there shows that the
    // page was printed as text and not as a bare image.
    xText.start(QStringLiteral("pdftotext"), {qs(xOut.file("out.pdf")), QStringLiteral("-")});
    // This also returns false when the program could not be started, so a machine without
    // pdftotext fails here and not at the text check.
    ASSERT_TRUE(xText.waitForFinished(30000));
    EXPECT_TRUE(xText.readAllStandardOutput().contains("Printed words here"));

    // Without an output file: the preview, titled by the item's title, else "....".
    QPrinter xPrinter(QPrinter::HighResolution);
    // Queued ahead of the call, because print() shows the preview itself and returns only after it
    // is answered. Cancelling the preview still counts as success.
    _CUiResponder::push(_CAnswer::cancel());
    EXPECT_TRUE(m_pView->print(&xPrinter));
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown().at(0).sTitle, QStringLiteral("Print preview: A"));
    // Clears the title to reach the fallback caption. The item's folder path needs the closing
    // slash, which item() leaves off.
    ASSERT_TRUE(m_pDb->setHint(item("A") + QLatin1Char('/'), QString()));
    _CUiResponder::push(_CAnswer::cancel());
    EXPECT_TRUE(m_pView->print(&xPrinter));
    EXPECT_EQ(_CUiResponder::shown().at(1).sTitle, QStringLiteral("Print preview: ...."));
}

// Adds a source file to the view fixture, with helpers to build it and to find copied items by
// title.
class BranchTest : public ViewTest
{
protected:
    // A source database "src.kvx" with item S (icon 7, a note, an attachment, a label
    // and a calendar date) and its children S1, S2; closed again.
    void makeSource(const QString& sPasswd = QString())
    {
        // A local object, so the source is closed on return and the view can open it by itself.
        // The function returns void because the ASSERT macros require that; a failed one leaves
        // this function, not the calling test.
        _CDbItem xSrc;
        int nErr = 0;
        ASSERT_TRUE(xSrc.create(srcPath(), 0, QString(), true, nErr));
        const QString sS = root() + QStringLiteral("S/");
        ASSERT_TRUE(xSrc.getFolder(sS, true));
        ASSERT_TRUE(xSrc.setHint(sS, QStringLiteral("Src")));
        // Slot 0 holds the icon. The import test reads it back with -1 as the default, so a value
        // that was not copied cannot pass for 7.
        ASSERT_TRUE(xSrc.setAppDataAt(sS, 0, 7));
        // The length is passed explicitly and leaves out the terminating zero: 4 bytes for "note",
        // 5 for "bytes" below.
        ASSERT_GE(xSrc.importFileFromMem(sS + QStringLiteral("_~_~_notes.txt"), "note", 4, false), 0);
        ASSERT_GE(xSrc.importFileFromMem(sS + QStringLiteral("att.bin"), "bytes", 5, false), 0);
        for (const char* psz : {"S1", "S2"}) {
            ASSERT_TRUE(xSrc.getFolder(sS + QLatin1String(psz) + QLatin1Char('/'), true));
            ASSERT_TRUE(xSrc.setHint(sS + QLatin1String(psz) + QLatin1Char('/'), QLatin1String(psz)));
        }
        EXPECT_EQ(xSrc.createLabel(QStringLiteral("/"), QStringLiteral("Work"), -1), QStringLiteral("Work"));
        ASSERT_TRUE(xSrc.labelInfoItem(QStringLiteral("Work"), sS));
        if (!sPasswd.isEmpty()) {
            ASSERT_TRUE(xSrc.setDbPasswd(sPasswd));
        }
        ASSERT_TRUE(xSrc.commitChanges(nErr));
        // Despite the member's name this is the time of att.bin, the file whose copy the import
        // test compares.
        m_nNoteTime = xSrc.getModifyTime(sS + QStringLiteral("att.bin"));
    }
    QString srcPath() const { return qs(m_xDir.file("src.kvx")); }
    // Copies get folder names of their own, so the tests look them up by title. sFolder must end
    // in a slash, as the name is appended to it; the result ends in one too and can be passed in
    // again. The first match wins, and no match gives an empty string.
    QString findTitled(const QString& sFolder, const QString& sTitle)
    {
        std::vector<_CQsfEntryEx> v;
        m_pDb->listFolders(sFolder, v, false);
        for (const _CQsfEntryEx& x : v)
            if (x.sHint == sTitle)
                return sFolder + x.sName + QLatin1Char('/');
        return QString();
    }
    qint64 m_nNoteTime = 0;
};

// The two flags of importKvxFile() show in the calls: the first takes the children without the
// item itself, the second puts the copy under the current item instead of at the root. So false,
// false gives "Src" at the root, and true, true gives S1 and S2 directly under B.
TEST_F(BranchTest, ImportBringsItemsAndFilesButNoTableEntries)
{
    makeSource();
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    ASSERT_TRUE(m_pView->importKvxFile(srcPath(), root() + QStringLiteral("S/"), false, false));
    const QString sCopy = findTitled(root(), QStringLiteral("Src"));
    ASSERT_FALSE(sCopy.isEmpty());
    EXPECT_EQ(m_pDb->getAppDataAt(sCopy, 0, -1), 7);
    EXPECT_EQ(stored(*m_pDb, sCopy + QStringLiteral("att.bin")), QByteArray("bytes"));
    // The copy keeps the source's modification time and is not stamped with the time of the
    // import.
    EXPECT_EQ(m_pDb->getModifyTime(sCopy + QStringLiteral("att.bin")), m_nNoteTime);
    EXPECT_FALSE(findTitled(sCopy, QStringLiteral("S2")).isEmpty());
    // S carries the label "Work" in the source, but the label does not travel with the item.
    EXPECT_FALSE(m_pDb->hasLabelAttr(sCopy));
    // An index of -1 means that the import left no entry for the source in the list of open
    // databases.
    EXPECT_EQ(g_vDbItems.indexOf(srcPath()), -1);
    // The last top-level folder is current: the copy, or a folder listed after it.
    EXPECT_FALSE(m_pView->curInfoItem().isEmpty());

    // Only the children, under the current item: the last child becomes current.
    ASSERT_TRUE(m_pView->setCurInfoItem(item("B"), QString(), false));
    ASSERT_TRUE(m_pView->importKvxFile(srcPath(), root() + QStringLiteral("S/"), true, true));
    EXPECT_FALSE(findTitled(item("B") + QLatin1Char('/'), QStringLiteral("S1")).isEmpty());
    EXPECT_TRUE(findTitled(item("B") + QLatin1Char('/'), QStringLiteral("Src")).isEmpty());
    EXPECT_TRUE(m_pView->curInfoItem().startsWith(item("B") + QLatin1Char('/')));
    // The prefix check above would also accept B itself, so this line makes sure that the
    // selection moved on to a child.
    EXPECT_NE(m_pView->curInfoItem(), item("B") + QLatin1Char('/'));

    // A source open in the program is refused.
    int nErr = 0;
    // Opened through the global list, since that is where an open database is registered; a
    // separate _CDbItem would not set up this case.
    _CDbItem* pOpen = g_vDbItems.open(srcPath(), true, 0, QString(), nErr);
    ASSERT_NE(pOpen, nullptr);
    EXPECT_FALSE(m_pView->importKvxFile(srcPath(), root() + QStringLiteral("S/"), false, false));
    g_vDbItems.remove(pOpen);
}

TEST_F(BranchTest, OpenFailuresExplainThemselves)
{
    makeSource(QStringLiteral("pw"));
    makeView();
    _CUiResponder::_CScope xScope;
    // A wrong (missing) password, then a cancelled prompt.
    _CUiResponder::push(_CAnswer::cancel());
    // Answers are used in the order they were pushed: the cancel goes to the password prompt, this
    // OK to the error box that follows.
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnOK));
    EXPECT_FALSE(m_pView->importKvxFile(srcPath(), root() + QStringLiteral("S/"), false, false));
    ASSERT_EQ(_CUiResponder::shown().size(), 2);
    EXPECT_EQ(_CUiResponder::shown().at(0).sClass, QStringLiteral("QDlgGetPasswd"));
    EXPECT_EQ(_CUiResponder::shown().at(1).sKind, QStringLiteral("Critical"));
    EXPECT_TRUE(_CUiResponder::shown().at(1).text().contains(QStringLiteral("Incorrect database password.")));
    EXPECT_TRUE(_CUiResponder::shown().at(1).text().contains(srcPath()));
    EXPECT_TRUE(_CUiResponder::shown().at(1).text().contains(QStringLiteral("list out all your passwords")));

    // A file held by another process.
    const QString sOther = qs(m_xDir.file("held.kvx"));
    {
        // Creates a valid database and closes it again, so that the refusal below comes from the
        // lock and not from the file's content.
        _CDbItem xHeld;
        int nErr = 0;
        ASSERT_TRUE(xHeld.create(sOther, 0, QString(), true, nErr));
        ASSERT_TRUE(xHeld.commitChanges(nErr));
    }
    QProcess xHolder;
    // The lock has to come from a second process, because fcntl record locks do not conflict
    // within the process that owns them.
    xHolder.start(QString::fromLatin1(tarnel_test::python3Program()),
                  {QStringLiteral("-c"),
                   QStringLiteral("import fcntl,sys,time\nf=open(sys.argv[1],'r+b')\n"
                                  "fcntl.lockf(f,fcntl.LOCK_EX)\nprint('held',flush=True)\n"
                                  "time.sleep(60)\n"),
                   sOther});
    // The script prints only after it has the lock, so waiting for its output keeps the export
    // from running too early.
    ASSERT_TRUE(xHolder.waitForReadyRead(10000));
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnOK));
    EXPECT_FALSE(m_pView->exportKvxFile(sOther, root()));
    ASSERT_EQ(_CUiResponder::shown().size(), 3);
    EXPECT_TRUE(
        _CUiResponder::shown().at(2).text().contains(QStringLiteral("being used by another process")));
    EXPECT_TRUE(_CUiResponder::shown().at(2).text().contains(QStringLiteral("Alt+Tab or Command+Tab")));
    // Ends the 60 second sleep at once and releases the lock with the process.
    xHolder.kill();
    xHolder.waitForFinished();
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

TEST_F(BranchTest, ExportCopiesTheSelectionAndCommitsIt)
{
    const QString sDst = qs(m_xDir.file("dst.kvx"));
    {
        // The target must exist beforehand, so an empty database is created, committed and closed
        // here.
        _CDbItem xDst;
        int nErr = 0;
        ASSERT_TRUE(xDst.create(sDst, 0, QString(), true, nErr));
        ASSERT_TRUE(xDst.commitChanges(nErr));
    }
    writeNote(item("B"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("bee"));
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("B"), QString(), false));
    ASSERT_TRUE(m_pView->exportKvxFile(sDst, root()));
    EXPECT_EQ(g_vDbItems.indexOf(sDst), -1);
    // Reads the target back through a fresh object, so content that the export had not committed
    // would be absent.
    _CDbItem xDst;
    int nErr = 0;
    ASSERT_TRUE(xDst.open(sDst, true, 0, QString(), nErr)) << nErr;
    std::vector<_CQsfEntryEx> v;
    xDst.listFolders(root(), v, false);
    // Exactly one folder: the selected B was copied and its sibling A was not.
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v.at(0).sHint, QStringLiteral("B"));
    EXPECT_EQ(
        xDst.loadText(root() + v.at(0).sName + QStringLiteral("/_~_~_notes.txt"), QStringLiteral("auto")),
        QStringLiteral("bee"));
}

TEST_F(ViewTest, CapturedDataBecomesANewItemOrGoesToTheCaret)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("text"));
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    // A read-only document receives nothing.
    m_pView->plainEdit()->setReadonly(true);
    {
        QMimeData xData;
        xData.setText(QStringLiteral(" more"));
        // With the third argument false the data is meant for the caret in the open document; with
        // true, as below, it makes a new item titled by the last argument.
        m_pView->captureMimeData(&xData, QStringLiteral("txt"), false, QString());
    }
    EXPECT_EQ(m_pView->plainEdit()->toPlainText(), QStringLiteral("text"));

    // A new item after the current one; the data object is gone before the insertion.
    {
        auto* pData = new QMimeData;
        pData->setHtml(QStringLiteral("<p id='cap'>captured words</p>"));
        m_pView->captureMimeData(pData, QStringLiteral("html"), true, QStringLiteral("Clip"));
        delete pData;
    }
    const QString sNew = m_pView->curInfoItem();
    ASSERT_NE(sNew, item("A") + QLatin1Char('/'));
    EXPECT_EQ(m_pDb->getHint(sNew), QStringLiteral("Clip"));
    QTreeWidgetItem* pNew = m_pView->outlineView()->itemOf(sNew, false);
    QTreeWidgetItem* pA = m_pView->outlineView()->itemOf(item("A") + QLatin1Char('/'), false);
    // Both tree items must exist before their positions are compared, or two failed lookups could
    // be mistaken for a result.
    ASSERT_TRUE(pNew && pA);
    EXPECT_EQ(m_pView->outlineView()->indexOfTopLevelItem(pNew),
              m_pView->outlineView()->indexOfTopLevelItem(pA) + 1);
    // Captured HTML makes an HTML note, whereas A, the item it follows, has a plain text one.
    EXPECT_EQ(m_pView->curDocFile(), sNew + QStringLiteral("_~_~_notes.html"));
    QHtmlEditQwk* pHtml = m_pView->htmlEdit();
    // The page fills asynchronously, so the text is polled while events keep running, for up to 30
    // seconds. The script allows for a page that has no body yet.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return pHtml->page()
                ->mainFrame()
                ->evaluateJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"))
                .toString()
                .contains(QStringLiteral("captured words"));
        },
        30000));
}

// An import that finds no free name for an item stops there and says so: false, the reason
// and the items copied logged, what was copied kept. (The name space is shrunk: one name
// per folder, so the source's second child finds none.)
TEST_F(BranchTest, ImportIntoAFullFolderFailsAndKeepsWhatWasCopied)
{
    makeSource();
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("B"), QString(), false));
    const _CDbItem::_CChildNameSpace xSpace(1);
    tarnel_test::LogCapture xLog;
    EXPECT_FALSE(m_pView->importKvxFile(srcPath(), root() + QStringLiteral("S/"), false, true));
    const QString sCopy = findTitled(item("B") + QLatin1Char('/'), QStringLiteral("Src"));
    ASSERT_FALSE(sCopy.isEmpty());
    EXPECT_FALSE(findTitled(sCopy, QStringLiteral("S1")).isEmpty());
    EXPECT_TRUE(findTitled(sCopy, QStringLiteral("S2")).isEmpty());
    const QStringList vFailed =
        xLog.starting(QStringLiteral("C importKvxFile: No new item can be made here"));
    ASSERT_EQ(vFailed.size(), 1) << qPrintable(xLog.lines().join(QLatin1Char('\n')));
    // One name per folder lets "Src" into B and S1 into "Src"; S2 then finds the single name
    // taken. That makes two items copied before the stop.
    EXPECT_TRUE(vFailed.at(0).contains(QStringLiteral("nItemsCopied=2"))) << qPrintable(vFailed.at(0));
    // The failed import must close the source as well, or the next attempt would be refused as
    // already open.
    EXPECT_EQ(g_vDbItems.indexOf(srcPath()), -1);
}
