// Shortcut attachments in a real container: reading the target line, creating shortcuts
// over old files, web and local targets with variables and escapes, the marker bit, the
// read-only refusals, and the stored file read back as an ini file by Python.
#include "model/DbItem.h"

#include "ModelTestEnv.h"
#include "core/QLibraryEx.h"
#include "core/Url.h"
#include "model/DbLayout.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"
#include "testsupport/Python.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

using namespace model_test;

namespace {
// Builds a fresh database in a temporary folder for each test, puts shortcut entries into it and
// reads them back by more than one route. Entries arrive either as raw bytes marked through
// setShortcut, or through createShortcut and createFileShortcut, which write the file and its mark
// together. getShortcutLink then gives the link text, retrieveShortcutInfo the parsed parts, and
// appAttr the attribute bits as the container library holds them. The read-only test commits and
// closes the fixture's database before it opens the same path again.
const QString kItem = _CDbLayout::sDataRoot + QStringLiteral("item/");

// Asks the container library directly, so a check of the marker does not rest on isShortcut
// itself. The result is 0 when the function cannot be resolved, the same as for an entry without
// any bits.
quint64 appAttr(_CDbItem& xDb, const QString& sPath)
{
    auto fn = g_xQsfDll.resolveAs<decltype(&get_appattr)>("get_appattr");
    return fn ? quint64(fn(xDb.getFile(sPath, false).storageHandle())) : 0;
}

// A database in <tmp>/Notes with one item.
class DbItemShortcuts : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so tests may use m_pDb without a null
    // check.
    void SetUp() override
    {
        ASSERT_TRUE(loadQsf5());
        m_sDbFolder = qs(m_xDir.path()) + QStringLiteral("/Notes");
        ASSERT_TRUE(QDir().mkpath(m_sDbFolder));
        m_sDbPath = m_sDbFolder + QStringLiteral("/x.kvx");
        m_pDb = createDb(m_sDbPath);
        ASSERT_TRUE(m_pDb);
        ASSERT_TRUE(m_pDb->getFolder(kItem, true));
    }
    // A marked entry holding the bytes as they stand.
    void writeMarked(const QString& sName, const QByteArray& xBytes)
    {
        const QString s = kItem + sName;
        // Zero is accepted because the empty case imports no bytes. A failed ASSERT leaves only
        // this helper; the calling test goes on.
        ASSERT_GE(m_pDb->importFileFromMem(s, xBytes.constData(), xBytes.size(), false), 0);
        ASSERT_TRUE(m_pDb->setShortcut(s));
    }

    // Members are destroyed in reverse order, so the database is closed before the folder object
    // that holds its file goes away.
    tarnel_test::TempDir m_xDir;
    QString m_sDbFolder, m_sDbPath;
    std::unique_ptr<_CDbItem> m_pDb;
};
} // namespace

TEST_F(DbItemShortcuts, TheLastUrlLineWinsWhateverTheLineEnds)
{
    // In turn: the second of two lines wins; the key matches in lower case and the trailing space
    // is dropped; a line indented by spaces does not count; a byte order mark may stand right
    // before the key with no section line; an empty file has no link.
    const struct
    {
        const char* pszText;
        const char* pszLink;
    } vCases[] = {
        {"[InternetShortcut]\r\nURL=http://a/\r\nURL=http://b/\r\n", "http://b/"},
        {"[InternetShortcut]\nURL=http://a/\nurl=http://c/ \n", "http://c/"},
        {"[InternetShortcut]\n  URL=http://a/\n", ""},
        {"\xEF\xBB\xBFURL=http://d/%20x", "http://d/%20x"},
        {"", ""},
    };
    int i = 0;
    for (const auto& c : vCases) {
        // The running number names the entries s0.url to s4.url, so the check after the loop finds
        // the byte order mark case as s3.url.
        const QString sName = QStringLiteral("s%1.url").arg(i++);
        writeMarked(sName, QByteArray(c.pszText));
        tarnel_test::LogCapture xSpy;
        EXPECT_EQ(m_pDb->getShortcutLink(kItem + sName, false), QString::fromUtf8(c.pszLink)) << c.pszText;
        // Counted before retrieveShortcutInfo runs, so only the warnings of the one
        // getShortcutLink call are in the log.
        EXPECT_EQ(xSpy.count(QtWarningMsg, QStringLiteral("No URL specified in shortcut file:")),
                  *c.pszLink ? 0 : 1);
        _CDbItem::_CShortcutInfo x;
        EXPECT_TRUE(m_pDb->retrieveShortcutInfo(kItem + sName, x));
        // The mark alone makes an entry a shortcut. Whether a link was found shows only in m_bUrl.
        EXPECT_TRUE(x.m_bShortcut);
        EXPECT_EQ(x.m_bUrl, *c.pszLink != 0);
    }
    // The second argument asks for percent escapes to be decoded: %20 stayed as it was in the loop
    // and is a space here.
    EXPECT_EQ(m_pDb->getShortcutLink(kItem + QStringLiteral("s3.url"), true), QStringLiteral("http://d/ x"));
}

