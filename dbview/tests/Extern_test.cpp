// Attachments edited in outside programs: shell stand-ins that edit in place, replace the
// file, or fail; the real file watcher carries their changes back into the database.
#include "dbview/tests/DbViewTestEnv.h"

#include "core/LocalFile.h"
#include "settings/AppSettings.h"
#include "widgets/QMsgBox.h"
#include "widgets/UiResponder.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTest>

#include <sys/stat.h>

using namespace dbview_test;

namespace {
// An executable shell script in the folder; its path.
QString script(const tarnel_test::TempDir& xDir, const char* pszName, const std::string& sBody)
{
    const QString sPath = qs(xDir.file(pszName));
    EXPECT_TRUE(tarnel_test::writeFileBytes(xDir.file(pszName), "#!/bin/sh\n" + sBody));
    QFile::setPermissions(sPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return sPath;
}

int trashedVersions(_CDbItem& xDb, const QString& sFolder, const QString& sName)
{
    std::vector<_CQsfEntryEx> v;
    xDb.listFiles(sFolder, v, true);
    int n = 0;
    for (const _CQsfEntryEx& x : v)
        n += (x.isTrashed() && x.sName.startsWith(sName + QStringLiteral(".~."))) ? 1 : 0;
    return n;
}

void setCopyTime(const QString& sPath, qint64 nSecsFromNow)
{
    QFile f(sPath);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        f.setFileTime(QDateTime::currentDateTime().addSecs(nSecsFromNow), QFileDevice::FileModificationTime));
}
} // namespace

class ExternTest : public ViewTest
{
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        m_sKeepTemp = g_xOpt.m_sAppPathTempFiles;
        g_xOpt.m_sAppPathTempFiles = qs(m_xTemp.path());
        // Each stand-in dates its edit a few seconds ahead (an edit within the second of
        // the copy would not count as newer); the offset grows with every run.
        m_sAppend = script(m_xBin, "append.sh",
                           "n=$(cat \"$0.n\" 2>/dev/null || echo 5); echo $((n+5)) > \"$0.n\"\n"
                           "printf ' appended' >> \"$1\"\n"
                           "touch -d \"@$(( $(date +%s) + n ))\" \"$1\"\n");
        m_sReplace = script(m_xBin, "replace.sh",
                            "t=\"$(dirname \"$1\")/.tmp.$$\"\nprintf 'replaced' > \"$t\"\n"
                            "touch -d \"@$(( $(date +%s) + 100 ))\" \"$t\"\nmv \"$t\" \"$1\"\n");
        m_sFail = script(m_xBin, "fail.sh", "exit 3\n");
        m_sRecord =
            script(m_xBin, "record.sh", "printf '%s|' \"$1\" >> \"$0.log\"\ncat \"$1\" >> \"$0.log\"\n");
    }
    void TearDown() override
    {
        ViewTest::TearDown();
        g_xOpt.m_sAppPathTempFiles = m_sKeepTemp;
    }
    QByteArray recorded()
    {
        return QByteArray::fromStdString(tarnel_test::readFileBytes(m_xBin.file("record.sh.log")));
    }
    // Waits for the stored attachment to hold the text.
    bool storedBecomes(const QString& sPath, const QByteArray& x)
    {
        return QTest::qWaitFor([&] { return stored(*m_pDb, sPath) == x; }, 10000);
    }

    tarnel_test::TempDir m_xTemp, m_xBin;
    QString m_sKeepTemp, m_sAppend, m_sReplace, m_sFail, m_sRecord;
};

TEST_F(ExternTest, BothEditingStylesAreWrittenBackAndWatchedAgain)
{
    const QString sDoc = item("A") + QStringLiteral("/doc.txt");
    ASSERT_GE(m_pDb->importFileFromMem(sDoc, "base", 4, false), 0);
    makeView();

    // Edited in place.
    ASSERT_TRUE(m_pView->openQsfFileWith(sDoc, m_sAppend));
    const QString sCopy = m_pDb->m_xExternOpens.peerOf(sDoc);
    ASSERT_FALSE(sCopy.isEmpty());
    EXPECT_EQ(QFileInfo(sCopy).fileName(), QStringLiteral("doc.txt"));
    // The copy sits in a folder of this user that nobody else may enter.
    const QFileInfo xFolder(QFileInfo(sCopy).absolutePath());
    EXPECT_TRUE(xFolder.absolutePath().startsWith(QFileInfo(qs(m_xTemp.path())).absoluteFilePath()));
    EXPECT_EQ(int(xFolder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther)), 0);
    EXPECT_EQ(m_pView->getWatchListLength(), 1);
    ASSERT_TRUE(storedBecomes(sDoc, "base appended"));
    EXPECT_EQ(trashedVersions(*m_pDb, item("A"), QStringLiteral("doc.txt")), 1);
    EXPECT_TRUE(m_pDb->m_xExternOpens.watcher().files().contains(sCopy));

    // Replaced by a renamed temporary file: the copy is reused, its change captured, and
    // it is watched again.
    ASSERT_TRUE(m_pView->openQsfFileWith(sDoc, m_sReplace));
    EXPECT_EQ(m_pDb->m_xExternOpens.peerOf(sDoc), sCopy);
    ASSERT_TRUE(storedBecomes(sDoc, "replaced"));
    EXPECT_EQ(trashedVersions(*m_pDb, item("A"), QStringLiteral("doc.txt")), 2);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return m_pDb->m_xExternOpens.watcher().files().contains(sCopy); }, 5000));

    // A program that exits with an error still ran; a missing program did not.
    EXPECT_TRUE(m_pView->openQsfFileWith(sDoc, m_sFail));
    EXPECT_FALSE(m_pView->openQsfFileWith(sDoc, qs(m_xBin.file("missing.sh"))));
}

