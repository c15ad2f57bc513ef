// Database maintenance from the view: backups as the storage's own copy, the recycle bin
// and compacting, and the index file.
#include "dbview/tests/DbViewTestEnv.h"

#include "core/Clock.h"
#include "dialogs/QDlgUndelete.h"
#include "editors/QPlainTextEditEx.h"
#include "panes/QDbOutlineView.h"
#include "model/DbItems.h"
#include "model/IndexDb.h"
#include "model/IndexEngine.h"
#include "settings/AppSettings.h"
#include "testsupport/NoPermissionOverride.h"
#include "widgets/ProgressHook.h"
#include "widgets/QMsgBox.h"
#include "widgets/UiResponder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

using namespace dbview_test;

namespace {
using _CAnswer = _CUiResponder::_CAnswer;

// Settings of the family restored after each test.
struct _CKeepSettings
{
    // Copies the current values out of the global g_xOpt, so the object has to be created before a
    // test changes a setting. A value changed earlier would be taken for the one to put back.
    _CKeepSettings()
        : sPath(g_xOpt.m_sBackupCustomPath), bOnce(g_xOpt.m_bBackupOnceADay),
          bStamp(g_xOpt.m_bBackupInsertDateStamp), bKeep(g_xOpt.m_bBackupKeepKvxExt),
          bAsk(g_xOpt.m_bAppPromptOnDbBackup), bMaint(g_xOpt.m_bAppPromptOnDbMaintenance),
          bBackupMaint(g_xOpt.m_bBackupOnDbMaintenance), bIndex(g_xOpt.m_bIndexAutoExecOnSave)
    {
    }
    // Runs at scope end, also when a failed ASSERT returns early from the test body, so changed
    // settings do not reach the next test.
    ~_CKeepSettings()
    {
        g_xOpt.m_sBackupCustomPath = sPath;
        g_xOpt.m_bBackupOnceADay = bOnce;
        g_xOpt.m_bBackupInsertDateStamp = bStamp;
        g_xOpt.m_bBackupKeepKvxExt = bKeep;
        g_xOpt.m_bAppPromptOnDbBackup = bAsk;
        g_xOpt.m_bAppPromptOnDbMaintenance = bMaint;
        g_xOpt.m_bBackupOnDbMaintenance = bBackupMaint;
        g_xOpt.m_bIndexAutoExecOnSave = bIndex;
    }
    // A further setting needs a field here, a copy in the constructor and a line in the
    // destructor. The initialisers follow the order of these declarations.
    QString sPath;
    bool bOnce, bStamp, bKeep, bAsk, bMaint, bBackupMaint, bIndex;
};

// Counts messages, not occurrences: a text holding the phrase twice adds one. The whole recorded
// list is searched, so the result is a running total and not what came since the last call. The
// match is case-sensitive.
int countShown(const char* pszText)
{
    int n = 0;
    for (const _CUiResponder::_CShown& x : _CUiResponder::shown())
        n += x.text().contains(QLatin1String(pszText)) ? 1 : 0;
    return n;
}
} // namespace

