// Backup dialog on a real database: the starting folder, the previewed name with both
// boxes (clock seam), a missing folder, blanks, Browse and the accepted path.
#include "dialogs/QDlgBackupDb.h"

#include "DialogsTestEnv.h"
#include "core/Clock.h"
#include "settings/AppSettings.h"
#include "testsupport/TempDir.h"
#include "widgets/UiResponder.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Drives the backup dialog without showing it: each test builds it over a new database in a
// temporary folder, changes its widgets by object name and reads the resulting path from the
// preview label. SetUp() resets the settings first, because the dialog takes its starting state
// from the global g_xOpt. A test that wants other settings therefore changes them before it
// constructs the dialog, and the database must outlive the dialog that borrows its pointer.
class QDlgBackupDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialogs_test::resetSettings();
        m_sDir = QString::fromStdString(m_xDir.path());
        // The database is reached through a symbolic link to its folder.
        QDir(m_sDir).mkdir(QStringLiteral("real"));
        QFile::link(m_sDir + QStringLiteral("/real"), m_sDir + QStringLiteral("/link"));
        m_pDb = dialogs_test::createDb(m_sDir + QStringLiteral("/link/Notes.kvx"));
        // A fatal failure here makes the framework skip the test body, so the tests use m_pDb
        // without checking it.
        ASSERT_TRUE(m_pDb);
    }
    QString preview(QDlgBackupDb& d) { return d.findChild<QLabel*>(QStringLiteral("Preview"))->text(); }
    // Declared before m_pDb and so destroyed after it: the database object goes first, then the
    // folder that holds its file.
    tarnel_test::TempDir m_xDir;
    QString m_sDir;
    std::unique_ptr<_CDbItem> m_pDb;
};

TEST_F(QDlgBackupDbTest, FolderPreviewAndBoxes)
{
    // The clock must stay fixed while the dialog lives, since the preview is rebuilt on every
    // change; this day gives the stamp 20261214.
    const _CClock::_CFixed xNow(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    QDlgBackupDb d(nullptr, m_pDb.get());
    auto* pFolder = d.findChild<QLineEdit*>(QStringLiteral("Folder"));
    EXPECT_TRUE(pFolder->isReadOnly());
    // canonicalPath() also resolves links above the temporary folder, which plain concatenation
    // with m_sDir would miss.
    const QString sReal = QDir(m_sDir + QStringLiteral("/real")).canonicalPath();
    EXPECT_EQ(pFolder->text(), sReal); // links resolved
    EXPECT_EQ(preview(d), sReal + QStringLiteral("/Notes.bak"));
    d.findChild<QCheckBox*>(QStringLiteral("Datestamp"))->setChecked(true);
    EXPECT_EQ(preview(d), sReal + QStringLiteral("/Notes_20261214.bak"));
    d.findChild<QCheckBox*>(QStringLiteral("KeepSuffix"))->setChecked(true);
    EXPECT_EQ(preview(d), sReal + QStringLiteral("/Notes_20261214.kvx.bak"));

    // A chosen folder, with blanks around it; then a missing one falls back.
    QDir(m_sDir).mkdir(QStringLiteral("bak"));
    // Read-only stops typing only; setText() still changes the field and refreshes the preview.
    pFolder->setText(QStringLiteral("  ") + m_sDir + QStringLiteral("/bak  "));
    EXPECT_EQ(preview(d), m_sDir + QStringLiteral("/bak/Notes_20261214.kvx.bak"));
    pFolder->setText(m_sDir + QStringLiteral("/nowhere"));
    // Only the file name and the absence of the missing folder are checked, not which folder
    // replaces it.
    EXPECT_TRUE(preview(d).endsWith(QStringLiteral("/Notes_20261214.kvx.bak")));
    EXPECT_FALSE(preview(d).contains(QStringLiteral("nowhere")));
    d.accept();
    EXPECT_EQ(d.backupFn(), preview(d));
}

TEST_F(QDlgBackupDbTest, StartsWithTheSettingsAndBrowses)
{
    QDir(m_sDir).mkdir(QStringLiteral("custom"));
    g_xOpt.m_sBackupCustomPath = m_sDir + QStringLiteral("/custom");
    g_xOpt.m_bBackupKeepKvxExt = true;
    QDlgBackupDb d(nullptr, m_pDb.get());
    auto* pFolder = d.findChild<QLineEdit*>(QStringLiteral("Folder"));
    EXPECT_EQ(pFolder->text(), m_sDir + QStringLiteral("/custom"));
    EXPECT_FALSE(d.findChild<QCheckBox*>(QStringLiteral("Datestamp"))->isChecked());
    EXPECT_TRUE(d.findChild<QCheckBox*>(QStringLiteral("KeepSuffix"))->isChecked());
    EXPECT_EQ(preview(d), m_sDir + QStringLiteral("/custom/Notes.kvx.bak"));

    const _CUiResponder::_CScope xResponder;
    QPushButton* pBrowse = nullptr;
    for (auto* p : d.findChildren<QPushButton*>())
        if (p->text().startsWith(QLatin1String("Browse")))
            pBrowse = p;
    ASSERT_TRUE(pBrowse);
    // The answer is queued before the click because click() runs the handler at once. An empty
    // file list acts as a cancelled choice, so the folder stays.
    _CUiResponder::push(_CUiResponder::_CAnswer::files({}));
    pBrowse->click();
    EXPECT_EQ(_CUiResponder::shown().last().sTitle,
              QStringLiteral("Choose a directory to keep backup files"));
    EXPECT_EQ(pFolder->text(), m_sDir + QStringLiteral("/custom"));
    _CUiResponder::push(_CUiResponder::_CAnswer::files({m_sDir}));
    pBrowse->click();
    EXPECT_EQ(pFolder->text(), m_sDir);
    EXPECT_EQ(preview(d), m_sDir + QStringLiteral("/Notes.kvx.bak"));
    // The dialog only reads the settings.
    EXPECT_EQ(g_xOpt.m_sBackupCustomPath, m_sDir + QStringLiteral("/custom"));
}

TEST_F(QDlgBackupDbTest, ABakDatabaseIsNeverItsOwnBackup)
{
    auto pDb = dialogs_test::createDb(m_sDir + QStringLiteral("/Notes.bak"));
    ASSERT_TRUE(pDb);
    QDlgBackupDb d(nullptr, pDb.get());
    // Replacing the suffix would turn Notes.bak into itself, so the suffix is appended although
    // KeepSuffix was not ticked.
    EXPECT_EQ(preview(d), QDir(m_sDir).canonicalPath() + QStringLiteral("/Notes.bak.bak"));
}

} // namespace
