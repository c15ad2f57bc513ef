// Threads: tag collection, alias and case merging, memberships, listings and the file.
#include "model/ThreadItems.h"

#include "core/Clock.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// The moment has no milliseconds, so it compares exactly with thread times, which are kept in
// seconds.
const QDateTime s_tNow(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);

} // namespace

TEST(ThreadItems, TagsCollectWithSwitches)
{
    // Commas and semicolons both separate names; "-" switches collecting off and "+" on again, so
    // in the first case Delta is skipped and Eps taken. Blanks are trimmed and runs of them become
    // one, but spellings that differ in case both stay, as merging them is left to
    // updateMemberships. A tag with a single "]" inside, or with nothing but separators, gives no
    // name.
    struct
    {
        const char* pszText;
        const char* pszNames;
    } const vCases[] = {
        {"[[Alpha]] text [[beta, Gamma;-;Delta, +;Eps]]", "Alpha|beta|Gamma|Eps"},
        // The switch carries over to the next tag of the text.
        {"[[-]] [[Off]] [[+, On]]", "On"},
        {"[[ two   words ]] [[two words]] [[Two words]]", "two words|Two words"},
        {"[[a]b]] [[]] [[ ; , ]] [x] [[ok]]", "ok"},
        {"no tags", ""},
    };
    for (const auto& c : vCases) {
        EXPECT_EQ(_CThreadItems::collectTagNames(QString::fromUtf8(c.pszText)).join(QLatin1Char('|')),
                  QString::fromUtf8(c.pszNames))
            << c.pszText;
    }
}

TEST(ThreadItems, CaseAndBlanksNameOneThreadAndTheFirstTagKeepsItsForm)
{
    // Holds the clock still, so that the creation time can be compared exactly.
    _CClock::_CFixed xClock(s_tNow);
    _CThreadItems xThreads;
    // The result counts the changed memberships: item 1 joins one thread.
    EXPECT_EQ(xThreads.updateMemberships(1, _CThreadItems::collectTagNames(QStringLiteral("[[Big  Plan]]"))),
              1);
    EXPECT_EQ(xThreads.updateMemberships(2, _CThreadItems::collectTagNames(QStringLiteral("[[big plan]]"))),
              1);
    ASSERT_EQ(xThreads.m_mThreads.size(), 1);
    const _CThreadItem& x = xThreads.m_mThreads.first();
    // Threads are keyed by the upper-cased name with single blanks, which is how "big plan" finds
    // the thread of "Big  Plan". The later spelling is not added to the names.
    EXPECT_EQ(xThreads.m_mThreads.firstKey(), QStringLiteral("BIG PLAN"));
    EXPECT_EQ(x.m_vNames, QStringList{QStringLiteral("Big Plan")});
    EXPECT_EQ(x.m_vMembers, (QVector<qint64>{1, 2}));
    EXPECT_EQ(x.m_tCreated, s_tNow.toSecsSinceEpoch());
    EXPECT_TRUE(xThreads.isModified());
}

TEST(ThreadItems, AliasJoinsTheExistingThread)
{
    _CThreadItems xThreads;
    // The four fields of a line are the names, the creation time, the time of the last change and
    // the member ids. The names after the first are aliases.
    xThreads.unserialize(QStringLiteral("Main,Other\t100\t200\t4"));
    // Blanks and case are ignored in the name asked for, and the answer is the main name in its
    // written form, not the upper-cased key.
    EXPECT_EQ(xThreads.resolveName(QStringLiteral(" other ")), QStringLiteral("Main"));
    // The tag matches only the alias, yet item 5 joins Main and no second thread appears.
    EXPECT_EQ(xThreads.updateMemberships(5, _CThreadItems::collectTagNames(QStringLiteral("[[OTHER]]"))), 1);
    ASSERT_EQ(xThreads.m_mThreads.size(), 1);
    EXPECT_EQ(xThreads.itemOf(QStringLiteral("other"))->m_vMembers, (QVector<qint64>{4, 5}));

    // Adding under a new spelling that resolves elsewhere records an alias.
    EXPECT_TRUE(xThreads.addThread(QStringLiteral("Main"), 6));
    EXPECT_FALSE(xThreads.addThread(QString(), 6));
    EXPECT_EQ(xThreads.itemOf(QStringLiteral("MAIN"))->m_vMembers, (QVector<qint64>{4, 5, 6}));
    // An empty name gives a null pointer, so the result needs a check before use.
    EXPECT_EQ(xThreads.itemOf(QString()), nullptr);
}