// Four stages share one view and one output folder: the four file names, the once-a-day skip, the
// question answered with No, and the missing folder. Each stage sets the settings it depends on
// again, because the stage before left others behind.
TEST_F(ViewTest, AutomaticBackupsAreTheStoragesOwnCopy)
{
    _CKeepSettings xKeep;
    tarnel_test::TempDir xOut;
    makeView();
    // Saves first, so the database file on disk has settled before the copies are compared with
    // it.
    ASSERT_TRUE(m_pView->commitChanges());
    // The date in the expected names and the once-a-day check below both rest on this fixed time;
    // with the real clock the names would change daily.
    _CClock::_CFixed xNow(QDateTime(QDate(2025, 1, 1), QTime(10, 0)));
    g_xOpt.m_sBackupCustomPath = qs(xOut.path());
    g_xOpt.m_bAppPromptOnDbBackup = false;
    g_xOpt.m_bBackupOnceADay = false;
    _CUiResponder::_CScope xScope;
    struct Case
    {
        bool bStamp, bKeepExt;
        const char* pszName;
    };
    // The stamp goes between the base name and the suffix: t, then _20250101, then .kvx if it is
    // kept, then .bak. The four rows cover both switches in every combination.
    const Case vCases[] = {{false, false, "t.bak"},
                           {true, false, "t_20250101.bak"},
                           {false, true, "t.kvx.bak"},
                           {true, true, "t_20250101.kvx.bak"}};
    for (const Case& c : vCases) {
        g_xOpt.m_bBackupInsertDateStamp = c.bStamp;
        g_xOpt.m_bBackupKeepKvxExt = c.bKeepExt;
        // No answer is queued for these calls. With the question switched off no box may appear,
        // which the isEmpty check after the loop confirms.
        ASSERT_TRUE(m_pView->autoBackupDb()) << c.pszName;
        EXPECT_TRUE(QFileInfo::exists(qs(xOut.file(c.pszName)))) << c.pszName;
    }
    // The copy starts with the container's mark, matches the database file byte for byte
    // over its length, and opens with the same titles.
    const QString sBackup = qs(xOut.file("t.bak"));
    // Read as raw bytes; the mark checked next is four bytes long, a backslash followed by QSF.
    const QByteArray xBak = QByteArray::fromStdString(tarnel_test::readFileBytes(xOut.file("t.bak")));
    EXPECT_TRUE(xBak.startsWith("\\QSF"));
    // The -n limit stops the comparison at the length of the copy, so the database file may be
    // longer without failing. The test needs the cmp program: if it cannot be started, execute
    // gives a negative value and the check fails too.
    EXPECT_EQ(QProcess::execute(QStringLiteral("cmp"),
                                {QStringLiteral("-n"), QString::number(xBak.size()), sBackup, dbPath()}),
              0);
    {
        // Lives in its own block so that it is gone before the steps below change the time of this
        // same file and delete it.
        _CDbItem xCopy;
        int nErr = 0;
        ASSERT_TRUE(xCopy.open(sBackup, true, 0, QString(), nErr)) << nErr;
        EXPECT_EQ(xCopy.getHint(item("B") + QLatin1Char('/')), QStringLiteral("B"));
    }
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());

    // Once a day: today's file exists, so the next try is skipped without a word.
    g_xOpt.m_bBackupOnceADay = true;
    // With stamp and suffix off the target is t.bak again, the file whose time is set next.
    g_xOpt.m_bBackupInsertDateStamp = false;
    g_xOpt.m_bBackupKeepKvxExt = false;
    {
        // The system stamped the file with the machine's real date, which is not the fixed
        // 2025-01-01. Setting it to 08:00 of that day makes it a backup from two hours before the
        // test's "now".
        QFile f(sBackup);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            f.setFileTime(QDateTime(QDate(2025, 1, 1), QTime(8, 0)), QFileDevice::FileModificationTime));
    }
    // A skipped backup returns false just like a refused one; the empty message list is what tells
    // the two apart.
    EXPECT_FALSE(m_pView->autoBackupDb());
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());

    // The question: No writes nothing.
    g_xOpt.m_bBackupOnceADay = false;
    g_xOpt.m_bAppPromptOnDbBackup = true;
    // Takes the earlier copy away, so that a file found after the call could only have been
    // written by it.
    ASSERT_TRUE(QFile::remove(sBackup));
    // Answers are queued before the call that opens the box, since the call does not return until
    // the box is closed.
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnNo));
    EXPECT_FALSE(m_pView->autoBackupDb());
    EXPECT_FALSE(QFileInfo::exists(sBackup));
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_TRUE(_CUiResponder::shown().at(0).text().contains(QStringLiteral("-> ") + sBackup));
    // The question offers no Cancel button, so No is the way to decline.
    EXPECT_FALSE(_CUiResponder::shown().at(0).vBtnIds.contains(QMsgBox::BtnCancel));

    // A missing custom folder warns on every try.
    g_xOpt.m_sBackupCustomPath = qs(xOut.file("gone"));
    // One answer for each of the two tries; the warning is expected again on the second and is not
    // held back after the first.
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnOK));
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnOK));
    EXPECT_FALSE(m_pView->autoBackupDb());
    EXPECT_FALSE(m_pView->autoBackupDb());
    EXPECT_EQ(countShown("custom backup folder does not exist"), 2);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// With the suffix not kept, swapping the suffix of x.bak for .bak would give x.bak again, the
