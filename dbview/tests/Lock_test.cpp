// The database password and the view's read-only lock.
#include "dbview/tests/DbViewTestEnv.h"

#include "editors/QPlainTextEditEx.h"
#include "editors/QRichTextEditEx.h"
#include "htmledit/QHtmlEditQwk.h"
#include "model/DbItems.h"
#include "model/DbTableOps.h"
#include "panes/QDbLabelView.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbRelationList.h"
#include "search/QDbSavedSearchesList.h"
#include "settings/AppSettings.h"
#include "widgets/QMsgBox.h"
#include "widgets/UiResponder.h"

#include <QTextCursor>

using namespace dbview_test;

// Covers the two ways a database is protected here: a password asked for when the file is opened,
// and a read-only lock toggled by lockDb(). Locking is refused while an editor, a table or the
// storage holds uncommitted changes; once locked, saving and committing are refused until a second
// call unlocks. A storage opened read-only ignores the command. Each message needs an answer
// queued before the call that raises it.
TEST_F(ViewTest, PasswordIsSetOnceAndAskedAtTheNextOpen)
{
    makeView();
    _CUiResponder::_CScope xScope;
    // Both password fields get the same text; the OK pushed next closes the success message that
    // follows the dialog.
    _CUiResponder::push(_CUiResponder::_CAnswer::accept({{"Passwd1", "s3cret"}, {"Passwd2", "s3cret"}}));
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    m_pView->setPasswd();
    ASSERT_EQ(_CUiResponder::shown().size(), 2);
    EXPECT_EQ(_CUiResponder::shown().at(0).sClass, QStringLiteral("QDlgSetPasswd"));
    EXPECT_TRUE(_CUiResponder::shown().at(1).text().contains(
        QStringLiteral("Successfully set the database password.")));
    EXPECT_TRUE(_CUiResponder::shown().at(1).text().contains(dbPath()));
    // The reopening further down reads the file itself, so the new password has to be committed
    // first.
    ASSERT_TRUE(m_pView->commitChanges());

    // With a password set only the hint with the path shows; no dialog.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    m_pView->setPasswd();
    ASSERT_EQ(_CUiResponder::shown().size(), 3);
    EXPECT_EQ(_CUiResponder::shown().at(2).sClass, QStringLiteral("QMsgBox"));
    EXPECT_TRUE(_CUiResponder::shown().at(2).text().contains(QStringLiteral("already password protected")));
    EXPECT_TRUE(_CUiResponder::shown().at(2).text().contains(dbPath()));
    EXPECT_EQ(_CUiResponder::unanswered(), 0);

    // Another open of the file, once this one is closed: refused without the password,
    // accepted with it.
    delete m_pView;
    // The order matters: the view goes before the database it works on, and the database leaves
    // the global list before reset() destroys it, so the list never holds a dangling pointer.
    m_pView = nullptr;
    (void)g_vDbItems.take(m_pDb.get());
    m_pDb.reset();
    {
        // Kept in a block of its own so that this item is destroyed before the file is opened
        // again with the password.
        _CDbItem xOther;
        int nErr = 0;
        EXPECT_FALSE(xOther.open(dbPath(), true, 0, QString(), nErr));
        EXPECT_EQ(nErr, -20);
    }
    m_pDb = std::make_unique<_CDbItem>();
    int nErr = 0;
    EXPECT_TRUE(m_pDb->open(dbPath(), true, 0, QStringLiteral("s3cret"), nErr)) << nErr;
    // The old pointer was taken out of the list above, so the new database has to be entered in
    // its place.
    g_vDbItems.append(m_pDb.get());
}

