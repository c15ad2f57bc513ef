// The index file of a database on real files: its name beside the database or in the
// custom folder, opening read-only and writable, clearing, the outdated test, and a
// damaged index file that is refused and then rebuilt.
#include "model/DbItem.h"

#include "IndexHits.h"
#include "ModelTestEnv.h"
#include "model/DbLayout.h"
#include "settings/AppSettings.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"
#include "widgets/TempValueChange.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace model_test;

namespace {
class DbItemIndexFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(initIndexing());
        ASSERT_TRUE(loadQsf5());
        m_sRoot = qs(m_xDir.path());
        ASSERT_TRUE(QDir().mkpath(m_sRoot + QStringLiteral("/x")));
        ASSERT_TRUE(QDir().mkpath(m_sRoot + QStringLiteral("/y")));
        ASSERT_TRUE(QDir().mkpath(m_sRoot + QStringLiteral("/custom")));
        m_pDb = createDb(m_sRoot + QStringLiteral("/x/notes.kvx"));
        ASSERT_TRUE(m_pDb);
    }
    void TearDown() override { g_xOpt.m_sIndexCustomPath.clear(); }

    tarnel_test::TempDir m_xDir;
    QString m_sRoot;
    std::unique_ptr<_CDbItem> m_pDb;
};

void setFileTime(const QString& sPath, const QDateTime& t)
{
    QFile f(sPath);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
}
} // namespace

TEST_F(DbItemIndexFile, NamesBesideTheDatabaseOrInTheCustomFolder)
{
    const QString sBeside = m_sRoot + QStringLiteral("/x/notes.dbindex");
    EXPECT_EQ(m_pDb->makeIndexFileName(), sBeside);
    g_xOpt.m_sIndexCustomPath = QStringLiteral("  ") + m_sRoot + QStringLiteral("/custom  ");
    const QString sCustom = m_pDb->makeIndexFileName();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1/custom/notes-[0-9a-f]{8}\\.dbindex$")
                                       .arg(QRegularExpression::escape(m_sRoot)))
                    .match(sCustom)
                    .hasMatch())
        << qPrintable(sCustom);
    // Another notes.kvx elsewhere gets its own index there.
    auto pOther = createDb(m_sRoot + QStringLiteral("/y/notes.kvx"));
    ASSERT_TRUE(pOther);
    EXPECT_NE(pOther->makeIndexFileName(), sCustom);
    EXPECT_EQ(QFileInfo(pOther->makeIndexFileName()).path(), m_sRoot + QStringLiteral("/custom"));
    // An index beside the database wins; a custom folder that does not exist is ignored.
    ASSERT_TRUE(tarnel_test::writeFileBytes(m_xDir.file("x/notes.dbindex"), ""));
    EXPECT_EQ(m_pDb->makeIndexFileName(), sBeside);
    g_xOpt.m_sIndexCustomPath = m_sRoot + QStringLiteral("/nowhere");
    EXPECT_EQ(pOther->makeIndexFileName(), m_sRoot + QStringLiteral("/y/notes.dbindex"));
    _CDbItem xClosed;
    EXPECT_EQ(xClosed.makeIndexFileName(), QString());
}

TEST_F(DbItemIndexFile, OpeningReadOnlyCreatesNothingWritableCreatesTheFile)
{
    const QString sIndex = m_pDb->makeIndexFileName();
    EXPECT_FALSE(m_pDb->openIndex(true));
    EXPECT_FALSE(QFileInfo::exists(sIndex));
    EXPECT_TRUE(m_pDb->openIndex(false));
    EXPECT_TRUE(QFileInfo(sIndex).isFile());
    EXPECT_FALSE(m_pDb->m_xIndexDb.isReadOnly());

    ASSERT_TRUE(m_pDb->m_xIndexDb.close());
    EXPECT_TRUE(m_pDb->openIndex(true));
    EXPECT_TRUE(m_pDb->m_xIndexDb.isReadOnly());
    EXPECT_TRUE(m_pDb->openIndex(true));
    EXPECT_TRUE(m_pDb->openIndex(false)); // reopened writable
    EXPECT_FALSE(m_pDb->m_xIndexDb.isReadOnly());
    EXPECT_GE(m_pDb->m_xIndexDb.idOf(QStringLiteral("1|"), true), 0);
    ASSERT_TRUE(m_pDb->m_xIndexDb.save());
    EXPECT_GE(m_pDb->m_xIndexDb.idOf(QStringLiteral("2|"), true), 0); // an open change

    // Clearing closes the index and removes its file and journal.
    EXPECT_TRUE(QFileInfo::exists(sIndex + QStringLiteral("-journal")));
    EXPECT_TRUE(m_pDb->clearIndex());
    EXPECT_FALSE(m_pDb->m_xIndexDb.isOpen());
    EXPECT_FALSE(QFileInfo::exists(sIndex));
    EXPECT_FALSE(QFileInfo::exists(sIndex + QStringLiteral("-journal")));
    EXPECT_TRUE(m_pDb->clearIndex());
}