// database itself. The backup must take another name, x.bak.bak, and leave the source bytes as
// they were.
TEST_F(ViewTest, ADatabaseNamedBakIsNeverItsOwnBackup)
{
    _CKeepSettings xKeep;
    const QString sPath = qs(m_xDir.file("x.bak"));
    auto pDb = std::make_unique<_CDbItem>();
    int nErr = 0;
    ASSERT_TRUE(pDb->create(sPath, 0, QString(), true, nErr));
    ASSERT_TRUE(pDb->commitChanges(nErr));
    // Taken after the commit, so the later comparison sees just what the backup did to the file.
    const std::string xBefore = tarnel_test::readFileBytes(m_xDir.file("x.bak"));
    m_pWnd->m_vOpen << sPath;
    // The view gets the raw pointer while pDb keeps ownership, so the view must go first.
    auto* pView = new QDbView(m_pWnd.get(), pDb.get(), 0);
    // Without a custom folder the backup lands beside the database, which is why x.bak.bak is
    // looked for in the same directory.
    g_xOpt.m_sBackupCustomPath.clear();
    g_xOpt.m_bAppPromptOnDbBackup = false;
    g_xOpt.m_bBackupOnceADay = false;
    g_xOpt.m_bBackupInsertDateStamp = false;
    g_xOpt.m_bBackupKeepKvxExt = false;
    EXPECT_TRUE(pView->autoBackupDb());
    EXPECT_EQ(tarnel_test::readFileBytes(m_xDir.file("x.bak")), xBefore);
    EXPECT_TRUE(QFileInfo::exists(qs(m_xDir.file("x.bak.bak"))));
    // Deleted here while the database still exists; pDb frees it when the test body ends.
    delete pView;
}

// Runs the same backup twice against an existing target: No has to leave the old content, Yes has
// to replace it.
TEST_F(ViewTest, ManualBackupAsksBeforeOverwriting)
{
    _CKeepSettings xKeep;
    tarnel_test::TempDir xOut;
    makeView();
    // A short content that cannot be mistaken for a backup, so either outcome shows in the bytes.
    ASSERT_TRUE(tarnel_test::writeFileBytes(xOut.file("t.bak"), "old"));
    _CUiResponder::_CScope xScope;
    // Values for the backup dialog, by field name. With stamp and suffix both off the target is
    // t.bak, the file written above.
    const QVariantMap mFields{{"Folder", qs(xOut.path())}, {"Datestamp", false}, {"KeepSuffix", false}};
    _CUiResponder::push(_CAnswer::accept(mFields));
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnNo));
    m_pView->backupDbManually();
    EXPECT_EQ(tarnel_test::readFileBytes(xOut.file("t.bak")), "old");
    // Entry 0 is the backup dialog itself and entry 1 the question about overwriting.
    EXPECT_TRUE(_CUiResponder::shown().at(1).text().contains(QStringLiteral("File already exists")));
    _CUiResponder::push(_CAnswer::accept(mFields));
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnYes));
    // The second run shows three boxes in this order: the dialog, the overwrite question and the
    // success notice.
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnOK));
    m_pView->backupDbManually();
    // The container's mark at the start shows that the backup has taken the place of "old".
    EXPECT_EQ(tarnel_test::readFileBytes(xOut.file("t.bak")).substr(0, 4), "\\QSF");
    EXPECT_TRUE(_CUiResponder::shown().back().text().contains(QStringLiteral("Successfully created backup")));
    EXPECT_TRUE(
        _CUiResponder::shown().back().text().contains(QStringLiteral("-> ") + qs(xOut.file("t.bak"))));
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