TEST_F(ViewTest, LockRefusedWhileAnythingIsDirty)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("text"));
    makeView();
    // Starting from a committed state ties each refusal below to the one change made just before
    // it.
    ASSERT_TRUE(m_pView->commitChanges());
    _CUiResponder::_CScope xScope;
    // Expects exactly one new message per attempt, counted from n because shown() still holds the
    // earlier ones. The commit after each call clears that change, or the next case would be
    // refused for the wrong reason.
    const auto fnRefused = [&](const char* pszWhat) {
        _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
        const int n = _CUiResponder::shown().size();
        m_pView->lockDb();
        EXPECT_FALSE(m_pView->isLockedReadonly()) << pszWhat;
        ASSERT_EQ(_CUiResponder::shown().size(), n + 1) << pszWhat;
        EXPECT_TRUE(
            _CUiResponder::shown().back().text().contains(QStringLiteral("save all changes before locking")))
            << pszWhat;
    };
    // An editor.
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    m_pView->plainEdit()->moveCursor(QTextCursor::End);
    m_pView->plainEdit()->insertPlainText(QStringLiteral("!"));
    fnRefused("editor");
    ASSERT_TRUE(m_pView->commitChanges());
    // A table.
    EXPECT_EQ(m_pDb->createLabel(QStringLiteral("/"), QStringLiteral("Work"), -1), QStringLiteral("Work"));
    // The new label is a change in a table only; no editor has been touched since the last commit.
    fnRefused("table");
    ASSERT_TRUE(m_pView->commitChanges());
    // The storage.
    ASSERT_TRUE(m_pDb->setHint(item("B") + QLatin1Char('/'), QStringLiteral("B2")));
    fnRefused("storage");
    ASSERT_TRUE(m_pView->commitChanges());
    EXPECT_FALSE(m_pView->isDirty());
}

TEST_F(ViewTest, LockMakesEverythingReadonlyAndLockingTwiceRestoresIt)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("text"));
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    ASSERT_TRUE(m_pView->commitChanges());
    // Both editors have to be writable before the lock, or finding them read-only afterwards, and
    // writable again after unlocking, would prove nothing.
    m_pView->richEdit()->setReadonly(false);
    ASSERT_FALSE(m_pView->plainEdit()->isReadonly());
    _CUiResponder::_CScope xScope;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    m_pView->lockDb();
    ASSERT_TRUE(m_pView->isLockedReadonly());
    EXPECT_TRUE(_CUiResponder::shown().back().text().contains(QStringLiteral("locked as readonly")));
    EXPECT_TRUE(m_pView->isReadonly());
    EXPECT_FALSE(m_pView->outlineView()->m_bEditable);
    EXPECT_FALSE(m_pView->labelView()->m_bEditable);
    EXPECT_FALSE(m_pView->savedSearchesList()->m_bEditable);
    EXPECT_FALSE(m_pView->relationList()->m_bEditable);
    EXPECT_TRUE(m_pView->htmlEdit()->isReadonly());
    EXPECT_TRUE(m_pView->richEdit()->isReadonly());
    EXPECT_TRUE(m_pView->plainEdit()->isReadonly());
    // A change made anyway (by a script, say) is neither saved nor committed.
    m_pView->plainEdit()->setDirty(true);
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    // Saving and committing each raise their own refusal, so each needs an answer of its own.
    EXPECT_FALSE(m_pView->saveCurrentChanges());
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    EXPECT_FALSE(m_pView->commitChanges());
    EXPECT_TRUE(_CUiResponder::shown().back().text().contains(QStringLiteral("locked as readonly")));
    // Unlocking is allowed with changes pending, and gives every pane and editor its mode back.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    m_pView->lockDb();
    EXPECT_FALSE(m_pView->isLockedReadonly());
    EXPECT_TRUE(_CUiResponder::shown().back().text().contains(QStringLiteral("unlocked for read/write")));
    EXPECT_TRUE(m_pView->outlineView()->m_bEditable);
    EXPECT_TRUE(m_pView->labelView()->m_bEditable);
    EXPECT_TRUE(m_pView->savedSearchesList()->m_bEditable);
    EXPECT_TRUE(m_pView->relationList()->m_bEditable);
    EXPECT_FALSE(m_pView->richEdit()->isReadonly());
    EXPECT_FALSE(m_pView->plainEdit()->isReadonly());
    // Four answers were queued, for the lock, the save, the commit and the unlock; none may be
    // left over.
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

TEST_F(ViewTest, ReadonlyStorageIgnoresTheLock)
{
    makeView();
    reopen(true);
    _CUiResponder::_CScope xScope;
    // Called twice because the command is a toggle: neither the locking nor the unlocking half may
    // show a message. No answer is queued for either.
    m_pView->lockDb();
    m_pView->lockDb();
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
    // The view is read-only because of its storage, so a second call must not make it writable.
    EXPECT_TRUE(m_pView->isReadonly());
}
