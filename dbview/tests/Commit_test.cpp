// Committing the database: what counts as a change, the write reaching the file, a
// storage that cannot commit, and a read-only view.
#include "dbview/tests/DbViewTestEnv.h"

#include "model/DbItems.h"

#include "editors/QPlainTextEditEx.h"
#include "model/DbTableOps.h"
#include "model/IndexEngine.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"
#include "widgets/QMsgBox.h"
#include "widgets/UiResponder.h"

#include <QTextCursor>

using namespace dbview_test;

// The edit must survive in the file itself, so the check goes through a second database object.
// Reading back through the first could be answered from its memory.
TEST_F(ViewTest, CommitWritesTheEditedDocumentIntoTheFile)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("old"));
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    // Text goes in at the cursor, so it is moved to the end first: "old" plus " new" gives the
    // "old new" expected at the bottom.
    m_pView->plainEdit()->moveCursor(QTextCursor::End);
    m_pView->plainEdit()->insertPlainText(QStringLiteral(" new"));
    EXPECT_TRUE(m_pView->isDirty());
    ASSERT_TRUE(m_pView->commitChanges());
    EXPECT_FALSE(m_pView->isDirty());
    // A database object of its own, as another run of the program opens the file.
    delete m_pView;
    // The order matters: the view goes before the database it shows, and the database leaves the
    // global table while its pointer is still a valid key.
    m_pView = nullptr;
    (void)g_vDbItems.take(m_pDb.get());
    // Destroyed before the next line builds the new object; a plain assignment would construct the
    // new one while the old was still alive.
    m_pDb.reset();
    m_pDb = std::make_unique<_CDbItem>();
    int nErr = 0;
    ASSERT_TRUE(m_pDb->open(dbPath(), true, 0, QString(), nErr)) << nErr;
    EXPECT_EQ(m_pDb->loadText(item("A") + QStringLiteral("/_~_~_notes.txt"), QStringLiteral("auto")),
              QStringLiteral("old new"));
}

TEST_F(ViewTest, WhatCountsAsUncommitted)
{
    // A first commit gives a clean start, so a dirty state seen below comes from the case alone.
    makeView();
    ASSERT_TRUE(m_pView->commitChanges());
    EXPECT_FALSE(m_pView->isDirty());
    struct Case
    {
        const char* pszWhat;
        std::function<void()> fnChange;
    };
    // An ASSERT inside one of these lambdas leaves just the lambda, not the test; the loop then
    // goes on to its own checks.
    const std::vector<Case> vCases = {
        {"storage", [&] { ASSERT_TRUE(m_pDb->setHint(item("A") + QLatin1Char('/'), QStringLiteral("A2"))); }},
        {"threads only",
         [&] {
             ASSERT_GT(_CDbTableOps::updateThreadListWith(*m_pDb, item("B") + QLatin1Char('/'), "[[ T ]]"),
                       0);
         }},
        {"a label table", [&] { m_pDb->linkEntryTable(_CDbItem::TblLabels)->setModified(); }},
        {"an editor", [&] { m_pView->plainEdit()->setDirty(true); }},
    };
    for (const Case& c : vCases) {
        c.fnChange();
        EXPECT_TRUE(m_pView->isDirty()) << c.pszWhat;
        // The editor's mark is taken back by hand, so the clean state after the commit does not
        // depend on the commit clearing it.
        m_pView->plainEdit()->setDirty(false);
        ASSERT_TRUE(m_pView->commitChanges()) << c.pszWhat;
        EXPECT_FALSE(m_pView->isDirty()) << c.pszWhat;
    }
}

TEST_F(ViewTest, StorageWithoutCommitReportsTheErrorCode)
{
    if (!tarnel_test::findBuildPath("DBVIEW_QSF5_NOCOMMIT"))
        GTEST_SKIP() << "no test copy of the storage library";
    reopen(false, tarnel_test::qBuildPath("DBVIEW_QSF5_NOCOMMIT"));
    ASSERT_TRUE(m_pDb->setHint(item("A") + QLatin1Char('/'), QStringLiteral("A2")));
    _CUiResponder::_CScope xScope;
    // The answer is queued before the commit because the message box opens inside that call.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    EXPECT_FALSE(m_pView->commitChanges());
    // ASSERT, since at(0) below needs an entry.
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown().at(0).sKind, QStringLiteral("Critical"));
    EXPECT_TRUE(_CUiResponder::shown().at(0).text().trimmed().endsWith(QStringLiteral("#ErrCode=-1")))
        << qPrintable(_CUiResponder::shown().at(0).text());
    // A failed commit must leave the change pending; a clean flag here would let it be lost
    // unnoticed.
    EXPECT_TRUE(m_pView->isDirty());
}

TEST_F(ViewTest, ReadonlyViewCommitsOnlyWhenNothingIsDirty)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("x"));
    reopen(true);
    // With nothing dirty the commit succeeds even though the view is readonly, and no answer is
    // queued for a box.
    EXPECT_TRUE(m_pView->commitChanges());
    m_pView->plainEdit()->setDirty(true);
    _CUiResponder::_CScope xScope;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    EXPECT_FALSE(m_pView->commitChanges());
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown().at(0).sKind, QStringLiteral("Warning"));
    EXPECT_TRUE(_CUiResponder::shown().at(0).text().startsWith(
        QStringLiteral("The database is locked as readonly; its changes cannot be saved.")));
}

TEST_F(ViewTest, IndexStepsFollowTheSetting)
{
    // Paths are queued only while an index can take them: the indexer library, once.
    g_xOpt.m_sAppPathDllIndexer = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR");
    if (!g_xIndexEngine.indexerProc("idx_open"))
        g_xIndexEngine.init();
    ASSERT_TRUE(g_xIndexEngine.indexerProc("idx_open"));
    makeView();
    const bool bKeep = g_xOpt.m_bIndexAutoExecOnSave;
    g_xOpt.m_bIndexAutoExecOnSave = false;
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("to index"));
    // An empty queue would make the comparison after the commit pass without proving anything.
    ASSERT_FALSE(m_pDb->autoIndexQueue().isEmpty());
    // A copy by value, taken before the commit, so it cannot change along with the queue.
    const QSet<QString> vQueued = m_pDb->autoIndexQueue();
    ASSERT_TRUE(m_pView->commitChanges());
    // Neither step ran: the queue waits for a commit that indexes.
    EXPECT_EQ(m_pDb->autoIndexQueue(), vQueued);
    // The setting is global to the process, so later tests need the old value back.
    g_xOpt.m_bIndexAutoExecOnSave = bKeep;
}
