// Database hyperlinks: the parser and the makers (same, other open and closed databases,
// read-only), the accessors, and the in-place entry URL with its per-database token.
#include "model/DbItem.h"

#include "core/Url.h"
#include "model/DbItems.h"
#include "model/tests/MetaDbFixture.h"
#include "testsupport/LogCapture.h"

#include <QDir>

using model_test::itemPath;
using Info = _CDbItem::_CKvxHyperlinkInfo;

namespace {
// Lists a database in g_vDbItems for the life of the guard (without owning it).
class _CListed
{
public:
    // The destructor takes out the same pointer that the constructor appended, so a guard has to
    // be declared after the object that owns the database. Locals die in reverse order, and the
    // list then lets go of the pointer before the database is deleted.
    explicit _CListed(_CDbItem* p) : m_p(p) { g_vDbItems.append(p); }
    ~_CListed() { g_vDbItems.take(m_p); }
    // A copy would take the same pointer out of the list a second time when it died.
    _CListed(const _CListed&) = delete;
    _CListed& operator=(const _CListed&) = delete;

private:
    _CDbItem* m_p;
};

// Adds nothing to the fixture; the derived class just gives these tests a suite name of their own.
class Hyperlinks : public model_test::MetaDbTest
{
};
} // namespace

// Parses each row into a fresh Info and compares the fields. A link that names just a database
// (dbfile, or dbid with dbname) is refused, because it points at no item, bookmark, label or file.
TEST_F(Hyperlinks, ParserTable)
{
    // The item and its file serve the two filename= rows. A path that ends at the item comes back
    // whole with an empty file name, while the path of the file is split after its last slash.
    const QString sA = makeItem(QStringLiteral("a"));
    const QString sFile = makeFile(sA, QStringLiteral("x y.txt"), "x");
    // The link carries the space as %20 and the row expects "x y.txt", so the row also checks that
    // the value is decoded.
    const QString sEncFile = QString(sFile).replace(QLatin1Char(' '), QLatin1String("%20"));
    // Keys match in any case and the last of a repeated key wins, so ITEMID=5 followed by itemid=6
    // gives 6. The scheme must be lower case. A host in lower-case hex is itself the item id: 1a2b
    // is 4096 + 2560 + 32 + 11 = 6699, while 1A2B is refused.
    struct
    {
        QString sLink;
        bool bOk;
        // -1 means that the link did not have the key. A key that is there without a usable number
        // gives 0 instead, as with "abc", no value at all, or 99999999999, which is beyond 32
        // bits.
        qint64 nItemId, nBkmkId, nDbId;
        const char* pszQsfPath;
        const char* pszFileName;
        const char* pszLabel;
    } const vCases[] = {
        {QStringLiteral("kvx://entry?dbfile=&amp;itemid=42"), true, 42, -1, -1, "", "", ""},
        {QStringLiteral("kvx://entry?DbFile=/n.kvx&ITEMID=5&itemid=6"), true, 6, -1, -1, "", "", ""},
        {QStringLiteral("KVX://entry?itemid=1"), false, -1, -1, -1, "", "", ""},
        {QStringLiteral("http://entry?itemid=1"), false, -1, -1, -1, "", "", ""},
        {QStringLiteral("kvx://entry?itemid=abc"), true, 0, -1, -1, "", "", ""},
        {QStringLiteral("kvx://entry?itemid"), true, 0, -1, -1, "", "", ""},
        {QStringLiteral("kvx://entry?itemid=99999999999"), true, 0, -1, -1, "", "", ""},
        {QStringLiteral("kvx://entry?dbfile=/n.kvx"), false, -1, -1, -1, "", "", ""},
        {QStringLiteral("kvx://entry?dbid=3&dbname=n.kvx"), false, -1, -1, -1, "", "", ""},
        {QStringLiteral("kvx://entry?dbid=3&bookmark=301"), true, -1, 301, 3, "", "", ""},
        {QStringLiteral("kvx://entry?bmid=302"), true, -1, 302, -1, "", "", ""},
        {QStringLiteral("kvx://entry?bkmkid=303"), true, -1, 303, -1, "", "", ""},
        {QStringLiteral("kvx://entry?label=a%2Fb"), true, -1, -1, -1, "", "", "a/b"},
        {QStringLiteral("kvx://entry?labelitem=c"), true, -1, -1, -1, "", "", "c"},
        {QStringLiteral("kvx://entry?LabelPath=d/e"), true, -1, -1, -1, "", "", "d/e"},
        {QStringLiteral("kvx://entry?filename=") + sEncFile, true, -1, -1, -1, "/Viduruvid/data/a/",
         "x y.txt", ""},
        {QStringLiteral("kvx://entry?filename=") + sA, true, -1, -1, -1, "/Viduruvid/data/a/", "", ""},
        {QStringLiteral("kvx://entry?qsfpath=/p/&qsfname=f.txt"), true, -1, -1, -1, "/p/", "f.txt", ""},
        {QStringLiteral("kvx://1a2b/"), true, 6699, -1, -1, "", "", ""},
        {QStringLiteral("kvx://1A2B/"), false, -1, -1, -1, "", "", ""},
        {QStringLiteral("not a link"), false, -1, -1, -1, "", "", ""},
    };
    for (const auto& c : vCases) {
        Info x;
        // A marker for the refused links: a parse that fails has to leave the caller's Info as it
        // was.
        x.m_sItemText = QStringLiteral("untouched");
        const std::string sWhat = c.sLink.toStdString();
        // Fatal on purpose, since the field checks below mean nothing when the result of the parse
        // is not the expected one.
        ASSERT_EQ(m_pDb->parseKvxHyperlink(c.sLink, x), c.bOk) << sWhat;
        if (!c.bOk) {
            EXPECT_EQ(x.m_sItemText, QStringLiteral("untouched")) << sWhat;
            continue;
        }
        EXPECT_EQ(x.m_sScheme, QStringLiteral("kvx")) << sWhat;
        EXPECT_EQ(x.m_nItemId, c.nItemId) << sWhat;
        EXPECT_EQ(x.m_nBkmkId, c.nBkmkId) << sWhat;
        EXPECT_EQ(x.m_nDbId, c.nDbId) << sWhat;
        EXPECT_EQ(x.m_sQsfPath, QString::fromUtf8(c.pszQsfPath)) << sWhat;
        EXPECT_EQ(x.m_sFileName, QString::fromUtf8(c.pszFileName)) << sWhat;
        EXPECT_EQ(x.m_sLabelPath, QString::fromUtf8(c.pszLabel)) << sWhat;
    }
    Info x;
    // The name and the file of the database are separate fields, and neither overwrites the other
    // when a link has both.
    ASSERT_TRUE(m_pDb->parseKvxHyperlink(
        QStringLiteral("kvx://entry?dbname=a.kvx&dbfile=/b.kvx&itemtext=A%20b&itempath=/q/"), x));
    EXPECT_EQ(x.m_sDbName, QStringLiteral("a.kvx"));
    EXPECT_EQ(x.m_sDbFile, QStringLiteral("/b.kvx"));
    EXPECT_EQ(x.m_sItemText, QStringLiteral("A b"));
    EXPECT_EQ(x.m_sHost, QStringLiteral("entry"));
    // Pins the size of the alias list, so adding or dropping an alias has to be matched here.
    EXPECT_EQ(_CDbItem::aliasesOfDbPathForUri().size(), 8);
}