namespace {
// Trashes n files of item A.
void trashFiles(_CDbItem& xDb, const QString& sItem, int n)
{
    for (int i = 0; i < n; ++i) {
        const QString sPath = sItem + QStringLiteral("/f%1.txt").arg(i);
        QByteArray x(20000, Qt::Uninitialized);
        // Holds the state of the byte generator and hides the parameter n inside the loop body;
        // the loop condition still reads the parameter. The start value depends on i, so the files
        // differ from each other but are the same on every run.
        quint32 n = 2654435761u * quint32(i + 1);
        for (char& c : x) {
            n = n * 1664525u + 1013904223u; // bytes that do not compress
            // Takes the top eight bits because the low bits of such a generator repeat quickly:
            // with an odd factor and an odd addend the lowest bit just flips at every step.
            c = char(n >> 24);
        }
        ASSERT_GE(xDb.importFileFromMem(sPath, x.constData(), x.size(), false), 0);
        // The file is imported first and then trashed, so its bytes stay in the storage until a
        // purge.
        ASSERT_TRUE(xDb.trashFile(sPath, false));
    }
}
} // namespace

// Follows one purge through its three boxes and measures the file before and after, then empties a
// bin that has nothing in it.
TEST_F(ViewTest, EmptyingTheRecycleBinAndOptimizing)
{
    _CKeepSettings xKeep;
    trashFiles(*m_pDb, item("A"), 3);
    makeView();
    // Writes the trashed files out, so that the sizes taken below include them.
    ASSERT_TRUE(m_pView->commitChanges());
    tarnel_test::TempDir xOut;
    const QString sDump = qs(xOut.file("d.bak"));
    // Used as the amount of stored data before the purge: three files of 20000 bytes that do not
    // compress must bring it above 60000.
    const qint64 nBefore = m_pDb->dumpStorage(sDump);
    const qint64 nFileBefore = QFileInfo(m_pDb->dbFilePath()).size();
    g_xOpt.m_bAppPromptOnDbMaintenance = true;
    g_xOpt.m_bBackupOnDbMaintenance = false;
    _CUiResponder::_CScope xScope;
    // The order of the answers is the order of the boxes; swapping the steps of the purge would
    // give an answer to the wrong box.
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnYes)); // purge
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnYes)); // and optimize
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnOK));  // optimized
    m_pView->emptyRecycleBin();
    ASSERT_EQ(_CUiResponder::shown().size(), 3);
    // The second box has two jobs: it reports how many entries went and asks whether to optimize.
    EXPECT_TRUE(_CUiResponder::shown().at(1).text().contains(
        QStringLiteral("Total 3 item(s) have been permanently deleted from within the database.")));
    EXPECT_TRUE(_CUiResponder::shown().at(1).text().contains(QStringLiteral("optimization for file size")));
    EXPECT_TRUE(_CUiResponder::shown().at(2).text().contains(QStringLiteral("Successfully optimized")));
    // The run must leave both maintenance settings as the user had them.
    EXPECT_TRUE(g_xOpt.m_bAppPromptOnDbMaintenance);
    EXPECT_FALSE(g_xOpt.m_bBackupOnDbMaintenance);
    EXPECT_GT(nBefore, 60000);
    // About 60000 bytes were purged; asking for 50000 leaves room for what the storage needs for
    // itself.
    EXPECT_LT(QFileInfo(m_pDb->dbFilePath()).size(), nFileBefore - 50000)
        << "the purged space is cut off the file";
    EXPECT_EQ(_CUiResponder::unanswered(), 0);

    // Nothing left: one commit, the notice, no question.
    g_xOpt.m_bAppPromptOnDbMaintenance = false;
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnOK));
    m_pView->emptyRecycleBin();
    // One box more than the three above, at index 3, so neither a purge question nor an offer to
    // optimize was shown.
    ASSERT_EQ(_CUiResponder::shown().size(), 4);
    EXPECT_TRUE(_CUiResponder::shown().at(3).text().contains(QStringLiteral("No trashed entries found.")));
    EXPECT_FALSE(m_pView->isDirty());
}

