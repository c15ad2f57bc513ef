// Saving the current document: the stored form, the recycle bin, the new-note count, the
// guards (read-only view, a vanished item, a failing write) and shortcuts.
#include "dbview/tests/DbViewTestEnv.h"

#include "core/TextFile.h"
#include "editors/QPlainTextEditEx.h"
#include "model/DbTableOps.h"
#include "settings/AppSettings.h"
#include "testsupport/TempDir.h"
#include "widgets/QMsgBox.h"
#include "widgets/UiResponder.h"

#include <QFile>
#include <QTextCursor>

using namespace dbview_test;

namespace {
// Builds the path under which an item's main text document is stored. The tests use it both to
// read the database and to compare with curDocFile(), so it has to agree with the literal name
// they pass to writeNote.
QString note(const QString& sItem)
{
    return sItem + QStringLiteral("/_~_~_notes.txt");
}

// Appends at the end of the document. Moving the cursor first also drops a selection, so the
// inserted text replaces nothing and a test can predict the result: "first" plus " typed" gives
// "first typed".
void typeText(QPlainTextEditEx* p, const QString& s)
{
    p->moveCursor(QTextCursor::End);
    p->insertPlainText(s);
}

// Counts the old versions of one document by listing the item's folder and matching names that
// begin with sName followed by ".~.". The live document has no such suffix and is not counted, so
// the result is 0 until a save has put an old version aside.
int trashedCount(_CDbItem& xDb, const QString& sItem, const QString& sName)
{
    std::vector<_CQsfEntryEx> v;
    xDb.listFiles(sItem + QLatin1Char('/'), v, true);
    int n = 0;
    for (const _CQsfEntryEx& x : v)
        n += x.sName.startsWith(sName + QStringLiteral(".~.")) ? 1 : 0;
    return n;
}
} // namespace

// Saves the same document twice to show that each save of real changes adds exactly one old
// version, and that the stored bytes are the mark followed by the editor's text in UTF-8.
TEST_F(ViewTest, SaveWritesUtf8WithMarkAndTrashesTheOldVersionOnce)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("caf\u00e9"));
    // The comment belongs to the stored entry, which each save replaces. It is set before the
    // first save so that the check in the loop shows it is carried over to the new entry.
    ASSERT_TRUE(m_pDb->setHint(note(item("A")), QStringLiteral("my comment")));
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    QPlainTextEditEx* p = m_pView->plainEdit();
    ASSERT_EQ(p->toPlainText(), QStringLiteral("caf\u00e9"));
    ASSERT_FALSE(p->isReadonly());
    // The round number doubles as the expected number of old versions: 1 after the first save, 2
    // after the second. The second round also shows that a new old version does not take the place
    // of an earlier one.
    for (int n = 1; n <= 2; ++n) {
        typeText(p, QStringLiteral(" \u00fcber"));
        ASSERT_TRUE(p->isDirty());
        ASSERT_TRUE(m_pView->saveCurrentChanges());
        EXPECT_FALSE(p->isDirty());
        const QByteArray x = stored(*m_pDb, note(item("A")));
        ASSERT_TRUE(x.startsWith("\xEF\xBB\xBF")) << x.toHex().constData();
        // The mark is three bytes, so mid(3) is the text alone. After round one that is "café
        // über", 11 bytes because é and ü take two each, 14 with the mark.
        EXPECT_EQ(QString::fromUtf8(x.mid(3)), p->toPlainText());
        EXPECT_TRUE(_CTextFile::isUtf8Sequence(x.mid(3)));
        EXPECT_EQ(trashedCount(*m_pDb, item("A"), QStringLiteral("_~_~_notes.txt")), n);
        EXPECT_EQ(m_pDb->getHint(note(item("A"))), QStringLiteral("my comment"));
    }
    // Nothing of the in-between name is left.
    EXPECT_FALSE(m_pDb->exists(item("A") + QStringLiteral("/_~_~_notes_1.txt")));
    // An unmodified document is not written again.
    ASSERT_TRUE(m_pView->saveCurrentChanges());
    // Still 2: a save without changes returns true but puts no further version aside.
    EXPECT_EQ(trashedCount(*m_pDb, item("A"), QStringLiteral("_~_~_notes.txt")), 2);
}