// The expectations compare whole links, so the order of the parts counts too: dbfile, then itemid
// or itempath, then file, then itemtext. An empty database path stands for the current database
// and leaves "dbfile=" without a value.
TEST_F(Hyperlinks, MakersForThisDatabase)
{
    const QString sA = makeItem(QStringLiteral("a"));
    const QString sNoId = itemPath(QStringLiteral("n"));
    // With false the folder gets no id, which the checks for -1 below rely on; such an item can
    // only be linked by its path.
    ASSERT_TRUE(m_pDb->getFolder(sNoId, false));
    const qint64 nA = m_pDb->idOfQsfPathReadonly(sA);
    // The path of the test database is not a fixed text, so the expected link is built with the
    // same escaping instead of being spelled out.
    const QString sDb = _CUrl::escape(m_sPath, "/");
    EXPECT_EQ(m_pDb->makeHyperlinkOfQsfEntry(m_sPath, sA, QStringLiteral("plan v2.pdf"),
                                             QStringLiteral("Project plan"), false),
              QStringLiteral("kvx://entry?dbfile=%1&itemid=%2&file=plan%20v2.pdf&itemtext=Project%20plan")
                  .arg(sDb)
                  .arg(nA));
    // The item text is trimmed and a run of white space becomes one space, but a single tab
    // between two letters stays and is escaped as %09. So " a \t\n  b\tc " ends up as "a b", a tab
    // and "c".
    EXPECT_EQ(
        m_pDb->makeHyperlinkOfQsfEntry(QString(), sA, QString(), QStringLiteral(" a \t\n  b\tc "), false),
        QStringLiteral("kvx://entry?dbfile=&itemid=%1&itemtext=a%20b%09c").arg(nA));
    // Text that is empty after trimming drops the whole itemtext part instead of leaving an empty
    // value.
    EXPECT_EQ(m_pDb->makeHyperlinkOfQsfEntry(QString(), sA, QString(), QStringLiteral(" \t "), false),
              QStringLiteral("kvx://entry?dbfile=&itemid=%1").arg(nA));
    // Item text is cut at 64 characters: of the 70 given here, the last 6 are lost.
    const QString sLong =
        m_pDb->makeHyperlinkOfQsfEntry(QString(), sA, QString(), QString(70, QLatin1Char('x')), false);
    EXPECT_TRUE(sLong.endsWith(QStringLiteral("&itemtext=") + QString(64, QLatin1Char('x'))));
    // Without an item path there is nothing to point at, so the result is an empty string and not
    // a link to the database alone.
    EXPECT_TRUE(m_pDb->makeHyperlinkOfQsfEntry(QString(), QString(), QString(), QString(), false).isEmpty());
    // The read-only flag of the call: no id is made.
    EXPECT_EQ(m_pDb->makeHyperlinkOfQsfEntry(QString(), sNoId, QString(), QString(), true),
              QStringLiteral("kvx://entry?dbfile=&itempath=/Viduruvid/data/n/"));
    // Making the link must not have given the item an id as a side effect.
    EXPECT_EQ(m_pDb->idOfQsfPathReadonly(sNoId), -1);
    // Slashes stay readable in a label path, while the space is escaped.
    EXPECT_EQ(m_pDb->makeHyperlinkOfLabelItem(QString(), QStringLiteral("a/b c"), false),
              QStringLiteral("kvx://entry?dbfile=&labelpath=a/b%20c"));
    EXPECT_TRUE(m_pDb->makeHyperlinkOfLabelItem(QString(), QString(), false).isEmpty());

    // Made links parse back.
    Info x;
    // Unescaped, the "#" would start the fragment and the "&" would start another key, so both
    // names would come back cut short.
    ASSERT_TRUE(m_pDb->parseKvxHyperlink(
        m_pDb->makeHyperlinkOfQsfEntry(m_sPath, sA, QStringLiteral("f #1.txt"), QStringLiteral("T&t"), false),
        x));
    EXPECT_EQ(x.m_nItemId, nA);
    EXPECT_EQ(x.m_sFileName, QStringLiteral("f #1.txt"));
    EXPECT_EQ(x.m_sItemText, QStringLiteral("T&t"));
    EXPECT_TRUE(x.isSameDb(m_pDb.get(), true));
    // The link holds just the id, so the path has to be looked up in the database that is passed
    // in.
    EXPECT_EQ(x.qsfPath(m_pDb.get()), sA);

    // Now the call itself allows writing (its last argument is false), and the read-only state of
    // the database alone has to prevent a new id.
    reopen(true);
    EXPECT_EQ(m_pDb->makeHyperlinkOfQsfEntry(QString(), sNoId, QString(), QString(), false),
              QStringLiteral("kvx://entry?dbfile=&itempath=/Viduruvid/data/n/"));
    EXPECT_EQ(m_pDb->idOfQsfPathReadonly(sNoId), -1);
}