// Whether the index misses something of its database: its mark against the database's
// record, and the files' times only for a database and an index older than those records.
TEST_F(DbItemIndexFile, OutdatedWhenMissingEmptyForeignOrBehind)
{
    const QString sDb = m_sRoot + QStringLiteral("/x/notes.kvx");
    const QString sIndex = m_pDb->makeIndexFileName();
    const QDateTime t = QDateTime::currentDateTimeUtc();
    EXPECT_TRUE(m_pDb->isIndexOutdated());
    ASSERT_TRUE(tarnel_test::writeFileBytes(m_xDir.file("x/notes.dbindex"), ""));
    EXPECT_TRUE(m_pDb->isIndexOutdated());
    // A file of no known kind, newer than the database, is not its index.
    ASSERT_TRUE(tarnel_test::writeFileBytes(m_xDir.file("x/notes.dbindex"), "0123456789"));
    setFileTime(sDb, t);
    setFileTime(sIndex, t.addSecs(10));
    EXPECT_TRUE(m_pDb->isIndexOutdated());

    // Its own index, brought up to date, is current whatever the times say.
    ASSERT_TRUE(m_pDb->clearIndex());
    m_pDb->indexDb();
    EXPECT_FALSE(m_pDb->isIndexOutdated());
    ASSERT_TRUE(m_pDb->m_xIndexDb.close());
    setFileTime(sIndex, t.addSecs(-10));
    EXPECT_FALSE(m_pDb->isIndexOutdated());
    // A commit it does not follow leaves it behind.
    {
        _CTempValueChange<bool> xNoIndex(&g_xOpt.m_bIndexAutoExecOnSave, false);
        const QString sItem = _CDbLayout::sDataRoot + QStringLiteral("a/");
        ASSERT_TRUE(m_pDb->getFolder(sItem, true));
        ASSERT_TRUE(m_pDb->setHint(sItem, QStringLiteral("changed")));
        int nErr = 0;
        ASSERT_TRUE(m_pDb->commitChanges(nErr));
    }
    EXPECT_TRUE(m_pDb->isIndexOutdated());
    _CDbItem xClosed;
    EXPECT_FALSE(xClosed.isIndexOutdated());
}

// A database and an index of a program older than the records: the files' times decide.
TEST_F(DbItemIndexFile, AnOlderProgramsPairIsOutdatedWhenTheIndexIsOlder)
{
    ASSERT_TRUE(m_pDb->close());
    m_pDb.reset();
    const tarnel_test::_CCommitSeamScope xSeam(_CDbItem::_TCommitSeam::AsOlderWriter);
    auto pDb = createDb(m_sRoot + QStringLiteral("/y/notes.kvx"));
    ASSERT_TRUE(pDb);
    EXPECT_FALSE(pDb->indexCommitRecord().isPresent());
    const QString sDb = pDb->dbFilePath();
    const QString sIndex = pDb->makeIndexFileName();
    ASSERT_TRUE(tarnel_test::writeFileBytes(sIndex.toStdString(), "0123456789"));
    const QDateTime t = QDateTime::currentDateTimeUtc();
    setFileTime(sDb, t);
    setFileTime(sIndex, t.addSecs(-10));
    EXPECT_TRUE(pDb->isIndexOutdated());
    setFileTime(sIndex, t.addSecs(10));
    EXPECT_FALSE(pDb->isIndexOutdated());
}

TEST_F(DbItemIndexFile, ADamagedIndexIsRefusedThenRebuilt)
{
    const QString sDb = m_sRoot + QStringLiteral("/x/notes.kvx");
    const QString sItem = _CDbLayout::sDataRoot + QStringLiteral("a/");
    ASSERT_TRUE(m_pDb->getFolder(sItem, true));
    ASSERT_TRUE(m_pDb->setHint(sItem, QStringLiteral("Damaged zebra")));
    int nErr = 0;
    {
        // Committed without indexing: the damaged file below is the only index there is.
        _CTempValueChange<bool> xNoIndex(&g_xOpt.m_bIndexAutoExecOnSave, false);
        ASSERT_TRUE(m_pDb->commitChanges(nErr));
    }
    const QString sIndex = m_pDb->makeIndexFileName();
    const std::string sGarbage(3000, '\x17');
    ASSERT_TRUE(tarnel_test::writeFileBytes(sIndex.toStdString(), sGarbage));
    const std::string sDbBefore = tarnel_test::readFileBytes(sDb.toStdString());
    {
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
        EXPECT_FALSE(m_pDb->openIndex(true));
        EXPECT_FALSE(m_pDb->openIndex(false));
        EXPECT_EQ(xLog.count(QStringLiteral("Failed to open index file:")), 2);
        bool bPathAndText = false;
        for (const QString& s : xLog.texts())
            bPathAndText |= s.contains(sIndex) && s.contains(QStringLiteral("not an index file"));
        EXPECT_TRUE(bPathAndText) << qPrintable(xLog.texts().join(QLatin1Char('\n')));
        m_pDb->indexDb(); // fails softly too
    }
    EXPECT_EQ(tarnel_test::readFileBytes(sIndex.toStdString()), sGarbage);
    EXPECT_EQ(tarnel_test::readFileBytes(sDb.toStdString()), sDbBefore);

    ASSERT_TRUE(m_pDb->clearIndex());
    m_pDb->indexDb();
    _CIndexDb::_COccurs m;
    EXPECT_EQ(m_pDb->m_xIndexDb.query(QStringLiteral("zebra"), m), 1);
}