// Covers two ways a purge is cut short: the backup that should come first fails, or the user
// presses Esc while it runs.
TEST_F(ViewTest, MaintenanceStopsAtAFailedBackupAndEscEndsThePurge)
{
    _CKeepSettings xKeep;
    trashFiles(*m_pDb, item("A"), 3);
    makeView();
    ASSERT_TRUE(m_pView->commitChanges());
    g_xOpt.m_bAppPromptOnDbMaintenance = false;
    // Backup before maintenance is on while both questions are off, so the warning about the
    // folder is the one box to expect.
    g_xOpt.m_bBackupOnDbMaintenance = true;
    g_xOpt.m_bAppPromptOnDbBackup = false;
    _CUiResponder::_CScope xScope;
    // A backup folder that is gone: the warning, and nothing purged.
    g_xOpt.m_sBackupCustomPath = qs(m_xDir.file("gone"));
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnOK));
    m_pView->emptyRecycleBin();
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_TRUE(
        _CUiResponder::shown().at(0).text().contains(QStringLiteral("custom backup folder does not exist")));
    std::vector<_CQsfEntryEx> v;
    // The trashed files are still counted here, so three entries mean that the purge did not
    // begin.
    m_pDb->listFiles(item("A"), v, true);
    EXPECT_EQ(v.size(), 3u);
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnOK));
    // Optimizing goes through the same backup step: the second box is again the warning, and no
    // success notice follows it.
    m_pView->optimizeForSize();
    EXPECT_EQ(_CUiResponder::shown().size(), 2);

    // Esc at the first step of the purge ends it early: fewer than three go.
    g_xOpt.m_sBackupCustomPath.clear();
    // With the backup off and the folder cleared, nothing stops the purge before it starts; just
    // the Esc can end it.
    g_xOpt.m_bBackupOnDbMaintenance = false;
    _CProgressHook::_CScope xEsc(1, true);
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnOK));
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnNo));
    m_pView->emptyRecycleBin();
    // The vector still holds the three entries from the first listing.
    v.clear();
    m_pDb->listFiles(item("A"), v, true);
    // Holds with one, two or three files left: the exact step at which the purge stops is left
    // open, but it must not have removed them all.
    EXPECT_GT(v.size(), 0u);
}