// An emptied note is not stored as an empty file. The save succeeds, the entry disappears from its
// path and its last text remains as one old version.
TEST_F(ViewTest, EmptiedDocumentOnlyTrashesTheOldVersion)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("gone soon"));
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    m_pView->plainEdit()->selectAll();
    // textCursor() returns a copy, but removing text through it edits the document itself, which
    // is what sets the dirty flag.
    m_pView->plainEdit()->textCursor().removeSelectedText();
    QTextCursor c = m_pView->plainEdit()->textCursor();
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    ASSERT_TRUE(m_pView->plainEdit()->isDirty());
    EXPECT_TRUE(m_pView->saveCurrentChanges());
    EXPECT_FALSE(m_pDb->exists(note(item("A"))));
    EXPECT_EQ(trashedCount(*m_pDb, item("A"), QStringLiteral("_~_~_notes.txt")), 1);
    EXPECT_FALSE(m_pView->plainEdit()->isDirty());
}

TEST_F(ViewTest, FirstSaveOfANewNoteCountsItsFormatOnce)
{
    tarnel_test::TempDir xTemplates;
    ASSERT_TRUE(tarnel_test::writeFileBytes(xTemplates.file("new-infoitem.txt"), "Template line"));
    // g_xOpt is shared with the other tests, so the previous template folder is kept here and put
    // back once the saves are done.
    const QString sKeep = g_xOpt.m_sAppPathNewFiles;
    g_xOpt.m_sAppPathNewFiles = qs(xTemplates.path());
    makeView();
    ASSERT_TRUE(m_pView->prepareForNewItemContent(item("B"), QStringLiteral("txt")));
    EXPECT_EQ(m_pView->curDocFile(), note(item("B")));
    EXPECT_EQ(m_pView->plainEdit()->toPlainText(), QStringLiteral("Template line"));
    EXPECT_FALSE(m_pView->plainEdit()->isReadonly());
    // Preparing the note only fills the editor from the template; the file appears in the database
    // with the first save.
    EXPECT_FALSE(m_pDb->exists(note(item("B"))));
    // Other tests may have raised this counter already, so the checks compare with the value from
    // before the save. Both expect nBefore + 1, as the second save finds the note already stored.
    const int nBefore = g_xOpt.m_nContentCountDocFormatText;
    typeText(m_pView->plainEdit(), QStringLiteral(" and more"));
    ASSERT_TRUE(m_pView->saveCurrentChanges());
    EXPECT_EQ(g_xOpt.m_nContentCountDocFormatText, nBefore + 1);
    EXPECT_TRUE(m_pDb->isFile(note(item("B"))));
    typeText(m_pView->plainEdit(), QStringLiteral("!"));
    ASSERT_TRUE(m_pView->saveCurrentChanges());
    EXPECT_EQ(g_xOpt.m_nContentCountDocFormatText, nBefore + 1);
    g_xOpt.m_sAppPathNewFiles = sKeep;
    // An empty item path is refused.
    EXPECT_FALSE(m_pView->prepareForNewItemContent(QString(), QStringLiteral("txt")));
}

TEST_F(ViewTest, SavingTheMainTextRefreshesItsThreads)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("start"));
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    typeText(m_pView->plainEdit(), QStringLiteral(" [[ Topic ]]"));
    ASSERT_TRUE(m_pView->saveCurrentChanges());
    // Asked of the database, not the view: the name is found without the brackets and the spaces
    // inside them.
    EXPECT_EQ(_CDbTableOps::listInfoItemsByThread(*m_pDb, QStringLiteral("Topic")).size(), 1);
}

