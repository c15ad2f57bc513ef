// The sample database made at build time: every pane finds something in it, a second
// build from the same description gives the same items and times, and a faulty
// description is refused with its line.
#include "app/SampleDbMaker.h"
#include "core/LocalFile.h"
#include "model/QsfEntryEx.h"
#include "model/BookmarkItem.h"
#include "model/CalendarItems.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "model/DbTableOps.h"
#include "model/LabelItem.h"
#include "model/LabelRoot.h"
#include "model/QueryItems.h"
#include "testsupport/BuildPaths.h"
#include "widgets/CalendarItem.h"
#include "app/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

namespace {
using app_test::itemTitled;
using app_test::tmp;

const QString kRoot = QStringLiteral("/Viduruvid/data/");

// A copy of the built sample with its index file.
QString builtSampleCopy(const QString& sName)
{
    const QString sIndex = QFileInfo(sName).completeBaseName() + QStringLiteral(".dbindex");
    QFile::remove(tmp(sName));
    QFile::remove(tmp(sIndex));
    QFile::copy(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/samples/sample0.kvx"), tmp(sName));
    QFile::copy(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/samples/sample0.dbindex"), tmp(sIndex));
    return tmp(sName);
}

QString description()
{
    QFile f(tarnel_test::qBuildPath("TARNEL_SOURCE_DIR", "/app/sample/sample0.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Every entry below the data root with its title and times, one line each.
QStringList entryLines(const _CDbItem& xDb)
{
    QStringList v, vOut;
    xDb.listEntriesRecursively(kRoot, true, true, v);
    for (const QString& s : v)
        vOut << QStringLiteral("%1|%2|%3|%4")
                    .arg(s, xDb.getHint(s))
                    .arg(xDb.getCreateTime(s))
                    .arg(xDb.getModifyTime(s));
    return vOut;
}
} // namespace

TEST(SampleDb, EveryPaneFindsSomething)
{
    const QString sFile = builtSampleCopy(QStringLiteral("pane-sample.kvx"));
    _CDbItem xDb;
    int nErr = -1;
    // No password.
    ASSERT_TRUE(xDb.open(sFile, true, 0, QString(), nErr)) << nErr;

    // About twenty items in three levels, some titles beyond ASCII.
    QStringList vItems;
    xDb.listEntriesRecursively(kRoot, false, false, vItems);
    EXPECT_GE(vItems.size(), 18);
    EXPECT_LE(vItems.size(), 30);
    int nDeepest = 0;
    bool bNonAscii = false;
    for (const QString& s : vItems) {
        nDeepest = qMax(nDeepest, s.mid(kRoot.size()).count(QLatin1Char('/')));
        for (const QChar c : xDb.getHint(s))
            bNonAscii = bNonAscii || c.unicode() > 0x7f;
    }
    EXPECT_EQ(nDeepest, 3);
    EXPECT_TRUE(bNonAscii);

    // The four kinds of documents; the HTML one with an image, a table and links to an
    // item and to an attachment.
    const QString sWelcome = itemTitled(xDb, QStringLiteral("Welcome to Tarnel"));
    ASSERT_FALSE(sWelcome.isEmpty());
    const QString sHtml = xDb.loadText(sWelcome + QStringLiteral("_~_~_notes.html"), QString());
    EXPECT_TRUE(sHtml.contains(QLatin1String("<img src=\"tarnel-logo.png\"")));
    EXPECT_TRUE(sHtml.contains(QLatin1String("<table")));
    EXPECT_EQ(sHtml.count(QLatin1String("href=\"kvx://")), 2);
    EXPECT_TRUE(sHtml.contains(QLatin1String("tarnel-logo.png</a>")));
    QSet<QString> vKinds;
    for (const QString& s : vItems) {
        for (const char* psz : {"html", "qrich", "txt", "md"}) {
            if (xDb.isFile(s + QStringLiteral("_~_~_notes.") + QLatin1String(psz)))
                vKinds << QLatin1String(psz);
        }
    }
    EXPECT_EQ(vKinds.size(), 4);

    // Attachments: a drawn PNG and SVG, text, source and RTF files.
    QByteArray xPng;
    ASSERT_GT(xDb.catchFileToMem(sWelcome + QStringLiteral("tarnel-logo.png"), xPng), 0);
    EXPECT_FALSE(QImage::fromData(xPng, "PNG").isNull());
    const QString sAttach = itemTitled(xDb, QStringLiteral("Attachments"));
    for (const char* psz : {"diagram.svg", "readme.txt", "hello.cpp", "letter.rtf"})
        EXPECT_TRUE(xDb.isFile(sAttach + QLatin1String(psz))) << psz;
    EXPECT_TRUE(
        xDb.loadText(sAttach + QStringLiteral("letter.rtf"), QString()).startsWith(QLatin1String("{\\rtf1")));

    // Item links.
    QStringList vLinked;
    EXPECT_GT(xDb.selectItemLinks(sWelcome, vLinked, false), 0);
    EXPECT_TRUE(vLinked.contains(itemTitled(xDb, QStringLiteral("The basics"))));

    // A two-level label tree with custom icons, applied to several items.
    QStringList vLabels;
    xDb.listLabels(vLabels, -1);
    EXPECT_TRUE(vLabels.contains(QStringLiteral("Home/Garden")));
    EXPECT_TRUE(vLabels.contains(QStringLiteral("Work/Meetings")));
    const _CLabelItem* pGarden = _CDbTableOps::labels(xDb)->itemOf(QStringLiteral("Home/Garden"));
    ASSERT_TRUE(pGarden);
    EXPECT_GE(pGarden->m_nIconId, 0);
    std::vector<qint64> vIcons;
    xDb.selectCustomIcons(vIcons);
    EXPECT_NE(std::find(vIcons.begin(), vIcons.end(), pGarden->m_nIconId), vIcons.end());
    EXPECT_GE(xDb.countOfLabelled(QStringLiteral("Home"), true), 4);

    // Calendar entries: a day, a period and every repetition, one daily with its reminder.
    const auto& vCal = _CDbTableOps::calendar(xDb)->m_vItems;
    QSet<int> vRepeats;
    bool bPeriod = false, bDailyReminder = false, bDay = false;
    for (const _CCalendarItem& x : vCal) {
        vRepeats << x.m_nRepeat;
        bDay = bDay || (x.m_nRepeat == _CCalendarItem::RepeatNone);
        bPeriod = bPeriod || (x.m_dEnd.isValid() && x.m_dEnd > x.m_dStart);
        bDailyReminder = bDailyReminder || (x.m_nRepeat == _CCalendarItem::RepeatDaily && x.m_nReminder != 0);
    }
    EXPECT_TRUE(bDay);
    EXPECT_TRUE(bPeriod);
    EXPECT_TRUE(bDailyReminder);
    for (int n : {_CCalendarItem::RepeatWeekly, _CCalendarItem::RepeatMonthly, _CCalendarItem::RepeatYearly})
        EXPECT_TRUE(vRepeats.contains(n)) << n;

    // A thread of three items, two bookmarks, two saved searches of our own.
    EXPECT_EQ(_CDbTableOps::listInfoItemsByThread(xDb, QStringLiteral("Tarnel tour")).size(), 3);
    QList<_CBookmarkItem> vMarks;
    EXPECT_EQ(xDb.bookmarks(vMarks), 2);
    QStringList vSearches;
    for (const auto& x : _CDbTableOps::queries(xDb)->m_vItems)
        vSearches << x.m_sName;
    EXPECT_TRUE(vSearches.contains(QStringLiteral("Garden")));
    EXPECT_TRUE(vSearches.contains(QStringLiteral("Meetings")));

    // One item waits in the recycle bin.
    std::vector<_CQsfEntryEx> vTop;
    xDb.listFolders(kRoot, vTop, true);
    int nTrashed = 0;
    for (const auto& x : vTop)
        nTrashed += x.isTrashed() ? 1 : 0;
    EXPECT_EQ(nTrashed, 1);

    // The full-text index finds a word of a note, and is not older than its database.
    EXPECT_GE(
        QFileInfo(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/samples/sample0.dbindex")).lastModified(),
        QFileInfo(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/samples/sample0.kvx")).lastModified());
    ASSERT_TRUE(xDb.openIndex(true));
    _CIndexDb::_COccurs xOccurs;
    EXPECT_GT(xDb.m_xIndexDb.query(QStringLiteral("lighthouse"), xOccurs), 0);
    EXPECT_TRUE(xDb.close());
}

TEST(SampleDb, TheSameDescriptionGivesTheSameItemsAndTimes)
{
    const QString sText = description();
    ASSERT_FALSE(sText.isEmpty());
    QTemporaryDir xScratch;
    QStringList vRuns[2];
    for (int i = 0; i < 2; ++i) {
        const QString sFile = tmp(QStringLiteral("again%1.kvx").arg(i));
        _CSampleDbMaker xMaker(xScratch.path());
        ASSERT_TRUE(xMaker.make(sText, sFile)) << xMaker.error().toStdString();
        _CDbItem xDb;
        int nErr = -1;
        ASSERT_TRUE(xDb.open(sFile, true, 0, QString(), nErr));
        vRuns[i] = entryLines(xDb);
        EXPECT_TRUE(xDb.close());
    }
    EXPECT_FALSE(vRuns[0].isEmpty());
    EXPECT_EQ(vRuns[0].join(QLatin1Char('\n')).toStdString(), vRuns[1].join(QLatin1Char('\n')).toStdString());
    // The built sample is the same one.
    _CDbItem xBuilt;
    int nErr = -1;
    ASSERT_TRUE(xBuilt.open(builtSampleCopy(QStringLiteral("built.kvx")), true, 0, QString(), nErr));
    EXPECT_EQ(entryLines(xBuilt).join(QLatin1Char('\n')).toStdString(),
              vRuns[0].join(QLatin1Char('\n')).toStdString());
    // The fixed time of the description, a minute apart in path order, not the time of the build.
    const qint64 t0 = QDateTime(QDate(2026, 1, 15), QTime(9, 30), Qt::UTC).toSecsSinceEpoch();
    const qint64 t = xBuilt.getCreateTime(itemTitled(xBuilt, QStringLiteral("Welcome to Tarnel")));
    EXPECT_GE(t, t0);
    EXPECT_LT(t, t0 + 60 * vRuns[0].size());
    EXPECT_EQ((t - t0) % 60, 0);
    EXPECT_TRUE(xBuilt.close());
}

TEST(SampleDb, FaultsInTheDescriptionNameTheirLine)
{
    struct C
    {
        const char* pszText;
        const char* pszError;
    };
    const C vCases[] = {
        {"@item a - A\n@doc b txt\nx\n@end\n", "line 2: unknown item key b"},
        {"@item a - A\n@doc a txt\nno end\n", "line 2: block without @end"},
        {"@item a - A\n@doc a pdf\nx\n@end\n", "line 2: unknown document kind"},
        {"loose text\n", "line 1: text outside a block"},
        {"@item a - A\n@calendar a weekly 2026-13-40\n", "line 2: bad calendar entry"},
        {"@item a - A\n@label Home nosuchicon\n", "line 2: unknown label icon"},
        {"@frobnicate\n", "line 1: unknown directive @frobnicate"},
        {"@item a\n", "line 1: too few words"},
    };
    QTemporaryDir xScratch;
    for (const C& c : vCases) {
        SCOPED_TRACE(c.pszText);
        _CSampleDbMaker xMaker(xScratch.path());
        EXPECT_FALSE(xMaker.make(QString::fromUtf8(c.pszText), tmp(QStringLiteral("bad.kvx"))));
        EXPECT_EQ(xMaker.error(), QLatin1String(c.pszError));
    }
}

// More siblings than names for them: the maker stops at the first that finds no name,
// instead of putting it (and its document) on its parent. The name space is shrunk here.
TEST(SampleDb, ItemsBeyondTheFreeNamesStopTheMaker)
{
    const _CDbItem::_CChildNameSpace xSpace(2);
    QTemporaryDir xScratch;
    _CSampleDbMaker xMaker(xScratch.path());
    const QString sText = QStringLiteral(
        "@item top - Top\n@doc top txt\nthe parent's own\n@end\n"
        "@item c1 top One\n@item c2 top Two\n@item c3 top Three\n@doc c3 txt\nmeant for c3\n@end\n");
    const QString sFile = tmp(QStringLiteral("full.kvx"));
    EXPECT_FALSE(xMaker.make(sText, sFile));
    EXPECT_TRUE(xMaker.error().startsWith(QStringLiteral("line 7: No new item can be made here")))
        << qPrintable(xMaker.error());
}
