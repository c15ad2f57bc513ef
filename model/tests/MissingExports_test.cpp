// The paths where the storage library lacks an export, through test copies of qsf5 with
// chosen exports hidden.
#include "model/DbItem.h"

#include "DamagedFolderTable.h"
#include "ModelTestEnv.h"
#include "model/StgStreamOverQFile.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"

#include <QScopeGuard>
#include <QTextCodec>
#include <algorithm>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace model_test;

namespace {
// A container that a library without close_storage opened can never be freed: the model
// leaves it (and what hangs off it) on purpose, so the leak checker is told so.
void leftOpenOnPurpose(const void* pHandle)
{
#if defined(__SANITIZE_ADDRESS__)
    if (pHandle)
        __lsan_ignore_object(pHandle);
#else
    (void)pHandle;
#endif
}

class MissingExports : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(loadQsf5()); }
    void TearDown() override { restoreQsf5(); }
    tarnel_test::TempDir m_xDir;
};
} // namespace

TEST_F(MissingExports, MissingCommitFailsAndMissingReadonlyCountsAsWritable)
{
    const QString s = qs(m_xDir.file("m.kvx"));
    ASSERT_TRUE(createDb(s));
    ASSERT_TRUE(loadHiddenQsf5("nocommit"));
    {
        auto p = openDb(s, false);
        ASSERT_TRUE(p);
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
        int nErr = 0;
        EXPECT_FALSE(p->commitChanges(nErr));
        EXPECT_TRUE(xLog.contains(QStringLiteral("Failed to commit changes:")));
        EXPECT_FALSE(static_cast<_CQsfDb&>(*p).isReadonly());
    }
    {
        auto p = openDb(s, true);
        ASSERT_TRUE(p);
        // The library cannot tell: it counts as writable, only the read-only open guards ids.
        EXPECT_FALSE(static_cast<_CQsfDb&>(*p).isReadonly());
        EXPECT_TRUE(p->isReadonly());
        EXPECT_EQ(p->idOfQsfPathEnsure(QStringLiteral("/Viduruvid/data/a/")), -1);
    }
    _CDbItem x;
    int nErr = 0;
    EXPECT_FALSE(x.create(qs(m_xDir.file("n.kvx")), 0, QString(), true, nErr)); // its first commit fails
    EXPECT_EQ(x.fileStream(), nullptr);
}

TEST_F(MissingExports, FailedCloseKeepsTheStreamAndAPasswordThatCannotBeSetFailsCreate)
{
    const QString s = qs(m_xDir.file("m.kvx"));
    ASSERT_TRUE(createDb(s));
    ASSERT_TRUE(loadHiddenQsf5("noclose"));
    auto* p = new _CDbItem();
    int nErr = 0;
    ASSERT_TRUE(p->open(s, false, 0, QString(), nErr));
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    EXPECT_FALSE(p->close());
    EXPECT_TRUE(xLog.contains(QStringLiteral("Failed to close the storage;")));
    ASSERT_NE(p->fileStream(), nullptr); // not freed under the open container
    EXPECT_TRUE(p->fileStream()->isLocked());
    EXPECT_FALSE(otherProcessCanLock(s, "r"));
    // The object goes; the container and its stream are left as they are rather than
    // freed in the wrong order.
    leftOpenOnPurpose(p->storageHandle());
    delete p;

    _CDbItem y;
    EXPECT_FALSE(y.create(qs(m_xDir.file("pw.kvx")), 0, QStringLiteral("pw"), true, nErr));
    leftOpenOnPurpose(y.storageHandle());
}