// Walks through the states of the index file, missing, empty, 2048 bytes and missing again, and
// reads what the boxes say about it. No is given to each question, so the file and the setting
// have to stay.
TEST_F(ViewTest, IndexMaintenanceAsksWithThePathAndKeepsTheSetting)
{
    _CKeepSettings xKeep;
    makeView();
    g_xOpt.m_bAppPromptOnDbMaintenance = true;
    g_xOpt.m_bIndexAutoExecOnSave = true;
    // The database names its own index file; the boxes must show exactly this path.
    const QString sIndex = m_pDb->makeIndexFileName();
    (void)QFile::remove(sIndex);
    _CUiResponder::_CScope xScope;
    // No index yet: the bare path; No keeps the setting.
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnNo));
    m_pView->updateIndexData();
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    // vLines is compared by whole lines, so a path followed by a size would not match here.
    EXPECT_TRUE(_CUiResponder::shown().at(0).vLines.contains(sIndex));
    EXPECT_TRUE(g_xOpt.m_bIndexAutoExecOnSave);
    // An empty index file: "[-- Byte]" in the purge question.
    ASSERT_TRUE(tarnel_test::writeFileBytes(sIndex.toStdString(), ""));
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnNo));
    m_pView->clearIndexData();
    // For zero bytes the size reads "--" instead of a number.
    EXPECT_TRUE(_CUiResponder::shown().back().vLines.contains(sIndex + QStringLiteral(" [-- Byte]")));
    EXPECT_TRUE(QFileInfo::exists(sIndex));
    // With a size: "path (size)"; the warning when the file is gone.
    ASSERT_TRUE(tarnel_test::writeFileBytes(sIndex.toStdString(), std::string(2048, 'x')));
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnNo));
    m_pView->updateIndexData();
    // 2048 bytes are 2 x 1024, hence 2.0 KiB. The full text is printed on failure to show which
    // form was used.
    EXPECT_TRUE(_CUiResponder::shown().back().vLines.contains(sIndex + QStringLiteral(" (2.0 KiB)")))
        << _CUiResponder::shown().back().text().toStdString();
    ASSERT_TRUE(QFile::remove(sIndex));
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnOK));
    // With no file there is nothing to ask about, so OK for a warning is queued instead of a No.
    m_pView->clearIndexData();
    EXPECT_TRUE(
        _CUiResponder::shown().back().text().contains(QStringLiteral("The index data file not found.")));
    EXPECT_TRUE(g_xOpt.m_bIndexAutoExecOnSave);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// The folder comes back as soon as the button is clicked, while the dialog is still open. The view