// A save that cannot be made: the box, false, the edits kept, nothing stored; the next
// try goes through again.
TEST_F(ViewTest, RefusedSavesKeepTheEdits)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("keep"));
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    typeText(m_pView->plainEdit(), QStringLiteral(" edit"));
    // The item went away meanwhile: the save does not make its folder again.
    ASSERT_TRUE(m_pDb->removeFolder(item("A") + QLatin1Char('/'), false));
    _CUiResponder::_CScope xScope;
    // Two answers are queued ahead. The first save uses one, as the count of shown boxes below
    // confirms, and the other is left for the attempt to open item B.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    EXPECT_FALSE(m_pView->saveCurrentChanges());
    EXPECT_FALSE(m_pDb->isFolder(item("A") + QLatin1Char('/')));
    EXPECT_TRUE(m_pView->plainEdit()->isDirty());
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown().at(0).sKind, QStringLiteral("Critical"));
    EXPECT_TRUE(_CUiResponder::shown().at(0).text().startsWith(
        QStringLiteral("Failed to save changes to the document.")));
    EXPECT_TRUE(_CUiResponder::shown().at(0).text().contains(note(item("A"))));
    // Every road away from the document stops: the editor keeps it.
    EXPECT_FALSE(m_pView->openInfoItemSmart(item("B")));
    EXPECT_EQ(m_pView->curDocFile(), note(item("A")));
    EXPECT_TRUE(m_pView->plainEdit()->isDirty());
    // So does new content in the same editor.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    EXPECT_FALSE(m_pView->prepareForNewItemContent(item("B"), QStringLiteral("txt")));
    EXPECT_EQ(m_pView->curDocFile(), note(item("A")));
    EXPECT_TRUE(m_pView->plainEdit()->isDirty());
    // The typed ending is still there, so the content for item B did not replace the text before
    // the failed save stopped the call.
    EXPECT_TRUE(m_pView->plainEdit()->toPlainText().endsWith(QStringLiteral(" edit")));
}

// New content for another item in the editor that holds unsaved edits: they are stored
// before the editor takes the new document.
TEST_F(ViewTest, NewContentSavesTheEditsOfTheSameEditorFirst)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("first"));
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    typeText(m_pView->plainEdit(), QStringLiteral(" typed"));
    // This call has to save item A's note before it loads the new content, because both use the
    // one plain editor.
    ASSERT_TRUE(m_pView->prepareForNewItemContent(item("B"), QStringLiteral("txt")));
    EXPECT_EQ(m_pView->curDocFile(), note(item("B")));
    EXPECT_EQ(QString::fromUtf8(stored(*m_pDb, note(item("A"))).mid(3)), QStringLiteral("first typed"));
}

TEST_F(ViewTest, ReadonlyViewNeverWrites)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("locked"));
    reopen(true);
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    EXPECT_TRUE(m_pView->plainEdit()->isReadonly());
    // Set by hand, since an unmodified document would count as saved without a write and the
    // refusal would not be reached.
    m_pView->plainEdit()->setDirty(true);
    _CUiResponder::_CScope xScope;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    EXPECT_FALSE(m_pView->saveCurrentChanges());
    EXPECT_EQ(_CUiResponder::shown().size(), 1);
    // No old version either: the refusal comes before the stored note is touched.
    EXPECT_EQ(trashedCount(*m_pDb, item("A"), QStringLiteral("_~_~_notes.txt")), 0);
}