TEST_F(DbItemShortcuts, CreatingOverAnAttachmentTrashesItAndMarksTheNewFile)
{
    const QString s = kItem + QStringLiteral("page.url");
    ASSERT_GE(m_pDb->saveUtf8(s, QStringLiteral("old contents"), false, false), 0);
    auto fnSet = g_xQsfDll.resolveAs<decltype(&set_appattr)>("set_appattr");
    // A bit other than the marker, so isShortcut must test its own bit and not just for a value
    // above zero.
    ASSERT_TRUE(fnSet(m_pDb->getFile(s, false).storageHandle(), 0x10));
    EXPECT_FALSE(m_pDb->isShortcut(s));

    EXPECT_GT(m_pDb->createShortcut(s, QStringLiteral("https://example.org/a b.html")), 0);
    EXPECT_TRUE(m_pDb->isShortcut(s));
    // An exact comparison: the 0x10 set on the old file must not pass to the new one.
    EXPECT_EQ(appAttr(*m_pDb, s), quint64(_CDbLayout::nShortcutBit));
    // The replaced contents live on under the old name with ".~.1" added.
    EXPECT_EQ(m_pDb->loadText(kItem + QStringLiteral("page.url.~.1"), QString()),
              QStringLiteral("old contents"));
    QByteArray xBytes;
    ASSERT_GT(m_pDb->catchFileToMem(s, xBytes), 0);
    // The web link is written as given, with its space unescaped, after a byte order mark and with
    // CRLF line ends.
    EXPECT_EQ(xBytes, QByteArray("\xEF\xBB\xBF[InternetShortcut]\r\nURL=https://example.org/a b.html\r\n"));

    _CDbItem::_CShortcutInfo x;
    ASSERT_TRUE(m_pDb->retrieveShortcutInfo(s, x));
    EXPECT_TRUE(x.m_bUrl);
    EXPECT_FALSE(x.m_bLocalFile);
    EXPECT_TRUE(x.m_sLocalFile.isEmpty() && x.m_sEvalPath.isEmpty());
    // For a web target the extension is that of the entry, not the "html" of the link. A local
    // target gives the extension of the file it points to.
    EXPECT_EQ(x.m_sExt, QStringLiteral("url"));

    // The marker joins the bits an entry already has.
    const QString s2 = kItem + QStringLiteral("other.url");
    ASSERT_GE(m_pDb->saveUtf8(s2, QStringLiteral("x"), false, false), 0);
    ASSERT_TRUE(fnSet(m_pDb->getFile(s2, false).storageHandle(), 0x10));
    EXPECT_TRUE(m_pDb->setShortcut(s2));
    // 0x10 was there before and the marker adds 0x01, which makes 0x11.
    EXPECT_EQ(appAttr(*m_pDb, s2), quint64(0x11));
    tarnel_test::LogCapture xSpy;
    // Marking twice still succeeds and leaves only a warning.
    EXPECT_TRUE(m_pDb->setShortcut(s2));
    EXPECT_EQ(xSpy.count(QtWarningMsg, QStringLiteral("setShortcut: Existing shortcut entry:")), 1);
}

TEST_F(DbItemShortcuts, LocalTargetsThroughVariablesAndEscapes)
{
    const QString s = kItem + QStringLiteral("pic.lnk");
    const QString sFile = m_sDbFolder + QStringLiteral("/pics/a b.png");
    ASSERT_GT(m_pDb->createFileShortcut(s, sFile, true), 0);
    _CDbItem::_CShortcutInfo x;
    ASSERT_TRUE(m_pDb->retrieveShortcutInfo(s, x));
    EXPECT_EQ(x.m_sLink, QStringLiteral("file:///${DB}/pics/a%20b.png"));
    EXPECT_EQ(x.m_sUnescapedLink, QStringLiteral("file:///${DB}/pics/a b.png"));
    EXPECT_EQ(x.m_sLocalFile, QStringLiteral("${DB}/pics/a b.png"));
    EXPECT_EQ(x.m_sEvalPath, sFile);
    EXPECT_EQ(x.m_sExt, QStringLiteral("png"));
    EXPECT_TRUE(x.m_bLocalFile);
    EXPECT_FALSE(x.m_bUrl);

    // A name holding a percent sign is decoded once and comes back as itself.
    const QString sOdd = m_sDbFolder + QStringLiteral("/a%41.txt");
    // With false the path stays absolute instead of starting at ${DB}. The percent sign is stored
    // as %25, so "a%41.txt" becomes "a%2541.txt"; decoding twice would end at "aA.txt".
    ASSERT_GT(m_pDb->createFileShortcut(s, sOdd, false), 0);
    ASSERT_TRUE(m_pDb->retrieveShortcutInfo(s, x));
    EXPECT_EQ(x.m_sLink, _CUrl::fromLocalFile(sOdd, true));
    EXPECT_TRUE(x.m_sLink.endsWith(QStringLiteral("/a%2541.txt")));
    EXPECT_EQ(x.m_sLocalFile, sOdd);
    EXPECT_EQ(x.m_sEvalPath, sOdd);

    EXPECT_EQ(m_pDb->createFileShortcut(s, QString(), true), -1);
    tarnel_test::LogCapture xSpy;
    // The log capture starts after the empty file path was refused, so the one warning belongs to
    // this call.
    EXPECT_EQ(m_pDb->createShortcut(s, QString()), -1);
    EXPECT_EQ(xSpy.count(QtWarningMsg, QStringLiteral("Failed to create shortcut:")), 1);
}

