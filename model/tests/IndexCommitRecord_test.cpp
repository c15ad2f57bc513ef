// The database's record of its commits for the index, the index's mark, and what an index
// needs before it is used: the rules as a table, the record's next commit and its text.
#include "model/IndexCommitRecord.h"

#include "IndexHits.h"

#include <gtest/gtest.h>

namespace {
_CIndexCommitRecord record(const char* pszDb, const char* pszCommit, const char* pszSince,
                           bool bInFile = true)
{
    _CIndexCommitRecord x;
    x.m_sDatabase = QLatin1String(pszDb);
    x.m_sCommit = QLatin1String(pszCommit);
    x.m_sSince = QLatin1String(pszSince);
    x.m_bInFile = bInFile;
    return x;
}

_CIndexMark mark(const char* pszDb, const char* pszCommit, const char* pszHeader)
{
    _CIndexMark x;
    x.bPresent = true;
    x.sDatabase = QLatin1String(pszDb);
    x.sCommit = QLatin1String(pszCommit);
    x.sHeader = QLatin1String(pszHeader);
    return x;
}
} // namespace

TEST(IndexCatchUpRules, WhatAnIndexNeedsByItsMarkAndTheDatabasesRecord)
{
    const _CIndexMark xNone;
    _CIndexCommitRecord xWhole = record("D", "C2", "C1");
    xWhole.m_bWhole = true;
    _CIndexCommitRecord xEarlier = record("D", "C3", "C2");
    xEarlier.m_vEarlier = QStringList{QStringLiteral("C2"), QStringLiteral("C1")};
    const struct
    {
        const char* pszCase;
        _CIndexCommitRecord xDb;
        _CIndexMark xIndex;
        bool bOlderCurrent;
        _TIndexCatchUp eWant;
    } vCases[] = {
        // A database that records its commits.
        {"the same commit and header", record("D", "C2", "C1"), mark("D", "C2", "H"), false,
         _TIndexCatchUp::Current},
        {"the same commit, another header (a writer without records)", record("D", "C2", "C1"),
         mark("D", "C2", "X"), false, _TIndexCatchUp::Walk},
        {"the commit the record lists from", record("D", "C2", "C1"), mark("D", "C1", "X"), false,
         _TIndexCatchUp::Listed},
        {"the commit the record lists from, lists overflown", xWhole, mark("D", "C1", "X"), false,
         _TIndexCatchUp::Walk},
        {"an earlier commit", xEarlier, mark("D", "C1", "H"), false, _TIndexCatchUp::Walk},
        {"a commit the file never had (an older copy of it put back)", xEarlier, mark("D", "C9", "H"), false,
         _TIndexCatchUp::Rebuild},
        {"a stopped walk", record("D", "C2", "C1"), mark("D", "", "H"), false, _TIndexCatchUp::Walk},
        {"another database", record("D", "C2", "C1"), mark("E", "C2", "H"), false, _TIndexCatchUp::Rebuild},
        {"an index without a mark", record("D", "C2", "C1"), xNone, true, _TIndexCatchUp::Rebuild},
        // A database file without a record (an older program's).
        {"older pair, current by times", _CIndexCommitRecord(), xNone, true, _TIndexCatchUp::Current},
        {"older pair, behind by times", _CIndexCommitRecord(), xNone, false, _TIndexCatchUp::Walk},
        {"marked under the same header", _CIndexCommitRecord(), mark("D", "C1", "H"), false,
         _TIndexCatchUp::Current},
        {"marked by a stopped walk", _CIndexCommitRecord(), mark("D", "", "H"), false, _TIndexCatchUp::Walk},
        {"marked under another header", _CIndexCommitRecord(), mark("D", "C1", "X"), true,
         _TIndexCatchUp::Rebuild},
        {"named in memory as the mark", record("D", "C1", "", false), mark("D", "C1", "H"), false,
         _TIndexCatchUp::Current},
        {"named in memory otherwise", record("D", "C2", "", false), mark("D", "C1", "H"), false,
         _TIndexCatchUp::Walk},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszCase);
        EXPECT_STREQ(
            tarnel_test::catchUpName(indexCatchUp(c.xDb, c.xIndex, QStringLiteral("H"), c.bOlderCurrent)),
            tarnel_test::catchUpName(c.eWant));
    }
    // A header that cannot be read matches none.
    EXPECT_EQ(indexCatchUp(record("D", "C2", "C1"), mark("D", "C2", ""), QString(), false),
              _TIndexCatchUp::Walk);
}