// therefore has to refresh its outline even when the dialog is then dismissed.
TEST_F(ViewTest, UndeleteRefreshesUnderEachRestoredFolderAlsoAfterEsc)
{
    const QString sSub = item("A") + QStringLiteral("/Sub/");
    ASSERT_TRUE(m_pDb->getFolder(sSub, true));
    ASSERT_TRUE(m_pDb->setHint(sSub, QStringLiteral("Sub")));
    ASSERT_TRUE(m_pDb->trashFolder(sSub, false));
    makeView();
    // Another item is current, so the later check can show that refreshing A does not move the
    // user away from B.
    ASSERT_TRUE(m_pView->setCurInfoItem(item("B"), QString(), false));
    // Loads A's children now, without Sub. The branch is already filled, so the restored folder
    // can appear just through a refresh.
    m_pView->outlineView()->ensureChildItems(item("A") + QLatin1Char('/'), false);
    EXPECT_EQ(m_pView->outlineView()->itemOf(sSub, false), nullptr);
    _CUiResponder::_CScope xScope;
    // The function runs while the dialog is open, and the cast relies on the next dialog being the
    // undelete one.
    _CUiResponder::push(_CAnswer::interact([&](QDialog* pDlg) {
        auto& d = *static_cast<QDlgUndelete*>(pDlg);
        // A trashed folder is listed under a changed name: Sub becomes Sub.~.1.
        QTreeWidgetItem* p = d.outline()->itemOf(item("A") + QStringLiteral("/Sub.~.1/"), true);
        ASSERT_NE(p, nullptr);
        d.outline()->setCurItem(p, true);
        d.findChild<QPushButton*>(QStringLiteral("UndeleteFolders"))->click();
        // Ends the dialog the way Esc does, after the restoring has been done.
        d.reject();
    }));
    m_pView->undeleteItems();
    EXPECT_TRUE(m_pDb->isFolder(sSub));
    EXPECT_NE(m_pView->outlineView()->itemOf(sSub, false), nullptr);
    EXPECT_EQ(m_pView->curInfoItem(), item("B") + QLatin1Char('/'));
    EXPECT_TRUE(m_pView->isRelationPaneVisible());
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// An item deleted and put back from the recycle bin is found again after the next save,
// with everything below it, without rebuilding the index by hand.
TEST_F(ViewTest, AnItemPutBackFromTheRecycleBinIsFoundAfterTheSave)
{
    _CKeepSettings xKeep;
    ASSERT_TRUE(initIndexing());
    // Makes each save bring the index up to date; after the first build the test does not index
    // again itself.
    g_xOpt.m_bIndexAutoExecOnSave = true;
    const QString sA = item("A") + QLatin1Char('/');
    const QString sSub = sA + QStringLiteral("Sub/");
    ASSERT_TRUE(m_pDb->getFolder(sSub, true));
    // This word is in the title alone. The others are in A's note, in Sub's note and in an
    // attached file, so each kind of content is followed.
    ASSERT_TRUE(m_pDb->setHint(sSub, QStringLiteral("subtitlew")));
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("topnotew"));
    writeNote(item("A/Sub"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("subnotew"));
    writeNote(item("A/Sub"), QStringLiteral("att.txt"), QStringLiteral("subattw"));
    m_pDb->indexDb();
    makeView();
    // Queries the index directly and turns each hit's index path back into a database path. No hit
    // gives an empty list.
    auto fnFound = [this](const char* pszWord) {
        QStringList v;
        _CIndexDb::_COccurs m;
        (void)m_pDb->m_xIndexDb.query(QLatin1String(pszWord), m);
        for (const auto& x : m)
            v << m_pDb->_restoreQsfPathFromIndex(m_pDb->m_xIndexDb.pathOf(x.first), false);
        return v;
    };
    const char* vWords[] = {"topnotew", "subtitlew", "subnotew", "subattw"};
    // The starting point: without one hit for each word here, the empty results after trashing
    // would say nothing.
    for (const char* psz : vWords)
        ASSERT_EQ(fnFound(psz).size(), 1) << psz;

    // Trashes through the outline pane, as a user would, and not directly in the database.
    m_pView->outlineView()->trashItem(m_pView->outlineView()->itemOf(sA, true));
    ASSERT_FALSE(m_pDb->isFolder(sA));
    // The save is what takes A and everything under it out of the index.
    ASSERT_TRUE(m_pView->commitChanges());
    for (const char* psz : vWords)
        EXPECT_TRUE(fnFound(psz).isEmpty()) << psz;

    _CUiResponder::_CScope xScope;
    _CUiResponder::push(_CAnswer::interact([&](QDialog* pDlg) {
        auto& d = *static_cast<QDlgUndelete*>(pDlg);
        // The whole item was trashed, so A itself carries the changed name A.~.1 and Sub sits
        // below it.
        QTreeWidgetItem* p = d.outline()->itemOf(item("A") + QStringLiteral(".~.1/"), true);
        ASSERT_NE(p, nullptr);
        d.outline()->setCurItem(p, true);
        d.findChild<QPushButton*>(QStringLiteral("UndeleteFolders"))->click();
        d.accept();
    }));
    m_pView->undeleteItems();
    ASSERT_TRUE(m_pDb->isFolder(sSub));
    ASSERT_TRUE(m_pView->commitChanges());
    // The paths must be the original ones; a hit under A.~.1 would mean that the trashed name got
    // into the index.
    EXPECT_EQ(fnFound("topnotew"), QStringList{sA + QStringLiteral("_~_~_notes.txt")});
    EXPECT_EQ(fnFound("subtitlew"), QStringList{sSub});
    EXPECT_EQ(fnFound("subnotew"), QStringList{sSub + QStringLiteral("_~_~_notes.txt")});
    EXPECT_EQ(fnFound("subattw"), QStringList{sSub + QStringLiteral("att.txt")});
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// A note saved while the index cannot be written (its folder made read-only): the note is
// stored, the user is told once that searches may miss recent changes and what to do, and
// the index counts as outdated, also when the database is opened again; once the folder is
// writable again, the next save brings in what the failed saves missed.
TEST_F(ViewTest, AnIndexThatCannotBeSavedIsToldOnceAndMarkedOutdated)
{
    _CKeepSettings xKeep;
    ASSERT_TRUE(initIndexing());
    g_xOpt.m_bIndexAutoExecOnSave = true;
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("firstword"));
    m_pDb->indexDb();
    makeView();
    ASSERT_FALSE(m_pDb->isIndexOutdated());
    // Entries count as changed in whole seconds: the edits below come a second later.
    const qint64 tIndexed = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDateTime::currentSecsSinceEpoch() > tIndexed; }, 3000));
    const QString sFolder = QFileInfo(dbPath()).absolutePath();
    const QFileDevice::Permissions xOld = QFile::permissions(sFolder);
    // Without write permission on the folder no new file can be made in it, while the existing
    // database file can still be written. So the note gets stored although the index fails.
    ASSERT_TRUE(QFile::setPermissions(sFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                   QFileDevice::ReadGroup | QFileDevice::ExeGroup));
    _CUiResponder::_CScope xScope;
    {
        // Permission bits do not hold back a user such as root, who would write the index all the
        // same; ok() has to confirm the switch before the test goes on.
        tarnel_test::NoPermissionOverride xUser;
        ASSERT_TRUE(xUser.ok());
        // Two failing saves, because one could not show that the warning is not repeated. Each
        // word starts with a space to keep it apart from the text before it.
        for (const char* psz : {" secondword", " thirdword"}) {
            ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
            m_pView->plainEdit()->setFocus();
            m_pView->plainEdit()->moveCursor(QTextCursor::End);
            QTest::keyClicks(m_pView->plainEdit(), QLatin1String(psz));
            ASSERT_TRUE(m_pView->isDirty()) << psz;
            // An OK is queued in both rounds although one warning is expected; a second one would
            // show up in the count below.
            _CUiResponder::push(_CAnswer::button(QMsgBox::BtnOK));
            // The save counts as successful although the index could not be written, since the
            // note itself is stored.
            EXPECT_TRUE(m_pView->commitChanges()) << psz;
        }
        EXPECT_TRUE(m_pDb->isIndexOutdated());
        // Opened again, the folder still read-only: the index is still outdated.
        reopen();
        EXPECT_TRUE(m_pDb->isIndexOutdated());
    }
    (void)QFile::setPermissions(sFolder, xOld);
    EXPECT_EQ(m_pDb->loadText(item("A") + QStringLiteral("/_~_~_notes.txt"), QStringLiteral("auto")),
              QStringLiteral("firstword secondword thirdword"));
    // Checked with ASSERT because the next line takes entry 0 of the list.
    ASSERT_EQ(countShown("could not be saved"), 1);
    const _CUiResponder::_CShown& x = _CUiResponder::shown().at(0);
    EXPECT_EQ(x.sKind, QStringLiteral("Warning"));
    EXPECT_TRUE(x.text().contains(QStringLiteral("searches may miss recent changes")));
    EXPECT_TRUE(x.text().contains(QStringLiteral("Maintenance - Update search index")));
    EXPECT_TRUE(x.vLines.contains(m_pDb->makeIndexFileName()));
    EXPECT_TRUE(x.text().contains(QStringLiteral("readonly"))) << x.text().toStdString();
    // Writable again: the next save takes in what the database recorded since the index's
    // last save.
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    m_pView->plainEdit()->setFocus();
    m_pView->plainEdit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(m_pView->plainEdit(), QStringLiteral(" fourthword"));
    EXPECT_TRUE(m_pView->commitChanges());
    EXPECT_FALSE(m_pDb->isIndexOutdated());
    // The index is queried directly below, so it is opened first.
    ASSERT_TRUE(m_pDb->openIndex(true));
    for (const char* psz : {"secondword", "thirdword", "fourthword"}) {
        _CIndexDb::_COccurs m;
        // The second and third words were typed during the failed saves. Finding them shows that
        // the save caught up on those and did not index just the last edit.
        EXPECT_EQ(m_pDb->m_xIndexDb.query(QLatin1String(psz), m), 1) << psz;
    }
    // The count is over the whole scope: still one, so the successful save added no further
    // warning.
    EXPECT_EQ(countShown("could not be saved"), 1);
}