TEST_F(ViewTest, ShortcutWriteThroughAsksFirst)
{
    tarnel_test::TempDir xOut;
    const QString sTarget = qs(xOut.file("target.txt"));
    ASSERT_TRUE(tarnel_test::writeFileBytes(xOut.file("target.txt"), "outside"));
    const QString sShortcut = item("A") + QStringLiteral("/link.txt");
    ASSERT_GE(m_pDb->createFileShortcut(sShortcut, sTarget, false), 0);
    makeView();
    ASSERT_TRUE(m_pView->openQsfFileInplace(sShortcut, 3, QString()));
    ASSERT_EQ(m_pView->plainEdit()->toPlainText(), QStringLiteral("outside"));
    // Made writable explicitly, whatever mode the shortcut was opened in, so that the outcome
    // depends on the answer to the question alone.
    m_pView->plainEdit()->setReadonly(false);
    _CUiResponder::_CScope xScope;
    // Cancel: false, the edits stay.
    typeText(m_pView->plainEdit(), QStringLiteral(" edited"));
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnCancel));
    EXPECT_FALSE(m_pView->saveCurrentChanges());
    EXPECT_TRUE(m_pView->plainEdit()->isDirty());
    EXPECT_EQ(tarnel_test::readFileBytes(xOut.file("target.txt")), "outside");
    // No: the edits are discarded, nothing written.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
    // No counts as success, so a caller may go on, whereas Cancel returns false and holds it back.
    EXPECT_TRUE(m_pView->saveCurrentChanges());
    EXPECT_FALSE(m_pView->plainEdit()->isDirty());
    EXPECT_EQ(tarnel_test::readFileBytes(xOut.file("target.txt")), "outside");
    // Yes: the target gets the text with the mark; the recycle bin stays empty.
    typeText(m_pView->plainEdit(), QStringLiteral("!"));
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    EXPECT_TRUE(m_pView->saveCurrentChanges());
    // " edited" is in the result although No was answered to it: that answer cleared the dirty
    // flag but left the text in the editor, so "outside", " edited" and "!" are written together.
    // The literal works because "o" is no hex digit; a text starting with a to f would be read as
    // part of the last escape.
    EXPECT_EQ(tarnel_test::readFileBytes(xOut.file("target.txt")), "\xEF\xBB\xBFoutside edited!");
    // The target is overwritten where it lies, so there is no old version in the item's folder.
    EXPECT_EQ(trashedCount(*m_pDb, item("A"), QStringLiteral("link.txt")), 0);
    // The question names the file that would be changed, not the shortcut.
    EXPECT_TRUE(_CUiResponder::shown().at(0).text().contains(sTarget));
}

// Emptying a shortcut's document is a change to the file it refers to like any other: asked
// first, written as an empty document on Yes, kept for another try on Cancel.
TEST_F(ViewTest, EmptiedShortcutDocumentEmptiesItsTargetOrRefuses)
{
    tarnel_test::TempDir xOut;
    const QString sTarget = qs(xOut.file("target.txt"));
    ASSERT_TRUE(tarnel_test::writeFileBytes(xOut.file("target.txt"), "outside"));
    const QString sShortcut = item("A") + QStringLiteral("/link.txt");
    ASSERT_GE(m_pDb->createFileShortcut(sShortcut, sTarget, false), 0);
    makeView();
    ASSERT_TRUE(m_pView->openQsfFileInplace(sShortcut, 3, QString()));
    QPlainTextEditEx* p = m_pView->plainEdit();
    ASSERT_EQ(p->toPlainText(), QStringLiteral("outside"));
    p->setReadonly(false);
    _CUiResponder::_CScope xScope;
    p->selectAll();
    p->textCursor().removeSelectedText();
    ASSERT_TRUE(p->isDirty());
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnCancel));
    EXPECT_FALSE(m_pView->saveCurrentChanges());
    EXPECT_TRUE(p->isDirty());
    EXPECT_EQ(tarnel_test::readFileBytes(xOut.file("target.txt")), "outside");
    // Cancel left the document empty and dirty, so the same change can be tried again without
    // another edit.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    EXPECT_TRUE(m_pView->saveCurrentChanges());
    EXPECT_FALSE(p->isDirty());
    // Only the three bytes of the mark remain. Unlike an emptied note, the target is kept as a
    // file.
    EXPECT_EQ(tarnel_test::readFileBytes(xOut.file("target.txt")), "\xEF\xBB\xBF");
    EXPECT_EQ(_CUiResponder::shown().size(), 2);
    EXPECT_TRUE(m_pDb->exists(sShortcut)) << "the shortcut itself stays";
}
