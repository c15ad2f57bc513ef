// The search tests' database and helpers.
#include "SearchFixture.h"
#include "testsupport/BuildPaths.h"

#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "model/DbItems.h"
#include "model/tests/IndexingSetUp.h"
#include "settings/AppSettings.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

namespace search_test {
// The library handle is global to the process, so the first test loads it and later ones return
// early. The path is compared as well: a library loaded from another place does not count, and
// setLibrary runs again.
bool loadQsf5()
{
    const QString sPath = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/qsf5.so");
    if (g_xQsfDll.isLoaded() && g_xQsfDll.path() == sPath)
        return true;
    return g_xQsfDll.setLibrary(sPath, true);
}

bool initIndexing()
{
    return tarnel_test::setUpIndexing();
}

// Settings live in the global g_xOpt, so a value changed by one test would otherwise reach the
// next. Reading from an empty entry set leaves each setting at its default; the language texts are
// cleared separately.
void resetSettings()
{
    _CKeyValEntries xNone;
    g_xOpt._ddx_settings(xNone, true);
    g_xOpt.m_xLangEntries = _CKeyValEntries();
}

QString itemPath(const QString& sNames)
{
    return _CDbLayout::sDataRoot + sNames + QLatin1Char('/');
}

// Cuts the data root off by length without comparing it, so the row's path must lie below that
// root. A title row has an empty entry name and gives just the item, such as "2/3".
QString rowText(const _CQueryResult& r)
{
    QString s = r.m_sItemPath.mid(_CDbLayout::sDataRoot.size());
    if (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return r.m_sEntryName.isEmpty() ? s : s + QLatin1Char('/') + r.m_sEntryName;
}

// The order is the set's own iteration order, and an empty set gives an empty string.
QString rowsText(const _CQueryResults& v)
{
    QStringList vOut;
    for (const _CQueryResult& r : v)
        vOut << rowText(r);
    return vOut.join(QLatin1Char(' '));
}

_CQueryResults rowsOf(const QString& sRows)
{
    _CQueryResults v;
    for (const QString& s : sRows.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int i = s.lastIndexOf(QLatin1Char('/'));
        const QString sLeaf = i < 0 ? s : s.mid(i + 1);
        // A dot in the last part marks a file row: "2/3/_~_~_notes.md" splits into item "2/3" and
        // its file, while "2/3" is a title row. So file names here need a dot and an item before
        // them, item names must have no dot, and neither may contain a space.
        if (sLeaf.contains(QLatin1Char('.')))
            v(_CQueryResult(itemPath(s.left(i)), sLeaf));
        else
            v(_CQueryResult(itemPath(s), QString()));
    }
    return v;
}

// Works on the database SetUp created. A failed ASSERT leaves only this function, so callers that
// go on must check HasFatalFailure().
void SearchDbTest::buildIndex()
{
    ASSERT_TRUE(initIndexing());
    m_pDb->indexDb();
    ASSERT_TRUE(m_pDb->m_xIndexDb.isOpen());
}

QString SearchDbTest::makeItem(const QString& sNames, const QString& sTitle)
{
    const QString sPath = itemPath(sNames);
    // EXPECT, not ASSERT, because ASSERT can only return from a void function; the path is
    // returned even after a failure.
    EXPECT_TRUE(m_pDb->getFolder(sPath, true)) << sNames.toStdString();
    EXPECT_TRUE(m_pDb->setHint(sPath, sTitle));
    return sPath;
}

QString SearchDbTest::makeFile(const QString& sItem, const QString& sName, const QByteArray& xBytes)
{
    const QString sPath = _CLocalFile::concatenate(sItem, sName);
    EXPECT_GE(m_pDb->importFileFromMem(sPath, xBytes.constData(), xBytes.size(), false), 0)
        << sName.toStdString();
    return sPath;
}

void SearchDbTest::SetUp()
{
    resetSettings();
    ASSERT_TRUE(initIndexing()); // also the file-type lists the text extraction reads
    ASSERT_TRUE(loadQsf5());
    m_sDbPath = QString::fromStdString(m_xDir.file("search.kvx"));
    m_pDb = std::make_unique<_CDbItem>();
    int nErr = 0;
    ASSERT_TRUE(m_pDb->create(m_sDbPath, 0, QString(), true, nErr)) << nErr;

    m_sTarget = QString::fromStdString(m_xDir.file("target.txt"));
    {
        // The inner block closes the file, which flushes the text to disk before the shortcut to
        // it is made.
        QFile f(m_sTarget);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kappa target");
    }

    const QString s1 = makeItem(QStringLiteral("1"), QStringLiteral("Alpha project"));
    makeFile(s1, QStringLiteral("_~_~_notes.html"), "<html><body><p>alpha beta report</p></body></html>");
    makeFile(s1, QStringLiteral("plan.txt"), "gamma delta");
    ASSERT_GT(
        m_pDb->createFileShortcut(_CLocalFile::concatenate(s1, QStringLiteral("link.url")), m_sTarget, false),
        0);
    const QString sOld = makeFile(s1, QStringLiteral("old.txt"), "alpha old");
    const QString s2 = makeItem(QStringLiteral("2"), QStringLiteral("Beta notes"));
    makeFile(s2, QStringLiteral("_~_~_notes.txt"), "beta gamma");
    makeFile(s2, QStringLiteral("list.txt"), "epsilon alpha");
    const QString s3 = makeItem(QStringLiteral("2/3"), QStringLiteral("Gamma child"));
    makeFile(s3, QStringLiteral("_~_~_notes.md"), "# gamma\n\nzeta");
    const QString s4 = makeItem(QStringLiteral("4"), QStringLiteral("Delta rich"));
    makeFile(s4, QStringLiteral("_~_~_notes.rtf"), "{\\rtf1\\ansi delta epsilon}");
    makeItem(QStringLiteral("5"), QStringLiteral("Empty leaf"));
    const QString s6 = makeItem(QStringLiteral("6"), QStringLiteral("Trash heap"));
    makeFile(s6, QStringLiteral("_~_~_notes.txt"), "alpha trash");
    // Items 7 and 8 hold the same three characters, but only 7 has them in a row. An index lookup
    // yields both as candidates, and reading the text tells them apart.
    const QString s7 = makeItem(QStringLiteral("7"), QStringLiteral("Script one"));
    makeFile(s7, QStringLiteral("_~_~_notes.txt"),
             QString::fromUtf8("theta \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e theta").toUtf8());
    const QString s8 = makeItem(QStringLiteral("8"), QStringLiteral("Script two"));
    makeFile(s8, QStringLiteral("_~_~_notes.txt"),
             QString::fromUtf8("theta \xe6\x97\xa5\xe6\x9c\xac theta \xe8\xaa\x9e theta").toUtf8());

    // Labels come before the items that use them, and a parent before its child.
    ASSERT_FALSE(m_pDb->createLabel(QString(), QStringLiteral("Work"), -1).isEmpty());
    ASSERT_FALSE(m_pDb->createLabel(QStringLiteral("Work"), QStringLiteral("Plans"), -1).isEmpty());
    ASSERT_FALSE(m_pDb->createLabel(QString(), QStringLiteral("Home"), -1).isEmpty());
    ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("Work"), s1));
    ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("Work"), s2));
    ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("Work/Plans"), s3));
    ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("Home"), s4));
    // Items 1 and 2/3 both fall in March 2024, but only 1 carries Work itself, so label and period
    // together can be told from either alone.
    ASSERT_TRUE(m_pDb->linkWithCalendar(s1, QDate(2024, 3, 5), QDate(), 0, 0));
    ASSERT_TRUE(m_pDb->linkWithCalendar(s3, QDate(2024, 3, 10), QDate(), 0, 0));
    ASSERT_TRUE(m_pDb->linkWithCalendar(s4, QDate(2023, 12, 25), QDate(), 0, 0));

    // Both trashed texts contain "alpha", so a search that wrongly reached them would show extra
    // rows.
    ASSERT_TRUE(m_pDb->trashFile(sOld, false));
    ASSERT_TRUE(m_pDb->trashFolder(s6, false));
    // The global list gets a plain pointer; m_pDb stays the owner.
    g_vDbItems.append(m_pDb.get());
}

void SearchDbTest::TearDown()
{
    // Leaves the global list before the database is destroyed, or the list would keep a dangling
    // pointer.
    g_vDbItems.take(m_pDb.get());
    m_pDb.reset();
}
} // namespace search_test