TEST_F(ExternTest, CopiesAreReusedRefreshedAndRenewed)
{
    const QString sDoc = item("A") + QStringLiteral("/doc.txt");
    ASSERT_GE(m_pDb->importFileFromMem(sDoc, "one", 3, false), 0);
    makeView();
    ASSERT_TRUE(m_pView->openQsfFileWith(sDoc, m_sRecord));
    const QString sCopy = m_pDb->m_xExternOpens.peerOf(sDoc);
    EXPECT_EQ(recorded(), (sCopy + QStringLiteral("|one")).toUtf8());

    // The database is newer than the copy: the copy is refreshed before the program runs.
    ASSERT_GE(m_pDb->importFileFromMem(sDoc, "two", 3, true), 0);
    setCopyTime(sCopy, -100);
    ASSERT_TRUE(m_pView->openQsfFileWith(sDoc, m_sRecord));
    EXPECT_EQ(recorded(), (sCopy + QStringLiteral("|one") + sCopy + QStringLiteral("|two")).toUtf8());
    EXPECT_EQ(m_pDb->m_xExternOpens.entries().size(), 1u);

    // A copy deleted from disk: a new copy takes the old record's place and is watched,
    // so that its edits reach the database.
    // The warning for the vanished copy comes after its 800 ms grace.
    _CUiResponder::_CScope xScope;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    ASSERT_TRUE(QFile::remove(sCopy));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !_CUiResponder::shown().isEmpty(); }, 5000));
    EXPECT_TRUE(_CUiResponder::shown().at(0).text().contains(QStringLiteral("Stopped watching")));
    EXPECT_TRUE(_CUiResponder::shown().at(0).text().contains(sCopy));

    ASSERT_TRUE(m_pView->openQsfFileWith(sDoc, m_sAppend));
    const QString sNew = m_pDb->m_xExternOpens.peerOf(sDoc);
    ASSERT_FALSE(sNew.isEmpty());
    EXPECT_EQ(m_pDb->m_xExternOpens.entries().size(), 1u);
    EXPECT_TRUE(m_pDb->m_xExternOpens.watcher().files().contains(sNew));
    EXPECT_TRUE(storedBecomes(sDoc, "two appended"));
}

TEST_F(ExternTest, ShortcutsRunOnTheTargetOrNotAtAll)
{
    ASSERT_TRUE(tarnel_test::writeFileBytes(m_xBin.file("target.txt"), "outside"));
    const QString sTarget = qs(m_xBin.file("target.txt"));
    const QString sLocal = item("A") + QStringLiteral("/local.txt");
    ASSERT_GE(m_pDb->createFileShortcut(sLocal, sTarget, false), 0);
    const QString sWeb = item("A") + QStringLiteral("/web.url");
    ASSERT_GT(m_pDb->createShortcut(sWeb, QStringLiteral("http://127.0.0.1:9/x")), 0);
    makeView();
    ASSERT_TRUE(m_pView->openQsfFileWith(sLocal, m_sRecord));
    EXPECT_EQ(recorded(), (sTarget + QStringLiteral("|outside")).toUtf8());
    EXPECT_EQ(m_pView->getWatchListLength(), 0);
    EXPECT_TRUE(m_pDb->m_xExternOpens.entries().empty());
    EXPECT_FALSE(m_pView->openQsfFileWith(sWeb, m_sRecord));
    EXPECT_EQ(recorded(), (sTarget + QStringLiteral("|outside")).toUtf8());
}