TEST_F(DbItemShortcuts, MissingAndPlainEntries)
{
    const QString sMissing = kItem + QStringLiteral("none.url");
    EXPECT_FALSE(m_pDb->isShortcut(sMissing));
    {
        tarnel_test::LogCapture xSpy;
        EXPECT_FALSE(m_pDb->setShortcut(sMissing));
        EXPECT_EQ(xSpy.count(QtWarningMsg, QStringLiteral("setShortcut: File not existing:")), 1);
    }
    const QString sPlain = kItem + QStringLiteral("plain.txt");
    ASSERT_GE(m_pDb->saveUtf8(sPlain, QStringLiteral("URL=http://x/"), false, false), 0);
    // The text looks like a shortcut line, but without the mark it is not read as one.
    EXPECT_EQ(m_pDb->getShortcutLink(sPlain, false), QString());
    _CDbItem::_CShortcutInfo x;
    // Set beforehand to show that a failing call clears the flags and does not leave old values
    // behind. The extension is filled in even so.
    x.m_bUrl = true;
    EXPECT_FALSE(m_pDb->retrieveShortcutInfo(sPlain, x));
    EXPECT_FALSE(x.m_bShortcut || x.m_bUrl || x.m_bLocalFile);
    EXPECT_EQ(x.m_sExt, QStringLiteral("txt"));
}

TEST_F(DbItemShortcuts, ReadOnlyRefusesToCreateOrMark)
{
    const QString s = kItem + QStringLiteral("a.url");
    const QString sPlain = kItem + QStringLiteral("plain.txt");
    ASSERT_GT(m_pDb->createShortcut(s, QStringLiteral("http://a/")), 0);
    ASSERT_GE(m_pDb->saveUtf8(sPlain, QStringLiteral("x"), false, false), 0);
    int nErr = 0;
    // Committed and closed first, so the read-only database opened below finds both entries in the
    // file.
    ASSERT_TRUE(m_pDb->commitChanges(nErr));
    m_pDb.reset();

    auto p = openDb(m_sDbPath, true);
    ASSERT_TRUE(p);
    EXPECT_LT(p->createShortcut(s, QStringLiteral("http://b/")), 1);
    EXPECT_LT(p->createShortcut(kItem + QStringLiteral("new.url"), QStringLiteral("http://b/")), 1);
    EXPECT_FALSE(p->setShortcut(sPlain));
    EXPECT_EQ(appAttr(*p, sPlain), 0u);
    EXPECT_EQ(p->getShortcutLink(s, false), QStringLiteral("http://a/"));
    // A refused creation must not have moved the old entry aside before it failed; its link is
    // unchanged as well.
    EXPECT_FALSE(p->exists(kItem + QStringLiteral("a.url.~.1")));
}

TEST_F(DbItemShortcuts, AStoredShortcutIsAnIniFileWithItsUrl)
{
    const QString s = kItem + QStringLiteral("doc.url");
    // The name holds a percent sign and a space, which become %25 and %20: "100% sure.pdf" is
    // stored as "100%25%20sure.pdf".
    ASSERT_GT(m_pDb->createFileShortcut(s, m_sDbFolder + QStringLiteral("/docs/100% sure.pdf"), true), 0);
    const QString sLocal = m_sDbFolder + QStringLiteral("/exported.url");
    ASSERT_GT(m_pDb->exportFile(s, sLocal), 0);

    QProcess xPy;
    // Interpolation is off because configparser would otherwise treat the percent signs as its own
    // syntax. The utf-8-sig encoding drops the byte order mark, which would else stand in front of
    // the section line. The script writes no newline, so the output can be compared exactly.
    xPy.start(QString::fromLatin1(tarnel_test::python3Program()),
              {QStringLiteral("-c"),
               QStringLiteral("import configparser,sys\n"
                              "c = configparser.ConfigParser(interpolation=None)\n"
                              "c.read(sys.argv[1], encoding='utf-8-sig')\n"
                              "sys.stdout.write(c['InternetShortcut']['URL'])\n"),
               sLocal});
    ASSERT_TRUE(xPy.waitForFinished(30000));
    EXPECT_EQ(xPy.exitCode(), 0) << xPy.readAllStandardError().constData();
    EXPECT_EQ(QString::fromUtf8(xPy.readAllStandardOutput()),
              QStringLiteral("file:///${DB}/docs/100%25%20sure.pdf"));
    EXPECT_EQ(m_pDb->getShortcutLink(s, false), QStringLiteral("file:///${DB}/docs/100%25%20sure.pdf"));
}