// Links to another database name it by a reference number kept in the current one, plus its file
// name. Whether the item goes in by id or by path depends on whether the other database is open
// and already has an id for it.
TEST_F(Hyperlinks, MakersForAnotherDatabase)
{
    const QString sOther = local("other db.kvx");
    auto pOther = model_test::createDb(sOther);
    ASSERT_TRUE(pOther);
    const QString sWithId = itemPath(QStringLiteral("w")), sNoId = itemPath(QStringLiteral("n"));
    // One item with an id and one without, to get both forms of the link from the same open
    // database.
    ASSERT_TRUE(pOther->getFolder(sWithId, true));
    ASSERT_TRUE(pOther->getFolder(sNoId, false));
    const qint64 nW = pOther->idOfQsfPathReadonly(sWithId);
    {
        // While listed, the other database counts as open and can be asked for the id of the item.
        // The inner scope ends that before the closed case is tested.
        const _CListed xListed(pOther.get());
        EXPECT_EQ(m_pDb->makeHyperlinkOfQsfEntry(sOther, sWithId, QString(), QStringLiteral("W"), false),
                  QStringLiteral("kvx://entry?dbid=0&itemid=%1&dbname=other%20db.kvx&itemtext=W").arg(nW));
        // Making the link above also stored the reference. Its number 0 is the dbid in the other
        // links to this database below.
        EXPECT_EQ(m_pDb->idOfDbPathReadonly(sOther), 0);
        EXPECT_EQ(
            m_pDb->makeHyperlinkOfQsfEntry(sOther, sNoId, QStringLiteral("f"), QString(), false),
            QStringLiteral("kvx://entry?dbid=0&itempath=/Viduruvid/data/n/&file=f&dbname=other%20db.kvx"));
        EXPECT_EQ(pOther->idOfQsfPathReadonly(sNoId), -1); // never an id in the other database
        EXPECT_EQ(m_pDb->makeHyperlinkOfLabelItem(sOther, QStringLiteral("L"), false),
                  QStringLiteral("kvx://entry?dbid=0&labelpath=L&dbname=other%20db.kvx"));
    }
    // Closed: by path.
    EXPECT_EQ(m_pDb->makeHyperlinkOfQsfEntry(sOther, sWithId, QString(), QString(), false),
              QStringLiteral("kvx://entry?dbid=0&itempath=/Viduruvid/data/w/&dbname=other%20db.kvx"));
    // A read-only current database records no reference: "?dbfile=".
    EXPECT_EQ(m_pDb->makeHyperlinkOfQsfEntry(local("third.kvx"), sWithId, QString(), QString(), true),
              QStringLiteral("kvx://entry?dbfile=%1&itempath=/Viduruvid/data/w/")
                  .arg(_CUrl::escape(local("third.kvx"), "/")));
    // Looking for the reference afterwards shows that the read-only call stored none.
    EXPECT_EQ(m_pDb->idOfDbPathReadonly(local("third.kvx")), -1);
}