TEST(IndexCommitRecord, TheNextCommitListsFromTheIndexOrGrowsTheLists)
{
    const QSet<QString> vA{QStringLiteral("/d/a/")}, vB{QStringLiteral("/d/b/n.txt")};
    const QSet<QString> vGone{QStringLiteral("7|")};

    // The first record of a database names it.
    const _CIndexCommitRecord x1 = _CIndexCommitRecord().next(false, vA, {}, false);
    EXPECT_EQ(x1.m_sDatabase.size(), 32);
    EXPECT_NE(x1.m_sCommit, x1.m_sDatabase);
    EXPECT_TRUE(x1.m_bWhole); // nothing lists what came before it
    EXPECT_TRUE(x1.m_vIndex.isEmpty());

    // The index reflects it: the next one lists only its own changes.
    const _CIndexCommitRecord x2 = x1.next(true, vA, vGone, false);
    EXPECT_EQ(x2.m_sDatabase, x1.m_sDatabase);
    EXPECT_EQ(x2.m_sSince, x1.m_sCommit);
    EXPECT_FALSE(x2.m_bWhole);
    EXPECT_EQ(x2.m_vIndex, vA);
    EXPECT_EQ(x2.m_vUnindex, vGone);

    // It does not: the lists grow from the same commit on.
    const _CIndexCommitRecord x3 = x2.next(false, vB, {}, false);
    EXPECT_EQ(x3.m_sSince, x1.m_sCommit);
    EXPECT_EQ(x3.m_vIndex, vA + vB);
    EXPECT_EQ(x3.m_vUnindex, vGone);

    // Changes no indexer took, too many paths, or a path that cannot stand in a line:
    // the whole index is to be caught up.
    EXPECT_TRUE(x2.next(false, vB, {}, true).m_bWhole);
    QSet<QString> vMany;
    for (int i = 0; i <= _CIndexCommitRecord::kMaxPaths; ++i)
        vMany.insert(QStringLiteral("/d/%1/").arg(i));
    EXPECT_TRUE(x2.next(true, vMany, {}, false).m_bWhole);
    EXPECT_TRUE(x2.next(true, {QStringLiteral("/d/a\nb/")}, {}, false).m_bWhole);
    const _CIndexCommitRecord xWhole = x2.next(false, vMany, {}, false);
    EXPECT_TRUE(xWhole.m_vIndex.isEmpty());
    EXPECT_TRUE(xWhole.next(false, vA, {}, false).m_bWhole); // and stays so until the index follows

    // The commits before it are kept, the latest first, up to a bound.
    EXPECT_EQ(x3.m_vEarlier, (QStringList{x2.m_sCommit, x1.m_sCommit}));
    _CIndexCommitRecord xLong = x3;
    for (int i = 0; i < _CIndexCommitRecord::kEarlierCommits + 5; ++i)
        xLong = xLong.next(true, {}, {}, false);
    EXPECT_EQ(xLong.m_vEarlier.size(), _CIndexCommitRecord::kEarlierCommits);
    EXPECT_FALSE(xLong.m_vEarlier.contains(x1.m_sCommit));

    // A moved folder's waiting paths follow it.
    _CIndexCommitRecord xMoved = x3;
    xMoved.rerootPaths(QStringLiteral("/d/a/"), QStringLiteral("/d/p/a/"));
    EXPECT_EQ(xMoved.m_vIndex, (QSet<QString>{QStringLiteral("/d/p/a/"), QStringLiteral("/d/b/n.txt")}));
}

TEST(IndexCommitRecord, TextRoundTripsAndToleratesWhatItDoesNotKnow)
{
    _CIndexCommitRecord x = _CIndexCommitRecord()
                                .next(false, {}, {}, false)
                                .next(true, {QStringLiteral("/d/a/"), QStringLiteral("/d/ä b/n.txt")},
                                      {QStringLiteral("3|<TXT>")}, false);
    const QString sText = x.serialize();
    EXPECT_TRUE(sText.contains(QStringLiteral("\r\nindex\t/d/a/\r\n")));
    const _CIndexCommitRecord y = _CIndexCommitRecord::parse(sText);
    EXPECT_TRUE(y.m_bInFile);
    EXPECT_EQ(y.m_sDatabase, x.m_sDatabase);
    EXPECT_EQ(y.m_sCommit, x.m_sCommit);
    EXPECT_EQ(y.m_sSince, x.m_sSince);
    EXPECT_EQ(y.m_vIndex, x.m_vIndex);
    EXPECT_EQ(y.m_vUnindex, x.m_vUnindex);
    EXPECT_EQ(y.m_vEarlier, x.m_vEarlier);
    EXPECT_EQ(y.m_vEarlier.size(), 1);
    // A later program's keys are skipped; a record without its ids is none.
    const _CIndexCommitRecord z =
        _CIndexCommitRecord::parse(sText + QStringLiteral("\r\nlater\tsomething\r\n\r\nnokey"));
    EXPECT_EQ(z.m_vIndex, x.m_vIndex);
    EXPECT_FALSE(_CIndexCommitRecord::parse(QStringLiteral("database\tD\r\nindex\t/d/a/")).isPresent());
    EXPECT_FALSE(_CIndexCommitRecord::parse(QString()).m_bInFile);

    // The mark: three fields, "-" for an empty one; anything else is no mark.
    const _CIndexMark m = mark("D", "", "H");
    EXPECT_EQ(m.serialize(), QStringLiteral("D - H"));
    const _CIndexMark n = _CIndexMark::parse(m.serialize());
    EXPECT_TRUE(n.bPresent);
    EXPECT_EQ(n.sDatabase, QStringLiteral("D"));
    EXPECT_TRUE(n.sCommit.isEmpty());
    EXPECT_EQ(n.sHeader, QStringLiteral("H"));
    EXPECT_FALSE(_CIndexMark::parse(QString()).bPresent);
    EXPECT_FALSE(_CIndexMark::parse(QStringLiteral("D C")).bPresent);
}