TEST(ExternCopies, PrivateFolderAndNumberedNames)
{
    tarnel_test::TempDir xTemp;
    const QString sKeep = g_xOpt.m_sAppPathTempFiles;
    g_xOpt.m_sAppPathTempFiles = qs(xTemp.path());
    const QString sFolder = QDbView::privateCopyFolder();
    ASSERT_FALSE(sFolder.isEmpty());
    struct stat st = {};
    ASSERT_EQ(::lstat(QFile::encodeName(sFolder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    struct Case
    {
        const char* pszName;
        const char* pszLeaf;
    };
    const Case vCases[] = {
        {"report.tar.gz", "report.tar.gz"},
        {"report.tar.gz", "report_1.tar.gz"},
        {"report.tar.gz", "report_2.tar.gz"},
        {"plain", "plain"},
        {"plain", "plain_1."},
        {"..", "attachment"},
        {"", "attachment_1."},
    };
    for (const Case& c : vCases)
        EXPECT_EQ(QFileInfo(QDbView::createCopyFile(sFolder, QLatin1String(c.pszName))).fileName(),
                  QLatin1String(c.pszLeaf))
            << c.pszName;
    // A link in place of the folder is refused.
    ASSERT_TRUE(QDir(sFolder).removeRecursively());
    ASSERT_TRUE(QFile::link(qs(xTemp.path()), sFolder));
    EXPECT_TRUE(QDbView::privateCopyFolder().isEmpty());
    g_xOpt.m_sAppPathTempFiles = sKeep;
}

// An outside program saving in place (truncate, then write in pieces) is stored back once,
// whole, after the copy stopped changing; a copy left empty is stored only when the user
// says so.
TEST_F(ExternTest, InPlaceSavesAreTakenWholeAndAnEmptiedCopyIsAskedAbout)
{
    const QString sDoc = item("A") + QStringLiteral("/doc.txt");
    ASSERT_GE(m_pDb->importFileFromMem(sDoc, "base", 4, false), 0);
    makeView();
    const QString sPieces = script(m_xBin, "pieces.sh",
                                   ": > \"$1\"\nsleep 0.15\nprintf 'first' >> \"$1\"\nsleep 0.15\n"
                                   "printf ' second' >> \"$1\"\nsleep 0.15\nprintf ' third' >> \"$1\"\n");
    ASSERT_TRUE(m_pView->openQsfFileWith(sDoc, sPieces));
    ASSERT_TRUE(storedBecomes(sDoc, "first second third"));
    // Only the whole file went in: the old version is the one trashed, nothing between.
    EXPECT_EQ(trashedVersions(*m_pDb, item("A"), QStringLiteral("doc.txt")), 1);

    const QString sEmpty = script(m_xBin, "empty.sh", ": > \"$1\"\n");
    _CUiResponder::_CScope xScope;
    for (const bool bYes : {false, true}) {
        const int nShown = _CUiResponder::shown().size();
        _CUiResponder::push(_CUiResponder::_CAnswer::button(bYes ? QMsgBox::BtnYes : QMsgBox::BtnNo));
        ASSERT_TRUE(m_pView->openQsfFileWith(sDoc, sEmpty));
        ASSERT_TRUE(QTest::qWaitFor([&] { return _CUiResponder::shown().size() > nShown; }, 10000)) << bYes;
        const _CUiResponder::_CShown& x = _CUiResponder::shown().at(nShown);
        EXPECT_EQ(x.sKind, QStringLiteral("Question"));
        EXPECT_TRUE(x.text().contains(QStringLiteral("Replace the stored file with an empty one?")));
        EXPECT_TRUE(x.vLines.contains(m_pDb->m_xExternOpens.peerOf(sDoc)));
        EXPECT_EQ(stored(*m_pDb, sDoc), bYes ? QByteArray() : QByteArray("first second third")) << bYes;
        if (!bYes) {
            // The copy gets its contents back for the next run (refreshed: the database is newer).
            setCopyTime(m_pDb->m_xExternOpens.peerOf(sDoc), -100);
        }
    }
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// An outside program that empties its copy and writes it anew while the question about the
// empty copy waits: the question goes by itself once the copy has its contents back, and
// the full copy is stored (the empty one never is).
TEST_F(ExternTest, TheEmptiedCopyQuestionGoesWhenTheCopyIsWrittenAgain)
{
    const QString sDoc = item("A") + QStringLiteral("/doc.txt");
    ASSERT_GE(m_pDb->importFileFromMem(sDoc, "base", 4, false), 0);
    makeView();
    const QString sEmpty = script(m_xBin, "empty.sh", ": > \"$1\"\n");
    _CUiResponder::_CScope xScope;
    bool bDone = false, bWentByItself = false;
    _CUiResponder::push(_CUiResponder::_CAnswer::interact([&](QDialog* pDlg) {
        // The program's save goes on while the user has not answered yet.
        QFile f(m_pDb->m_xExternOpens.peerOf(sDoc));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write("written again");
        f.close();
        bWentByItself = QTest::qWaitFor([pDlg] { return !pDlg->isVisible(); }, 10000);
        if (!bWentByItself) {
            for (QAbstractButton* p : pDlg->findChildren<QAbstractButton*>())
                if (p->property("nBtnID").toInt() == QMsgBox::BtnYes)
                    p->click();
        }
        bDone = true;
    }));
    ASSERT_TRUE(m_pView->openQsfFileWith(sDoc, sEmpty));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bDone; }, 15000));
    EXPECT_TRUE(bWentByItself);
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_TRUE(_CUiResponder::shown().at(0).text().contains(QStringLiteral("now empty")));
    EXPECT_NE(_CUiResponder::shown().at(0).nResult, int(QMsgBox::BtnYes));
    ASSERT_TRUE(storedBecomes(sDoc, "written again"));
    EXPECT_EQ(trashedVersions(*m_pDb, item("A"), QStringLiteral("doc.txt")), 1);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}