// Given a database, the accessors prefer what it says now over the texts in the link. Given null,
// they fall back on those texts.
TEST_F(Hyperlinks, AccessorsResolveAgainstTheCurrentDatabase)
{
    const QString sA = makeItem(QStringLiteral("a"), QStringLiteral("Title A"));
    const qint64 nA = m_pDb->idOfQsfPathReadonly(sA);
    const qint64 nBm = m_pDb->addBookmark(QStringLiteral("Mark"), sA, QString(), QString());
    Info x;
    // The link carries an outdated title, to tell the stored text from the current one.
    ASSERT_TRUE(m_pDb->parseKvxHyperlink(QStringLiteral("kvx://entry?itemid=%1&itemtext=Old").arg(nA), x));
    // A link without any database part belongs to the current database, and this holds for a null
    // database as well.
    EXPECT_TRUE(x.isSameDb(m_pDb.get(), false));
    EXPECT_TRUE(x.isSameDb(nullptr, false));
    EXPECT_EQ(x.itemText(m_pDb.get()), QStringLiteral("Title A"));
    EXPECT_EQ(x.itemText(nullptr), QStringLiteral("Old"));
    EXPECT_EQ(x.dispInfo(m_pDb.get()), QStringLiteral("Title A"));
    ASSERT_TRUE(m_pDb->parseKvxHyperlink(QStringLiteral("kvx://entry?itemid=%1&file=f.pdf").arg(nA), x));
    // The file comes first and the current title of its item follows after " @ ".
    EXPECT_EQ(x.dispInfo(m_pDb.get()), QStringLiteral("f.pdf @ Title A"));
    // The bookmark is found by its id, so the old name in the link only shows when there is no
    // database to ask.
    ASSERT_TRUE(m_pDb->parseKvxHyperlink(QStringLiteral("kvx://entry?bmid=%1&bmname=Stale").arg(nBm), x));
    EXPECT_EQ(x.dispInfo(m_pDb.get()), QStringLiteral("Mark"));
    EXPECT_EQ(x.bkmkName(nullptr), QStringLiteral("Stale"));

    // A database path from another computer: the file of that name beside this one.
    const QString sSibling = local("Notes.kvx");
    // The content is no database at all; the lookup below goes by the name of the file.
    ASSERT_TRUE(tarnel_test::writeFileBytes(sSibling.toStdString(), "x"));
    ASSERT_TRUE(m_pDb->parseKvxHyperlink(
        QStringLiteral("kvx://entry?dbfile=/Users/me/Notes&itemid=3&itemtext=Far"), x));
    // dbPath gives the path as the link has it. dbPathSmart finds no such file, takes the name
    // "Notes" and finds "Notes.kvx" in the folder of the current database.
    EXPECT_EQ(x.dbPath(m_pDb.get()), QStringLiteral("/Users/me/Notes"));
    EXPECT_EQ(x.dbPathSmart(m_pDb.get()), sSibling);
    EXPECT_FALSE(x.isSameDb(m_pDb.get(), true));
    EXPECT_EQ(x.qsfPath(m_pDb.get()), QString()); // not this database's id
    // Item 3 belongs to the other database, so the title comes from the link and must not be
    // looked up here.
    EXPECT_EQ(x.dispInfo(m_pDb.get()), QStringLiteral("Far @ Notes"));
    ASSERT_TRUE(m_pDb->parseKvxHyperlink(QStringLiteral("kvx://entry?dbfile=/x/nothing.kvx&itemid=3"), x));
    // No file of that name is beside the current database either, which gives an empty path and
    // not the path as written.
    EXPECT_TRUE(x.dbPathSmart(m_pDb.get()).isEmpty());
    // A reference id resolves through "__dbrefs.txt".
    ASSERT_EQ(m_pDb->idOfDbPathEnsure(sSibling), 0);
    // The dbname is wrong on purpose: the path and name behind reference 0 win over it, and it is
    // used only without a database.
    ASSERT_TRUE(
        m_pDb->parseKvxHyperlink(QStringLiteral("kvx://entry?dbid=0&dbname=zz.kvx&itemid=1&itemtext=T"), x));
    EXPECT_EQ(x.dbPath(m_pDb.get()), sSibling);
    EXPECT_EQ(x.dbName(m_pDb.get()), QStringLiteral("Notes.kvx"));
    EXPECT_EQ(x.dbName(nullptr), QStringLiteral("zz.kvx"));
    EXPECT_EQ(x.dispInfo(m_pDb.get()), QStringLiteral("T @ Notes.kvx"));
}