TEST(ThreadItems, RemovedTagLeavesAndEmptyThreadDropsFromTheFile)
{
    _CClock::_CFixed xClock(s_tNow);
    _CThreadItems xThreads;
    // The names given are the item's complete set: a thread missing from a later call is one the
    // item leaves.
    xThreads.updateMemberships(1, {QStringLiteral("Keep"), QStringLiteral("Gone")});
    xThreads.updateMemberships(2, {QStringLiteral("Keep")});
    xThreads.setModified(false);

    // The clock counts in milliseconds: 5000 makes the change time of "Gone" 5 seconds later than
    // its creation.
    _CClock::advance(5000);
    EXPECT_EQ(xThreads.updateMemberships(1, {QStringLiteral("Keep")}), 1);
    EXPECT_TRUE(xThreads.isModified());
    EXPECT_EQ(xThreads.itemOf(QStringLiteral("Gone"))->m_tChanged, s_tNow.toSecsSinceEpoch() + 5);
    // Still listed in memory, gone from the written text.
    EXPECT_TRUE(xThreads.listThreads(true).contains(QStringLiteral("Gone")));
    const qint64 t = s_tNow.toSecsSinceEpoch();
    // "Keep" still has its first time in both fields, because item 1 stayed in it and nothing
    // changed there. "Gone" has no members left and is not written.
    EXPECT_EQ(xThreads.serialize(), QStringLiteral("Keep\t%1\t%1\t1,2").arg(t));

    xThreads.setModified(false);
    // The same set again is no change: the result is 0 and the modified flag stays clear.
    EXPECT_EQ(xThreads.updateMemberships(1, {QStringLiteral("Keep")}), 0);
    EXPECT_FALSE(xThreads.isModified());
    // A negative item id is ignored.
    EXPECT_EQ(xThreads.updateMemberships(-1, {QStringLiteral("Keep")}), 0);

    // Takes the item out of its threads and returns how many it left, so a second call finds
    // nothing.
    EXPECT_EQ(xThreads.removeItemRefs(2), 1);
    EXPECT_EQ(xThreads.removeItemRefs(2), 0);
    EXPECT_EQ(xThreads.itemOf(QStringLiteral("Keep"))->m_vMembers, (QVector<qint64>{1}));
}