// Without the one-call exports a hit's entry is read value by value, and reads the same:
// the same answers, times, sizes and shortcut bits for each kind of hit, whether one hit is
// read or a listing's hits are read together (with the library's call for many files, or
// one by one without it), also where a folder's table no longer reads; with paths stored as
// UTF-8 and in the local encoding. The library's call alone answers the hits it is for.
TEST_F(MissingExports, HitEntriesReadValueByValueReadTheSame)
{
    const QString sUmlaut = QStringLiteral("\u00fcber.txt");
    // Paths as UTF-8, and in the local encoding: Latin-1 there, whose bytes of a name that is
    // not ASCII are not its UTF-8 ones.
    for (const bool bUtf8 : {true, false}) {
        SCOPED_TRACE(bUtf8 ? "UTF-8 paths" : "local paths");
        QTextCodec* pOldCodec = QTextCodec::codecForLocale();
        const auto xRestoreCodec = qScopeGuard([pOldCodec] { QTextCodec::setCodecForLocale(pOldCodec); });
        if (!bUtf8) {
            QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
            ASSERT_NE(sUmlaut.toLocal8Bit(), sUmlaut.toUtf8());
        }
        const QString R = QStringLiteral("/Viduruvid/data/");
        const QString s = qs(m_xDir.file(bUtf8 ? "h.kvx" : "h8.kvx"));
        {
            auto p = std::make_unique<_CDbItem>();
            int nErr = 0;
            ASSERT_TRUE(p->create(s, 0, QString(), bUtf8, nErr));
            ASSERT_EQ(p->isUtf8Paths(), bUtf8);
            for (const char* psz : {"i/", "f/", "d/"})
                ASSERT_NE(p->getFolder(R + QLatin1String(psz), true), nullptr) << psz;
            for (const char* psz : {"d/a.txt", "d/b.txt"})
                ASSERT_GE(p->importFileFromMem(R + QLatin1String(psz), "123", 3, false), 0) << psz;
            ASSERT_GE(p->importFileFromMem(QStringLiteral("/top.txt"), "123", 3, false), 0);
            ASSERT_GE(p->importFileFromMem(R + "i/" + sUmlaut, "1234", 4, false), 0);
            ASSERT_TRUE(p->setHint(R + "i/", QStringLiteral("Item")));
            for (const char* psz : {"i/b.txt", "i/old.txt", "i/link.url"})
                ASSERT_GE(p->importFileFromMem(R + QLatin1String(psz), "12345", 5, false), 0) << psz;
            ASSERT_TRUE(p->trashFile(R + "i/old.txt", false));
            ASSERT_TRUE(p->setAppAttr(p->getFile(R + "i/link.url", false), 1)); // a shortcut
            ASSERT_TRUE(p->trashFolder(R + "f/", false));
            // Both kept, renamed, with their trashed bit.
            ASSERT_NE(p->getFile(R + "i/old.txt.~.1", false), nullptr);
            ASSERT_NE(p->getFolder(R + "f.~.1/"), nullptr);
            ASSERT_TRUE(p->commitChanges(nErr));
        }
        ASSERT_TRUE(tarnel_test::damageFolderTable(s, "Viduruvid/data/d"));
        // bInCall: the library's call for many files answers the hit in a listing, none of the
        // one-by-one reads.
        struct _CCase
        {
            QString sItem, sName;
            bool bInCall;
        };
        const _CCase vCases[] = {
            {R + "i/", QString(), false},                    // the item's title
            {R + "i/", QStringLiteral("b.txt"), true},       // a file
            {R + "i/", QStringLiteral("link.url"), true},    // a shortcut
            {R + "i/", QStringLiteral("old.txt.~.1"), true}, // a trashed file
            {R + "i/", QStringLiteral("gone.txt"), false},   // a missing file
            {R + "f.~.1/", QString(), false},                // a trashed folder
            {R, QStringLiteral("i"), false},                 // a folder named as a file
            {R + "d/", QStringLiteral("a.txt"), false},      // a file in a folder whose table is damaged
            {R + "I/", QStringLiteral("B.TXT"), true},       // a file in other letter case
            {R + "x/", QStringLiteral("../i/b.txt"), false}, // a file outside the item
            {QString(), QStringLiteral("top.txt"), false},   // no item path
            {R + "i/", QStringLiteral("b.txt"), true},       // the same file again, after the others
            {R + "i/", sUmlaut, true},                       // a name that is not ASCII
        };
        // Read one by one (as a row and as a listing) and all together as a listing.
        using H = _CDbItem::_THitEntry;
        struct _CRead
        {
            H nRow = H::Gone, nListed = H::Gone, nTogether = H::Gone;
            _CDbItem::_CHitEntry xRow, xListed, xTogether;
        };
        auto fnRead = [&](std::vector<_CRead>& v, size_t& nOneByOne) {
            auto p = openDb(s, true);
            ASSERT_TRUE(p);
            // Together first: the damaged table is first met there.
            std::vector<std::pair<QString, QString>> vHits;
            for (const _CCase& c : vCases)
                vHits.emplace_back(c.sItem, c.sName);
            std::vector<_CDbItem::_CListedHit> vTogether;
            nOneByOne = p->readListedHits(vHits, vTogether);
            ASSERT_EQ(vTogether.size(), std::size(vCases));
            for (size_t i = 0; i < vTogether.size(); ++i) {
                _CRead x;
                x.nTogether = vTogether[i].nResult;
                x.xTogether = vTogether[i].xEntry;
                x.nRow = p->readHitEntry(vCases[i].sItem, vCases[i].sName, x.xRow);
                x.nListed = p->readHitEntry(vCases[i].sItem, vCases[i].sName, x.xListed, false);
                v.push_back(x);
            }
        };
        std::vector<_CRead> vOne, vEach;
        size_t nOneByOneWithCall = 0, nOneByOneWithout = 0;
        fnRead(vOne, nOneByOneWithCall);
        ASSERT_TRUE(loadHiddenQsf5("noentryinfo"));
        fnRead(vEach, nOneByOneWithout);
        restoreQsf5();
        ASSERT_EQ(vOne.size(), std::size(vCases));
        ASSERT_EQ(vEach.size(), vOne.size());
        // With the call, the hits it is for are answered by it alone: a path it was handed
        // wrong would find no file, and the one-by-one read after it would hide that.
        const size_t nNotInCall = size_t(
            std::count_if(std::begin(vCases), std::end(vCases), [](const _CCase& c) { return !c.bInCall; }));
        EXPECT_EQ(nOneByOneWithCall, nNotInCall);
        EXPECT_EQ(nOneByOneWithout, std::size(vCases));
        // The cases are what they say, so the comparison is not of two wrong readings.
        EXPECT_EQ(vOne[1].xRow.nSize, 5);
        EXPECT_TRUE(vOne[2].xListed.bShortcut);
        EXPECT_EQ(vOne[3].nListed, H::Gone);
        EXPECT_EQ(vOne[4].nListed, H::Gone);
        EXPECT_EQ(vOne[7].nListed, H::Gone);
        EXPECT_EQ(vOne[8].nListed, H::Found);
        EXPECT_EQ(vOne[8].xListed.nSize, 5);
        EXPECT_EQ(vOne[10].nListed, H::NoItem);
        EXPECT_EQ(vOne[12].nListed, H::Found);
        EXPECT_EQ(vOne[12].xListed.nSize, 4);
        for (size_t i = 0; i < vOne.size(); ++i) {
            const std::string sCase = (vCases[i].sItem + QLatin1Char('|') + vCases[i].sName).toStdString();
            struct _CPair
            {
                const char* pszWhat;
                H nA, nB;
                const _CDbItem::_CHitEntry &a, &b;
                bool bSameOpen; // handles compare within one open database only
            };
            const _CPair vPairs[] = {
                {"row, one call or each value", vOne[i].nRow, vEach[i].nRow, vOne[i].xRow, vEach[i].xRow,
                 false},
                {"listed, one call or each value", vOne[i].nListed, vEach[i].nListed, vOne[i].xListed,
                 vEach[i].xListed, false},
                {"listed, one or together", vOne[i].nListed, vOne[i].nTogether, vOne[i].xListed,
                 vOne[i].xTogether, true},
                {"listed, one or together without the calls", vEach[i].nListed, vEach[i].nTogether,
                 vEach[i].xListed, vEach[i].xTogether, true},
            };
            for (const _CPair& x : vPairs) {
                EXPECT_EQ(x.nA, x.nB) << sCase << ": " << x.pszWhat;
                EXPECT_EQ(x.a.bFile, x.b.bFile) << sCase << ": " << x.pszWhat;
                EXPECT_EQ(x.a.tModify, x.b.tModify) << sCase << ": " << x.pszWhat;
                EXPECT_EQ(x.a.nSize, x.b.nSize) << sCase << ": " << x.pszWhat;
                EXPECT_EQ(x.a.bShortcut, x.b.bShortcut) << sCase << ": " << x.pszWhat;
                EXPECT_EQ(x.a.sTitle, x.b.sTitle) << sCase << ": " << x.pszWhat;
                if (x.bSameOpen)
                    EXPECT_EQ(x.a.hFolder, x.b.hFolder) << sCase << ": " << x.pszWhat;
            }
        }
    }
}