// The host of such a URL is the token in hex followed by ".dbptr", and the path is that of the
// file. Parsing goes the other way, from the token to a listed database.
TEST_F(Hyperlinks, InPlaceUrlsCarryAPerDatabaseToken)
{
    const QString sA = makeItem(QStringLiteral("a"));
    // Accents, spaces, "#" and "%" each have to be escaped in a URL, so a missing step shows up in
    // the round trip.
    const QString sFile = makeFile(sA, QString::fromUtf8("r\xC3\xA9sum\xC3\xA9 #1 100%.html"), "x");
    auto pOther = model_test::createDb(local("o.kvx"));
    ASSERT_TRUE(pOther);
    // The static parser gets nothing but the URL, so the databases it should find have to be in
    // the list.
    const _CListed xThis(m_pDb.get()), xOther(pOther.get());

    const QUrl u = m_pDb->makeUrlForQsfFileToOpenInplace(sFile);
    const QString sToken = QString::number(m_pDb->inplaceToken(), 16);
    EXPECT_TRUE(u.toString().startsWith(QStringLiteral("kvx://") + sToken + QStringLiteral(".dbptr/")));
    // QUrl turns hosts into lower case, so a token with upper-case digits would no longer compare
    // equal after a round trip.
    EXPECT_EQ(sToken, sToken.toLower());
    EXPECT_NE(QString::number(quintptr(m_pDb.get()), 16), sToken); // never the address
    EXPECT_NE(pOther->inplaceToken(), m_pDb->inplaceToken());

    QPair<QString, QString> xPair;
    // This overload hands back the token as text; the one below with a _CDbItem pointer also has
    // to find the database.
    ASSERT_TRUE(_CDbItem::parseQsfFileUrl(u, xPair));
    EXPECT_EQ(xPair.first, sToken);
    EXPECT_EQ(xPair.second, sFile); // the round trip
    QPair<_CDbItem*, QString> xDb;
    ASSERT_TRUE(_CDbItem::parseQsfFileUrl(u, xDb));
    EXPECT_EQ(xDb.first, m_pDb.get());
    EXPECT_EQ(m_pDb->extractQsfPathFromFileLink(u), sFile);
    // The same URL asked of a different database gives an empty path, because the token is not its
    // own.
    EXPECT_TRUE(pOther->extractQsfPathFromFileLink(u).isEmpty());
    // A query after the path must not stop the URL from being recognised.
    EXPECT_TRUE(_CDbItem::parseQsfFileUrl(QUrl(u.toString() + QStringLiteral("?rawfile=1")), xPair));
    EXPECT_FALSE(_CDbItem::parseQsfFileUrl(QUrl(QStringLiteral("kvx://localhost/x")), xPair));

    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    // Well formed, but the token belongs to neither listed database, so the lookup fails and
    // leaves a log entry.
    EXPECT_FALSE(_CDbItem::parseQsfFileUrl(QUrl(QStringLiteral("kvx://12345.dbptr/x")), xDb));
    EXPECT_TRUE(xLog.contains(QStringLiteral("Invalid DB reference:")));
    EXPECT_FALSE(_CDbItem::parseQsfFileUrl(QUrl(QStringLiteral("kvx://0.dbptr/x")), xDb));

    // A closed database's URLs name nothing; reopened it gets a fresh token.
    const quint64 nOld = pOther->inplaceToken();
    const QUrl uOther = pOther->makeUrlForQsfFileToOpenInplace(QStringLiteral("/x"));
    ASSERT_TRUE(pOther->close());
    // The closed database is still listed through xOther, so the refusal does not come from a
    // missing list entry.
    EXPECT_FALSE(_CDbItem::parseQsfFileUrl(uOther, xDb));
    EXPECT_NE(pOther->inplaceToken(), nOld);
}

