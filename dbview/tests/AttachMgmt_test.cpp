// Managing attachments: drops of files, shortcuts, attachments and embedded images, the
// export, new files from templates, and the editors following trashing and renames.
#include "dbview/tests/DbViewTestEnv.h"

#include "core/Clock.h"
#include "core/LocalFile.h"
#include "editors/QPlainTextEditEx.h"
#include "htmledit/QHtmlEditQwk.h"
#include "model/DragStamp.h"
#include "model/IndexDb.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbRelationList.h"
#include "settings/AppSettings.h"
#include "widgets/QMsgBox.h"
#include "widgets/TempValueChange.h"
#include "widgets/UiResponder.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QUrl>
#include <QWebFrame>

using namespace dbview_test;

namespace {
// Returns void because the ASSERT macros need it. A failed ASSERT leaves only this helper and
// marks the test as failed; the calling test runs on.
void writeFile(const QString& sPath, const QByteArray& x)
{
    QFile f(sPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(x), x.size());
}

// A missing or unreadable file gives an empty array, just like an empty file, so compare the
// result with content that is not empty.
QByteArray readFile(const QString& sPath)
{
    QFile f(sPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files whose words the database's index holds for the word.
QStringList indexedFilesOf(_CDbItem& xDb, const QString& sWord)
{
    QStringList v;
    _CIndexDb::_COccurs m;
    (void)xDb.m_xIndexDb.query(sWord, m);
    // The index keeps its own form of a path under a number. It is turned back into a database
    // path here, so that callers can compare with item() paths directly.
    for (const auto& x : m)
        v << xDb._restoreQsfPathFromIndex(xDb.m_xIndexDb.pathOf(x.first), false);
    return v;
}

// The names as the user sees them: the first column of each attachment row, in list order.
QStringList attachmentRows(QDbRelationList* p)
{
    QStringList v;
    for (QTreeWidgetItem* pRow : p->listItemsByType(QDbRelationList::_Attachment))
        v << pRow->text(0);
    return v;
}
} // namespace

// Four drops on one view: a clash answered No, the same clash answered Yes, a drop on an item not
// shown, and a file that does not exist. Each relies on what the ones before it left in item A.
TEST_F(ViewTest, DroppedFilesAskAtEachClashAndRefreshOnlyTheShownItem)
{
    writeNote(item("A"), QStringLiteral("f.txt"), QStringLiteral("old"));
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A") + QLatin1Char('/'), QString(), false));
    tarnel_test::TempDir xLocal;
    const QString sF = qs(xLocal.file("f.txt"));
    const QString sG = qs(xLocal.file("g.txt"));
    writeFile(sF, "new");
    writeFile(sG, "gee");
    _CUiResponder::_CScope xUi;

    // No keeps the old attachment; the other file comes in.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
    // Only f.txt clashes, so one answer is enough for two files; g.txt must come in without a
    // question.
    m_pView->onDragDropAddAttachments(item("A") + QLatin1Char('/'), {sF, sG});
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_TRUE(
        _CUiResponder::shown().at(0).text().contains(QStringLiteral("already exists; Overwrite it?")));
    // Text stored by writeNote starts with the UTF-8 byte order mark, while dropped files are
    // stored byte for byte. The mark thus also shows that this is still the old note.
    EXPECT_EQ(stored(*m_pDb, item("A") + QStringLiteral("/f.txt")), QByteArray("\xEF\xBB\xBFold"));
    EXPECT_EQ(stored(*m_pDb, item("A") + QStringLiteral("/g.txt")), QByteArray("gee"));
    EXPECT_TRUE(attachmentRows(m_pView->relationList()).contains(QStringLiteral("g.txt")));
    // Yes replaces it; the old version goes to the recycle bin.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    m_pView->onDragDropAddAttachments(item("A") + QLatin1Char('/'), {sF});
    EXPECT_EQ(stored(*m_pDb, item("A") + QStringLiteral("/f.txt")), QByteArray("new"));
    QStringList vAll;
    ASSERT_TRUE(m_pDb->listEntriesRecursively(item("A") + QLatin1Char('/'), true, true, vAll));
    // The filter matches part of a name. Exactly one hit means that the Yes kept one old version
    // and the earlier No made none.
    EXPECT_EQ(vAll.filter(QStringLiteral("f.txt.~.")).size(), 1) << vAll.join(QLatin1Char(' ')).toStdString();

    // Onto another item: stored there, nothing shown refreshed.
    const QStringList vBefore = attachmentRows(m_pView->relationList());
    // Item B has no f.txt yet, so no question may come up and no answer is queued. The relation
    // list still shows item A, hence its rows must stay the same.
    m_pView->onDragDropAddAttachments(item("B") + QLatin1Char('/'), {sG, sF});
    EXPECT_TRUE(m_pDb->isFile(item("B") + QStringLiteral("/g.txt")));
    EXPECT_TRUE(m_pDb->isFile(item("B") + QStringLiteral("/f.txt")));
    EXPECT_EQ(attachmentRows(m_pView->relationList()), vBefore);

    // A file that cannot be read is named at the end.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    m_pView->onDragDropAddAttachments(item("C") + QLatin1Char('/'), {qs(xLocal.file("missing.txt"))});
    EXPECT_EQ(_CUiResponder::shown().back().sKind, QStringLiteral("Warning"));
    EXPECT_TRUE(_CUiResponder::shown().back().text().contains(
        QStringLiteral("Failed to add the following file(s).")));
    EXPECT_TRUE(_CUiResponder::shown().back().text().contains(QStringLiteral("missing.txt")));
    // An answer left over would mean that an expected box never appeared.
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// Two commands on the current item: importing files is handed to a plugin, while importing
// shortcuts is done by the view after a file chooser.
TEST_F(ViewTest, ImportCommandsRunThePluginOrAddShortcuts)
{
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A") + QLatin1Char('/'), QString(), false));
    m_pView->importFilesAsAttachments();
    ASSERT_EQ(m_pWnd->m_vPluginRuns.size(), 1);
    EXPECT_TRUE(m_pWnd->m_vPluginRuns.at(0).startsWith(QStringLiteral("p.ImportFilesAsAttachments ")));
    tarnel_test::TempDir xLocal;
    const QString sF = qs(xLocal.file("x.pdf"));
    writeFile(sF, "x");
    // Emptied first, so that finding the folder of the chosen file here later proves that the
    // command stored it.
    _CTempValueChange<QString> xUserFiles(&g_xOpt.m_sAppPathUserFiles, QString());
    _CUiResponder::_CScope xUi;
    _CUiResponder::push(_CUiResponder::_CAnswer::files({sF}));
    m_pView->importFilesAsShortcuts();
    EXPECT_TRUE(m_pDb->isShortcut(item("A") + QStringLiteral("/x.pdf")));
    EXPECT_TRUE(_CLocalFile::isEquivalent(g_xOpt.m_sAppPathUserFiles, qs(xLocal.path())));
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// The same result as the shortcut import above, but reached by a drop: the paths are given, so no
// file chooser has to be answered.
TEST_F(ViewTest, LinkDropsMakeShortcutsAndRememberTheFolder)
{
    makeView();
    tarnel_test::TempDir xLocal;
    const QString sF = qs(xLocal.file("doc.pdf"));
    writeFile(sF, "pdf");
    _CTempValueChange<QString> xUserFiles(&g_xOpt.m_sAppPathUserFiles, QString());
    m_pView->onDragDropAddShortcuts(item("A") + QLatin1Char('/'), {sF});
    EXPECT_TRUE(m_pDb->isShortcut(item("A") + QStringLiteral("/doc.pdf")));
    EXPECT_TRUE(_CLocalFile::isEquivalent(g_xOpt.m_sAppPathUserFiles, qs(xLocal.path())));
}

// Moves f.txt from A to B, where the name is taken. Nothing may be overwritten, and whoever refers
// to the old path must be able to follow: listeners through the signal, the outside copy through
// its record.
TEST_F(ViewTest, MovedAttachmentTakesAFreeNameAndItsOutsideRecordFollows)
{
    writeNote(item("A"), QStringLiteral("f.txt"), QStringLiteral("from A"));
    writeNote(item("B"), QStringLiteral("f.txt"), QStringLiteral("in B"));
    makeView();
    const QString sOld = item("A") + QStringLiteral("/f.txt");
    // Ties a file outside the database to the attachment. After the move, a lookup by that outside
    // file must give the new path.
    m_pDb->m_xExternOpens.add(sOld, qs(m_xDir.file("copy.txt")), true);
    QSignalSpy xMoved(m_pView, &QDbView::attachmentMoved);
    // The second path does not exist. It must be passed over without a signal, which is why
    // exactly one is expected below.
    m_pView->onDragDropMoveAttachments({sOld, item("A") + QStringLiteral("/none.txt")},
                                       item("B") + QLatin1Char('/'));
    ASSERT_EQ(xMoved.count(), 1);
    // The signal carries the database path, the old path and the new path, in this order.
    const QString sNew = xMoved.at(0).at(2).toString();
    EXPECT_EQ(xMoved.at(0).at(0).toString(), dbPath());
    EXPECT_EQ(xMoved.at(0).at(1).toString(), sOld);
    // The test does not fix which free name is taken, only that it differs from f.txt and lies
    // under B.
    EXPECT_NE(_CLocalFile::leafOf(sNew), QStringLiteral("f.txt"));
    EXPECT_TRUE(_CLocalFile::isParentOf(item("B"), sNew));
    EXPECT_EQ(stored(*m_pDb, sNew), QByteArray("\xEF\xBB\xBF") + "from A");
    EXPECT_EQ(stored(*m_pDb, item("B") + QStringLiteral("/f.txt")), QByteArray("\xEF\xBB\xBF") + "in B");
    EXPECT_FALSE(m_pDb->exists(sOld));
    EXPECT_EQ(m_pDb->m_xExternOpens.peerOf(qs(m_xDir.file("copy.txt"))), sNew);
}

// An attachment of item A dragged onto item B in the outline and moved there (the drop's
// "Move attachments"), then saved: a search finds its words with B, and no more with A.
TEST_F(ViewTest, AnAttachmentDroppedOnAnotherItemIsFoundThere)
{
    // The index is set up before the note is written, and indexDb then records the word under A.
    // The check before the drag proves that starting point; without it the final result could be
    // right by chance.
    ASSERT_TRUE(initIndexing());
    const _CTempValueChange<bool> xIndexing(&g_xOpt.m_bIndexAutoExecOnSave, true);
    const QString sOld = item("A") + QStringLiteral("/att.txt");
    const QString sNew = item("B") + QStringLiteral("/att.txt");
    writeNote(item("A"), QStringLiteral("att.txt"), QStringLiteral("attmovedw"));
    m_pDb->indexDb();
    makeView();
    ASSERT_EQ(indexedFilesOf(*m_pDb, QStringLiteral("attmovedw")), QStringList{sOld});

    QDbOutlineView* pOutline = m_pView->outlineView();
    QTreeWidgetItem* pB = pOutline->itemOf(item("B") + QLatin1Char('/'), true);
    ASSERT_NE(pB, nullptr);
    QMimeData xData;
    // Builds what a drag from the relation pane carries: the attachment path as UTF-8 in the
    // attachments format, plus the stamp made for this database.
    xData.setData(_CDragStamp::attachmentsFormat(), sOld.toUtf8());
    _CDragStamp::stamp(xData, *m_pDb);
    _CUiResponder::_CScope xUi;
    // Queued before the drop because the menu comes up while the drop event is being handled,
    // inside sendEvent.
    _CUiResponder::push(_CUiResponder::_CAnswer::pick(QStringLiteral("Move attachments")));
    QWidget* pPort = pOutline->viewport();
    // visualItemRect gives viewport coordinates, and the viewport is also where an item view
    // receives its drag events, so the point needs no conversion.
    const QPoint pt = pOutline->visualItemRect(pB).center();
    const Qt::DropActions nActions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent xEnter(pt, nActions, &xData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pPort, &xEnter);
    // A widget that refuses the enter event would get no drop in a real drag, so going on would
    // prove nothing.
    ASSERT_TRUE(xEnter.isAccepted());
    QDragMoveEvent xMove(pt, nActions, &xData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pPort, &xMove);
    QDropEvent xDrop(pt, nActions, &xData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pPort, &xDrop);
    // Checked before the index, so that a failed move is not mistaken for a stale index.
    ASSERT_TRUE(m_pDb->isFile(sNew));
    ASSERT_FALSE(m_pDb->exists(sOld));
    // With the indexing setting switched on above, this save is what has to bring the index up to
    // date.
    ASSERT_TRUE(m_pView->commitChanges());
    // Comparing the whole list checks both halves at once: the word is found under B, and the old
    // path under A is gone.
    EXPECT_EQ(indexedFilesOf(*m_pDb, QStringLiteral("attmovedw")), QStringList{sNew});
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// An attachment renamed in place in the relation pane (its name typed, then Return), then
// saved: a search finds its words under the new name only.
TEST_F(ViewTest, AnAttachmentRenamedInThePaneIsFoundUnderItsNewName)
{
    ASSERT_TRUE(initIndexing());
    const _CTempValueChange<bool> xIndexing(&g_xOpt.m_bIndexAutoExecOnSave, true);
    writeNote(item("A"), QStringLiteral("att.txt"), QStringLiteral("attrenamedw"));
    m_pDb->indexDb();
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A") + QLatin1Char('/'), QString(), false));
    QDbRelationList* pList = m_pView->relationList();
    QTreeWidgetItem* pRow = nullptr;
    // The row is looked for by its shown name, since an item may have other attachments in the
    // list.
    for (QTreeWidgetItem* p : pList->listItemsByType(QDbRelationList::_Attachment))
        if (p->text(0) == QLatin1String("att.txt"))
            pRow = p;
    ASSERT_NE(pRow, nullptr);
    ASSERT_TRUE(pList->goEditMode(pRow, 0));
    // An item view opens its cell editor as a child of the viewport, so the line edit can be found
    // there once edit mode is on.
    auto* pEdit = pList->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(pEdit, nullptr);
    pEdit->setText(QStringLiteral("att2.txt"));
    QTest::keyClick(pEdit, Qt::Key_Return);
    const QString sNew = item("A") + QStringLiteral("/att2.txt");
    // The rename need not be finished when the key press returns, so the test waits up to five
    // seconds for the new path.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pDb->isFile(sNew); }, 5000));
    ASSERT_TRUE(m_pView->commitChanges());
    EXPECT_EQ(indexedFilesOf(*m_pDb, QStringLiteral("attrenamedw")), QStringList{sNew});
}

// Moves a document while it is open with unsaved text. The text must be in the database before the
// file changes its place, or the move would take the old content along.
TEST_F(ViewTest, MovingTheEditedDocumentSavesItFirst)
{
    writeNote(item("A"), QStringLiteral("d.txt"), QStringLiteral("text"));
    makeView();
    const QString sOld = item("A") + QStringLiteral("/d.txt");
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A") + QLatin1Char('/'), QStringLiteral("d.txt"), false));
    ASSERT_EQ(m_pView->curDocFile(), sOld);
    m_pView->plainEdit()->setReadonly(false);
    m_pView->plainEdit()->moveCursor(QTextCursor::End);
    // At this point the added word exists only in the editor; the test itself never saves it.
    m_pView->plainEdit()->insertPlainText(QStringLiteral(" edited"));
    m_pView->onDragDropMoveAttachments({sOld}, item("B") + QLatin1Char('/'));
    EXPECT_FALSE(m_pDb->exists(sOld));
    // Only the end is compared, which leaves a byte order mark at the start out of the question.
    EXPECT_TRUE(stored(*m_pDb, item("B") + QStringLiteral("/d.txt")).endsWith("text edited"));
    // The editor must not keep the old path, because a later save would go to a file that is no
    // longer there.
    EXPECT_NE(m_pView->curDocFile(), sOld);
}

TEST_F(ViewTest, EmbeddedImagesBecomeNumberedAttachmentsTheyReferTo)
{
    QImage xImg(3, 2, QImage::Format_ARGB32);
    xImg.fill(Qt::red);
    QByteArray xPng;
    QBuffer xBuf(&xPng);
    // The image is encoded in memory, so the very same bytes serve for the data URLs and for the
    // comparison with the stored attachments.
    ASSERT_TRUE(xBuf.open(QIODevice::WriteOnly));
    ASSERT_TRUE(xImg.save(&xBuf, "PNG"));
    const QString sUrl = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(xPng.toBase64());
    // The image type in capitals still gives a lower-case extension.
    const QString sUpper = QStringLiteral("data:image/PNG;base64,") + QString::fromLatin1(xPng.toBase64());
    writeNote(item("A"), QStringLiteral("_~_~_notes.html"),
              QStringLiteral("<html><body><img id='i' src='%1'><img id='j' src='%2'></body></html>")
                  .arg(sUrl, sUpper));
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A") + QLatin1Char('/'), QString(), false));
    QHtmlEditQwk* pHtml = m_pView->htmlEdit();
    // The images are changed in the loaded page, so the editor must have finished its start-up
    // first; up to 30 seconds are allowed.
    ASSERT_TRUE(QTest::qWaitFor(
        [pHtml] { return pHtml->_property(QStringLiteral("bInitCompleted")).toBool(); }, 30000));
    // With the prompt off no box may appear, so the first two calls run without queued answers.
    _CTempValueChange<bool> xPrompt(&g_xOpt.m_bAppPromptOnDragImgDatToAttach, false);
    // The first entry is no data URL and must be skipped without using up a name: the image after
    // it still becomes image.png.
    m_pView->onDragDropKeepImageDataAsAttachment({QStringLiteral("not a data url"), sUrl});
    // Now image.png is taken, so this one becomes image_1.png. Its URL differs from the first only
    // in the capitals, and only the element with exactly this source may change.
    m_pView->onDragDropKeepImageDataAsAttachment({sUpper});
    EXPECT_EQ(stored(*m_pDb, item("A") + QStringLiteral("/image.png")), xPng);
    EXPECT_EQ(stored(*m_pDb, item("A") + QStringLiteral("/image_1.png")), xPng);
    // Reads the attribute as it is written in the page. The src property would give the resolved,
    // absolute address instead of the bare file name.
    const auto fnSrc = [pHtml](const char* pszId) {
        return pHtml->page()
            ->mainFrame()
            ->evaluateJavaScript(
                QStringLiteral("document.getElementById('%1').getAttribute('src')").arg(QLatin1String(pszId)))
            .toString();
    };
    EXPECT_EQ(fnSrc("i"), QStringLiteral("image.png"));
    EXPECT_EQ(fnSrc("j"), QStringLiteral("image_1.png"));
    EXPECT_TRUE(attachmentRows(m_pView->relationList()).contains(QStringLiteral("image_1.png")));

    // With the prompt on, No skips the image.
    _CUiResponder::_CScope xUi;
    // Set directly; the scoped change above still puts the old value back at the end of the test.
    g_xOpt.m_bAppPromptOnDragImgDatToAttach = true;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
    m_pView->onDragDropKeepImageDataAsAttachment({sUrl});
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    // The box already names the next free attachment, image_2.png, but after No nothing may be
    // stored under it.
    EXPECT_TRUE(_CUiResponder::shown().at(0).vLines.contains(QStringLiteral("-> image_2.png")));
    EXPECT_FALSE(m_pDb->exists(item("A") + QStringLiteral("/image_2.png")));
}

// Exports twice to one folder: first with a clash that is declined, then with two shortcuts that
// cannot be exported. A refusal or failure must not touch the file outside.
TEST_F(ViewTest, ExportSkipsDeclinedOverwritesAndNamesFailures)
{
    writeNote(item("A"), QStringLiteral("a.txt"), QStringLiteral("aa"));
    writeNote(item("A"), QStringLiteral("b.txt"), QStringLiteral("bb"));
    writeNote(item("A"), QStringLiteral("c.txt"), QStringLiteral("cc"));
    tarnel_test::TempDir xOut;
    const QString sOut = qs(xOut.path());
    // Only b.txt exists in the folder beforehand, and with other content, so the first export has
    // exactly one clash and a wrong overwrite would show.
    writeFile(sOut + QStringLiteral("/b.txt"), "keep");
    ASSERT_GT(
        m_pDb->createShortcut(item("A") + QStringLiteral("/web.url"), QStringLiteral("https://example.org/")),
        0);
    writeFile(sOut + QStringLiteral("/self.txt"), "self");
    // This shortcut points at the very file an export under its name would write. Overwriting the
    // target first would destroy the source.
    ASSERT_GT(m_pDb->createFileShortcut(item("A") + QStringLiteral("/self.txt"),
                                        sOut + QStringLiteral("/self.txt"), false),
              0);
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A") + QLatin1Char('/'), QString(), false));
    _CTempValueChange<QString> xUserFiles(&g_xOpt.m_sAppPathUserFiles, QString());
    QDbRelationList* pList = m_pView->relationList();
    // Sets the selection to exactly the named rows; the export works on what is selected.
    const auto fnSelect = [pList](const QStringList& vNames) {
        pList->clearSelection();
        for (QTreeWidgetItem* p : pList->listItemsByType(QDbRelationList::_Attachment))
            p->setSelected(vNames.contains(p->text(0)));
    };
    _CUiResponder::_CScope xUi;

    fnSelect({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")});
    // Answers are used in the order they are queued: the folder for the chooser, then No for
    // b.txt.
    _CUiResponder::push(_CUiResponder::_CAnswer::files({sOut}));
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
    m_pView->exportAttachmentFiles();
    // The export writes the stored bytes, including the byte order mark writeNote put there. The
    // file after the declined one must be exported too.
    EXPECT_EQ(readFile(sOut + QStringLiteral("/a.txt")), QByteArray("\xEF\xBB\xBF") + "aa");
    EXPECT_EQ(readFile(sOut + QStringLiteral("/b.txt")), QByteArray("keep"));
    EXPECT_EQ(readFile(sOut + QStringLiteral("/c.txt")), QByteArray("\xEF\xBB\xBF") + "cc");
    ASSERT_EQ(_CUiResponder::shown().size(), 2); // the folder chooser and the one question
    EXPECT_EQ(g_xOpt.m_sAppPathUserFiles, sOut);

    // A web shortcut and a shortcut whose target is the export file itself both fail.
    fnSelect({QStringLiteral("web.url"), QStringLiteral("self.txt")});
    _CUiResponder::push(_CUiResponder::_CAnswer::files({sOut}));
    // This Yes is for self.txt, which is already in the folder; web.url raises no such question.
    // The OK after it closes the warning that lists the failures.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    m_pView->exportAttachmentFiles();
    const _CUiResponder::_CShown& xLast = _CUiResponder::shown().back();
    EXPECT_EQ(xLast.sKind, QStringLiteral("Warning"));
    EXPECT_TRUE(xLast.vLines.contains(QStringLiteral("web.url")));
    EXPECT_TRUE(xLast.vLines.contains(QStringLiteral("self.txt")));
    // The file must be whole although overwriting it was allowed.
    EXPECT_EQ(readFile(sOut + QStringLiteral("/self.txt")), QByteArray("self"));
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

TEST_F(ViewTest, TemplatesGiveNumberedAttachmentsStampedNow)
{
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A") + QLatin1Char('/'), QString(), false));
    tarnel_test::TempDir xTpl;
    const QString sTpl = qs(xTpl.file("t.txt"));
    writeFile(sTpl, "template");
    const QDateTime tNow(QDate(2026, 5, 6), QTime(7, 8, 9), Qt::UTC);
    // Fixes the clock, so that the time given to the new files can be compared exactly.
    _CClock::_CFixed xNow(tNow);
    QAction xAction;
    // The template path travels as the data of the action, and the slot gets it only from there.
    // That is why a real action is connected and triggered instead of calling the slot.
    xAction.setData(sTpl);
    QObject::connect(&xAction, &QAction::triggered, m_pView, &QDbView::onNewAttachment);
    xAction.trigger();
    xAction.trigger();
    // The first run takes the name of the template, the second finds it in use and adds a number.
    for (const char* psz : {"t.txt", "t_1.txt"}) {
        const QString sPath = item("A") + QLatin1Char('/') + QLatin1String(psz);
        ASSERT_TRUE(m_pDb->isFile(sPath)) << psz;
        EXPECT_EQ(stored(*m_pDb, sPath), QByteArray("template")) << psz;
        // The time must be the fixed one, not that of the template file on the disk.
        EXPECT_EQ(m_pDb->getModifyTime(m_pDb->getFile(sPath, false)), tNow.toSecsSinceEpoch()) << psz;
    }
    // The last one is current in the relation list, in rename mode.
    QTreeWidgetItem* pCur = m_pView->relationList()->currentItem();
    ASSERT_NE(pCur, nullptr);
    EXPECT_EQ(pCur->text(0), QStringLiteral("t_1.txt"));
    // A line edit inside the viewport is the sign that the row is being renamed.
    EXPECT_NE(m_pView->relationList()->viewport()->findChild<QLineEdit*>(), nullptr);
}

// An open document must not be trashed, no matter which editor holds it, while a rename has to
// carry the open editor along to the new path.
TEST_F(ViewTest, EditorsVetoTrashingAndFollowRenames)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("note"));
    writeNote(item("A"), QStringLiteral("r.qrich"), QStringLiteral("<html><body>rich</body></html>"));
    makeView();
    const QString sNote = item("A") + QStringLiteral("/_~_~_notes.txt");
    // The rich-text editor keeps its document while the plain-text one becomes current.
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A") + QLatin1Char('/'), QStringLiteral("r.qrich"), false));
    ASSERT_TRUE(m_pView->openQsfFileInplace(sNote, 3, QString()));
    ASSERT_EQ(m_pView->curDocFile(), sNote);
    _CUiResponder::_CScope xUi;
    // The current editor's document and a non-current editor's both are vetoed.
    for (const QString& sFn : {sNote, item("A") + QStringLiteral("/r.qrich")}) {
        bool bCancel = false;
        _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
        // The slot answers through its second argument: true stops the trashing. It starts as
        // false, so only the slot can have set it.
        m_pView->onAttachmentAboutToTrash(sFn, bCancel);
        EXPECT_TRUE(bCancel) << sFn.toStdString();
        EXPECT_TRUE(_CUiResponder::shown().back().vLines.contains(_CLocalFile::leafOf(sFn)));
    }
    bool bCancel = false;
    // No editor has this file open, so no box may appear and the flag stays as it was; no answer
    // is queued for it.
    m_pView->onAttachmentAboutToTrash(item("A") + QStringLiteral("/other.txt"), bCancel);
    EXPECT_FALSE(bCancel);

    // A rename moves the editor's document path, keeping the unsaved text.
    m_pView->plainEdit()->moveCursor(QTextCursor::End);
    m_pView->plainEdit()->insertPlainText(QStringLiteral("!"));
    int nErr = 0;
    // The name is changed in the database first and the slot is called afterwards, so the new path
    // exists by the time the editor is moved to it.
    ASSERT_TRUE(m_pDb->setName(sNote, QStringLiteral("n.txt"), nErr));
    QSignalSpy xMoved(m_pView, &QDbView::attachmentMoved);
    m_pView->onAttachmentRenamed(sNote, item("A") + QStringLiteral("/n.txt"));
    EXPECT_EQ(m_pView->curDocFile(), item("A") + QStringLiteral("/n.txt"));
    EXPECT_EQ(m_pView->plainEdit()->toPlainText(), QStringLiteral("note!"));
    // Still unsaved: following the rename must neither store the text nor load it again from the
    // file.
    EXPECT_TRUE(m_pView->plainEdit()->isDirty());
    ASSERT_EQ(xMoved.count(), 1);
    EXPECT_EQ(xMoved.at(0).at(2).toString(), item("A") + QStringLiteral("/n.txt"));
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// A file larger than a stored file may be (its chain would pass the 2,147,483,647 bytes the
// format can read) is refused before anything is written, and the box names the limit; the
// other files of the drop come in. The large file is sparse: it takes no room on the disk.
TEST_F(ViewTest, DroppedFileLargerThanTheFormatHoldsIsRefusedWithTheLimit)
{
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A") + QLatin1Char('/'), QString(), false));
    // The drop goes to the relation list itself, so the list must already stand on item A;
    // otherwise the files would be meant for another item.
    ASSERT_EQ(m_pView->relationList()->m_sQsfPath, item("A") + QLatin1Char('/'));
    tarnel_test::TempDir xLocal;
    const QString sHuge = qs(xLocal.file("huge.iso"));
    const QString sSmall = qs(xLocal.file("small.txt"));
    {
        QFile f(sHuge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte over the limit, the smallest size that has to be refused.
        ASSERT_TRUE(f.resize(_CDbItem::kMaxFileSize + 1));
    }
    writeFile(sSmall, "small");
    int nErr = 0;
    // Saves what is pending before the size is measured, so that only the drop counts as growth.
    ASSERT_TRUE(m_pDb->commitChanges(nErr));
    const qint64 nDbSize = QFileInfo(dbPath()).size();

    _CUiResponder::_CScope xUi;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    QMimeData xData;
    // The large file comes first on purpose for the check below: its refusal must not keep the
    // small one out.
    xData.setUrls({QUrl::fromLocalFile(sHuge), QUrl::fromLocalFile(sSmall)});
    QWidget* pPort = m_pView->relationList()->viewport();
    const QPoint pt(pPort->width() / 2, pPort->height() / 2);
    QDragEnterEvent xEnter(pt, Qt::CopyAction, &xData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pPort, &xEnter);
    QDragMoveEvent xMove(pt, Qt::CopyAction, &xData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pPort, &xMove);
    QDropEvent xDrop(pt, Qt::CopyAction, &xData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pPort, &xDrop);

    // One box for the whole drop; a second one would have no answer queued.
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    const _CUiResponder::_CShown& x = _CUiResponder::shown().at(0);
    EXPECT_EQ(x.sKind, QStringLiteral("Warning"));
    EXPECT_TRUE(x.text().contains(QStringLiteral("Failed to add the following file(s).")))
        << qPrintable(x.text());
    // The box gives the full local path of the refused file and must not list the one that was
    // stored.
    EXPECT_TRUE(x.text().contains(sHuge)) << qPrintable(x.text());
    EXPECT_FALSE(x.text().contains(sSmall)) << qPrintable(x.text());
    EXPECT_TRUE(x.text().contains(QStringLiteral("2,147,483,647 bytes"))) << qPrintable(x.text());
    EXPECT_FALSE(m_pDb->exists(item("A") + QStringLiteral("/huge.iso")));
    EXPECT_EQ(stored(*m_pDb, item("A") + QStringLiteral("/small.txt")), QByteArray("small"));
    // The database grew by the small file only: the large one was never read into it.
    EXPECT_LT(QFileInfo(dbPath()).size(), nDbSize + 64 * 1024);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}