TEST(ThreadItems, ReaderExamples)
{
    _CClock::_CFixed xClock(s_tNow);
    const qint64 tNow = s_tNow.toSecsSinceEpoch();
    {
        tarnel_test::LogCapture xSpy;
        _CThreadItems xThreads;
        // A time of 0 is replaced by the current one, and the repeated 5 is dropped with one
        // warning. The order of the rest is kept.
        xThreads.unserialize(QStringLiteral("Topic\t0\t0\t5,5,7"));
        const _CThreadItem* p = xThreads.itemOf(QStringLiteral("topic"));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_vMembers, (QVector<qint64>{5, 7}));
        EXPECT_EQ(p->m_tCreated, tNow);
        EXPECT_EQ(p->m_tChanged, tNow);
        EXPECT_EQ(xSpy.count(QtWarningMsg, QStringLiteral("Duplicate info item in thread:")), 1);
    }
    {
        tarnel_test::LogCapture xSpy;
        _CThreadItems xThreads;
        // The first line has only a blank where its members should be, the second has no name.
        // Both are dropped, each with its own warning.
        xThreads.unserialize(QStringLiteral("Empty\t1\t2\t \r\n\t1\t2\t3"));
        EXPECT_TRUE(xThreads.m_mThreads.isEmpty());
        EXPECT_EQ(xSpy.count(QtWarningMsg, QStringLiteral("No info items joined into thread:")), 1);
        EXPECT_EQ(xSpy.count(QtWarningMsg, QStringLiteral("Invalid thread entry:")), 1);
    }
    {
        // Two lines whose first names differ in case merge, keeping the first line's times.
        tarnel_test::LogCapture xSpy;
        _CThreadItems xThreads;
        // Both lines have the key "ALPHA". Members unite in order of first appearance, 1, 2 and
        // then 3, and the names of the second line are appended even where they differ only in
        // case.
        xThreads.unserialize(QStringLiteral("Alpha,A1\t10\t20\t1, 2\r\n\r\nALPHA,A2\t30\t40\t2,3"));
        ASSERT_EQ(xThreads.m_mThreads.size(), 1);
        const _CThreadItem& x = xThreads.m_mThreads.first();
        EXPECT_EQ(x.m_vNames.join(QLatin1Char(',')), QStringLiteral("Alpha,A1,ALPHA,A2"));
        EXPECT_EQ(x.m_vMembers, (QVector<qint64>{1, 2, 3}));
        EXPECT_EQ(x.m_tCreated, 10);
        EXPECT_EQ(x.m_tChanged, 20);
        EXPECT_EQ(xSpy.count(QtWarningMsg, QStringLiteral("Duplicate thread entry:")), 1);
        // An alias leads to the main name of its own line, hence "ALPHA" and not "Alpha". Both
        // spellings give the same key, so either finds the merged thread.
        EXPECT_EQ(xThreads.resolveName(QStringLiteral("a2")), QStringLiteral("ALPHA"));
        // Compares addresses: itemOf hands out the stored thread itself, not a copy.
        EXPECT_EQ(xThreads.itemOf(QStringLiteral("a1")), &x);
    }
    {
        // Members all -1: critical "Invalid thread data:", the line is dropped.
        tarnel_test::LogCapture xSpy;
        _CThreadItems xThreads;
        xThreads.unserialize(QStringLiteral("Bad\t1\t2\t-1,-1"));
        EXPECT_TRUE(xThreads.m_mThreads.isEmpty());
        EXPECT_EQ(xSpy.count(QtCriticalMsg, QStringLiteral("Invalid thread data:")), 1);
    }
}

TEST(ThreadItems, FileRoundTripsInKeyOrder)
{
    const QString sText = QStringLiteral("beta\t5\t6\t3,1\r\nAlpha,First\t1\t2\t2");
    _CThreadItems xThreads;
    xThreads.unserialize(sText);
    // Lines are written in key order, so Alpha moves ahead of beta. Members keep the order they
    // were read in: 3,1 is not sorted.
    EXPECT_EQ(xThreads.serialize(), QStringLiteral("Alpha,First\t1\t2\t2\r\nbeta\t5\t6\t3,1"));
    // With false the list holds the keys, with true each thread's names joined by commas.
    EXPECT_EQ(xThreads.listThreads(false), (QStringList{QStringLiteral("ALPHA"), QStringLiteral("BETA")}));
    EXPECT_EQ(xThreads.listThreads(true),
              (QStringList{QStringLiteral("Alpha,First"), QStringLiteral("beta")}));
    // Each name is looked up by itself and the results are strung together. "Alpha" and "First"
    // are the same thread, so its member 2 appears twice.
    EXPECT_EQ(xThreads.membersOf(QStringLiteral("Alpha,First,beta")), (QVector<qint64>{2, 2, 3, 1}));
}

TEST(ThreadItems, ListingOfAnItemHonoursTheSingleMemberFlag)
{
    _CThreadItems xThreads;
    xThreads.unserialize(QStringLiteral("Solo\t1\t1\t7\r\nPair\t1\t1\t7,8"));
    // With false as the second argument, threads with a single member are left out: Solo has only
    // item 7. The third argument chooses between names and keys, as in listThreads.
    EXPECT_EQ(xThreads.listThreadsOf(7, false, true), QStringList{QStringLiteral("Pair")});
    EXPECT_EQ(xThreads.listThreadsOf(7, true, true),
              (QStringList{QStringLiteral("Pair"), QStringLiteral("Solo")}));
    EXPECT_EQ(xThreads.listThreadsOf(7, true, false),
              (QStringList{QStringLiteral("PAIR"), QStringLiteral("SOLO")}));
    EXPECT_TRUE(xThreads.listThreadsOf(9, true, true).isEmpty());
}