TEST_F(Hyperlinks, InPlaceUrlOfAShortcutIsItsTarget)
{
    const QString sA = makeItem(QStringLiteral("a"));
    const QString sWeb = _CLocalFile::concatenate(sA, QStringLiteral("w.url"));
    const QString sBare = _CLocalFile::concatenate(sA, QStringLiteral("b.url"));
    const QString sLocal = _CLocalFile::concatenate(sA, QStringLiteral("l.url"));
    ASSERT_GT(m_pDb->createShortcut(sWeb, QStringLiteral("https://example.org/a?b=1")), 0);
    ASSERT_GT(m_pDb->createShortcut(sBare, QStringLiteral("example.org/page")), 0);
    // The target file is not created in this test; the URL comes from the path stored in the
    // shortcut.
    ASSERT_GT(m_pDb->createFileShortcut(sLocal, local("doc.pdf"), false), 0);
    EXPECT_EQ(m_pDb->makeUrlForQsfFileToOpenInplace(sWeb), QUrl(QStringLiteral("https://example.org/a?b=1")));
    EXPECT_EQ(m_pDb->makeUrlForQsfFileToOpenInplace(sBare), QUrl(QStringLiteral("http://example.org/page")));
    EXPECT_EQ(m_pDb->makeUrlForQsfFileToOpenInplace(sLocal), QUrl::fromLocalFile(local("doc.pdf")));
}
