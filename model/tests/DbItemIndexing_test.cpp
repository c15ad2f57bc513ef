// Full-text indexing of a real database of about 200 entries (notes of every kind,
// attachments, sub-items, a symbolic link, shortcuts, trashed entries) through the real
// index.so: what is found, index paths, the queue, Esc, titles-only files, removals, stale
// paths, ids committed first, and the database held open during a walk.
#include "model/DbItem.h"

#include "ModelTestEnv.h"
#include "core/LocalFile.h"
#include "core/QLibraryEx.h"
#include "model/DbLayout.h"
#include "model/IndexEngine.h"
#include "model/IndexHitKeys.h"
#include "settings/AppSettings.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"
#include "widgets/ProgressHook.h"
#include "widgets/TempValueChange.h"

#include <QDateTime>
#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace model_test;

namespace {
const QString kIndexingRoot = _CDbLayout::sDataRoot;

// Gives an item's path with its closing slash, so a file name can be appended directly: item("i0")
// + "a0.txt" is the attachment a0.txt of i0. QueueRules shows that the slash matters, since the
// same path without it is refused by the queue.
QString item(const QString& sRel)
{
    return kIndexingRoot + sRel + QLatin1Char('/');
}

// Builds the database; every word of m_mWords is in exactly one entry.
class IndexedDb : public ::testing::Test
{
protected:
    // Every test gets its own database file in a fresh temporary folder, so a test may rename,
    // trash or delete entries freely. The shortcut targets need two real folders: docs lies beside
    // the database and belongs to its folder, elsewhere does not.
    void SetUp() override
    {
        ASSERT_TRUE(initIndexing());
        ASSERT_TRUE(loadQsf5());
        m_sFolder = qs(m_xDir.path()) + QStringLiteral("/db");
        ASSERT_TRUE(QDir().mkpath(m_sFolder + QStringLiteral("/docs")));
        ASSERT_TRUE(QDir().mkpath(qs(m_xDir.path()) + QStringLiteral("/elsewhere")));
        m_sDbPath = m_sFolder + QStringLiteral("/notes.kvx");
        m_pDb = createDb(m_sDbPath);
        ASSERT_TRUE(m_pDb);
        build();
        // Committed as a database whose index was never made: the tests walk it themselves.
        _CTempValueChange<bool> xNoIndex(&g_xOpt.m_bIndexAutoExecOnSave, false);
        int nErr = 0;
        ASSERT_TRUE(m_pDb->commitChanges(nErr));
    }
    // The options, the engine and the progress hook are global, so whatever a test changed would
    // reach the next one. The size limit goes back to 50 MiB (50 * 1024 * 1024 = 52428800), and
    // the parser runner is taken out because it may refer to locals of the finished test.
    void TearDown() override
    {
        g_xOpt.m_bIndexUseLegacyIndexPath = false;
        g_xOpt.m_nIndexParseMaxFileSize = 52428800;
        g_xIndexEngine.setParserRunner(nullptr);
        _CProgressHook::reset();
    }

    // Creates an item with true as the second argument of getFolder; the tests that need an item
    // without an id pass false instead. The word is recorded only when given: build() passes null
    // and records generated words itself, or leaves out words that must not be found.
    void newItem(const QString& sPath, const QString& sTitle, const char* pszWord)
    {
        ASSERT_TRUE(m_pDb->getFolder(sPath, true));
        ASSERT_TRUE(m_pDb->setHint(sPath, sTitle));
        if (pszWord)
            m_mWords[QLatin1String(pszWord)] = sPath;
    }
    // Zero counts as success because an empty file is imported too (empty.dat). An empty sWord
    // leaves the file out of m_mWords, which is how content that must stay unfound is added.
    void newFile(const QString& sPath, const QByteArray& vBytes, const QString& sWord)
    {
        ASSERT_GE(m_pDb->importFileFromMem(sPath, vBytes.constData(), vBytes.size(), false), 0);
        if (!sWord.isEmpty())
            m_mWords[sWord] = sPath;
    }

    // Each of the 40 items brings five words: its title, its note, its attachment, its sub-item's
    // title and the sub-item's file. That makes 200; insidew and emptyhintw raise the map to 202,
    // which the first test checks as more than 200.
    void build()
    {
        for (int i = 0; i < 40; ++i) {
            const QString n = QString::number(i);
            const QString sItem = item(QStringLiteral("i") + n);
            newItem(sItem, QStringLiteral("Title titlew%1").arg(i), nullptr);
            m_mWords[QStringLiteral("titlew") + n] = sItem;
            // The remainder by 4 picks the note format, ten items each. Tests that need a plain
            // text note therefore use 1, 5, 9 or 13, and i0 has the HTML note.
            switch (i % 4) {
            case 0:
                // The byte order mark, the entity and the tags check that words are taken from the
                // text and not from the markup. The word "more" stands in all ten HTML notes (i0,
                // i4 to i36), so it is kept out of m_mWords. The last hex escape ends at the "<",
                // which is no hex digit.
                newFile(sItem + QStringLiteral("_~_~_notes.html"),
                        "\xEF\xBB\xBF<html><body><p>htmlw" + n.toLatin1() +
                            " &amp; <b>more</b></p></body></html>",
                        QStringLiteral("htmlw") + n);
                break;
            case 1:
                newFile(sItem + QStringLiteral("_~_~_notes.txt"), "plain txtw" + n.toLatin1(),
                        QStringLiteral("txtw") + n);
                break;
            case 2:
                newFile(sItem + QStringLiteral("_~_~_notes.md"), "# mdw" + n.toLatin1(),
                        QStringLiteral("mdw") + n);
                break;
            default:
                newFile(sItem + QStringLiteral("_~_~_notes.rtf"),
                        "{\\rtf1\\ansi rtfw" + n.toLatin1() + "\\par}", QStringLiteral("rtfw") + n);
            }
            newFile(sItem + QStringLiteral("a%1.txt").arg(i), "attw" + n.toLatin1(),
                    QStringLiteral("attw") + n);
            // sItem already ends in a slash, so this is i0/s/ for i0. The sub-item has a title and
            // a file of its own, which gives the walk a second level in every item.
            const QString sSub = sItem + QStringLiteral("s/");
            newItem(sSub, QStringLiteral("subw%1").arg(i), nullptr);
            m_mWords[QStringLiteral("subw") + n] = sSub;
            newFile(sSub + QStringLiteral("n.txt"), "subattw" + n.toLatin1(), QStringLiteral("subattw") + n);
        }
        // A symbolic link item: neither it nor its branch has entries of its own.
        newItem(item(QStringLiteral("link")), QStringLiteral("linkw"), nullptr);
        // The child and its note are made before link becomes a symbolic link, so there is a
        // filled branch that the walk has to leave out.
        newItem(item(QStringLiteral("link/child")), QStringLiteral("linkchildw"), nullptr);
        newFile(item(QStringLiteral("link/child")) + QStringLiteral("_~_~_notes.txt"), "linknotew",
                QString());
        // The target i0 is indexed as an item in its own right. Its words must be found under i0
        // alone, not a second time through the link.
        ASSERT_TRUE(m_pDb->makeSymLink(item(QStringLiteral("link")), item(QStringLiteral("i0"))));
        // Shortcuts: a target in the database's folder is indexed, one elsewhere is not.
        ASSERT_TRUE(tarnel_test::writeFileBytes((m_sFolder + QStringLiteral("/docs/in.txt")).toStdString(),
                                                "insidew"));
        ASSERT_TRUE(tarnel_test::writeFileBytes(m_xDir.file("elsewhere/out.txt"), "outsidew"));
        ASSERT_GT(m_pDb->createFileShortcut(item(QStringLiteral("i1")) + QStringLiteral("in.url"),
                                            m_sFolder + QStringLiteral("/docs/in.txt"), true),
                  0);
        // The word stands in the target on disk, but the entry expected for it is the shortcut,
        // since that is what the database holds.
        m_mWords[QStringLiteral("insidew")] = item(QStringLiteral("i1")) + QStringLiteral("in.url");
        // The word outsidew is not recorded: the index may know this shortcut by its name only.
        ASSERT_GT(m_pDb->createFileShortcut(item(QStringLiteral("i2")) + QStringLiteral("out.url"),
                                            qs(m_xDir.file("elsewhere/out.txt")), false),
                  0);
        // Trashed entries.
        newFile(item(QStringLiteral("i3")) + QStringLiteral("gone.txt"), "gonefilew", QString());
        // The file is trashed after its import, so its content was once a normal entry; gonefilew
        // must not come up in the index.
        ASSERT_TRUE(m_pDb->trashFile(item(QStringLiteral("i3")) + QStringLiteral("gone.txt"), true));
        newItem(item(QStringLiteral("trashme")), QStringLiteral("trashw"), nullptr);
        newFile(item(QStringLiteral("trashme")) + QStringLiteral("_~_~_notes.txt"), "trashnotew", QString());
        ASSERT_TRUE(m_pDb->trashFolder(item(QStringLiteral("trashme")), true));
        // Files whose content is not read.
        newFile(item(QStringLiteral("i4")) + QStringLiteral("empty.dat"), QByteArray(), QString());
        ASSERT_TRUE(m_pDb->setHint(item(QStringLiteral("i4")) + QStringLiteral("empty.dat"),
                                   QStringLiteral("emptyhintw")));
        // An empty file has no text to read, so its hint is the one source of a word for it.
        m_mWords[QStringLiteral("emptyhintw")] = item(QStringLiteral("i4")) + QStringLiteral("empty.dat");
        // The word exew is inside the file but not recorded, because the index takes only the name
        // of an .exe.
        newFile(item(QStringLiteral("i5")) + QStringLiteral("prog.exe"), "MZ exew", QString());
    }

    // The storage paths of the entries the index finds for a word.
    std::set<QString> found(const QString& sWord)
    {
        _CIndexDb::_COccurs m;
        m_pDb->m_xIndexDb.query(sWord, m);
        std::set<QString> v;
        for (const auto& x : m)
            v.insert(m_pDb->_restoreQsfPathFromIndex(m_pDb->m_xIndexDb.pathOf(x.first), false));
        return v;
    }
    // Moves an entry's storage time well past the last indexing.
    void touch(const QString& sPath)
    {
        auto fn = g_xQsfDll.resolveAs<decltype(&set_modify_time)>("set_modify_time");
        ASSERT_TRUE(fn &&
                    fn(m_pDb->getEntry(sPath).storageHandle(), QDateTime::currentSecsSinceEpoch() + 60));
    }

    // Declared before m_pDb so that it is destroyed after it: the database object is gone before
    // the folder with its file is removed.
    tarnel_test::TempDir m_xDir;
    QString m_sFolder, m_sDbPath;
    std::unique_ptr<_CDbItem> m_pDb;
    std::map<QString, QString> m_mWords; // word -> the one entry holding it
};
} // namespace

TEST_F(IndexedDb, IndexDbFindsEveryEntryAndSkipsTheLinkBranch)
{
    m_pDb->indexDb();
    ASSERT_TRUE(m_pDb->m_xIndexDb.isOpen());
    // An index without pending changes has been saved, so the walk stores its result itself and
    // the caller has nothing more to do.
    EXPECT_FALSE(m_pDb->m_xIndexDb.getModify());
    ASSERT_GT(m_mWords.size(), 200u);
    // Comparing whole sets also rules out extra hits: titlew1 has to give i1 alone, not i10 to i19
    // as well, so a query matches whole words.
    for (const auto& x : m_mWords)
        EXPECT_EQ(found(x.first), std::set<QString>{x.second}) << qPrintable(x.first);
    // The words of the link branch, the outside target, the trash and the .exe must give nothing.
    // "more" is the control: it is expected ten times, once for each HTML note.
    for (const char* psz : {"linkw", "linkchildw", "linknotew", "outsidew", "gonefilew", "trashw",
                            "trashnotew", "exew", "more"})
        EXPECT_EQ(found(QLatin1String(psz)).size(), psz == std::string("more") ? 10u : 0u) << psz;
    // Titles stand in for what is not read.
    EXPECT_EQ(found(QStringLiteral("out")),
              std::set<QString>{item(QStringLiteral("i2")) + QStringLiteral("out.url")});
    EXPECT_EQ(found(QStringLiteral("prog")),
              std::set<QString>{item(QStringLiteral("i5")) + QStringLiteral("prog.exe")});

    // Every stored index path leads back to an existing entry.
    std::vector<QString> vPaths;
    ASSERT_GT(m_pDb->m_xIndexDb.listPath(vPaths), 200);
    for (const QString& s : vPaths) {
        // The bar separates an item's id from the name in it. Under the default option every index
        // path has this form, which is why renaming or moving an item need not change the paths of
        // what it holds.
        EXPECT_TRUE(s.contains(QLatin1Char('|'))) << qPrintable(s);
        const QString sPath = m_pDb->_restoreQsfPathFromIndex(s, false);
        EXPECT_TRUE(m_pDb->exists(sPath)) << qPrintable(s) << " -> " << qPrintable(sPath);
    }
}

TEST_F(IndexedDb, ASecondWalkOverUnchangedEntriesParsesNothing)
{
    int nRuns = 0;
    // Counts the parser calls and passes each on, so indexing works as usual. The lambda refers to
    // the local nRuns; TearDown takes it out before another test can walk.
    g_xIndexEngine.setParserRunner([&](const _CDocParserArgs& x) {
        ++nRuns;
        return g_xIndexEngine.runBuiltInParser(x);
    });
    // With the cache on, a second walk might avoid the parser by reusing parsed text. Switched
    // off, a count of zero can only mean that the unchanged entries were not parsed again.
    g_xOpt.m_bParserCacheParsedDocuments = false;
    m_pDb->indexDb();
    // The lower bound proves that the runner is in use; without it the zero below would show
    // nothing.
    EXPECT_GT(nRuns, 80);
    nRuns = 0;
    m_pDb->indexDb();
    EXPECT_EQ(nRuns, 0);
    g_xOpt.m_bParserCacheParsedDocuments = true;
    // The skipped entries must keep their words: the second walk may not drop what it did not
    // parse.
    EXPECT_EQ(found(QStringLiteral("txtw1")).size(), 1u);
}

TEST_F(IndexedDb, IndexPathFormsRestoreToTheirStoragePaths)
{
    _CDbItem& x = *m_pDb;
    const QString sI0 = item(QStringLiteral("i0"));
    // The item needs an id for the forms with a bar; a negative result would mean it has none, and
    // the expected texts below could not be built.
    const qint64 n = x.idOfQsfPathReadonly(sI0);
    ASSERT_GE(n, 0);
    const QString sN = QString::number(n);
    // With bIdentify the path is the id, a bar and the name, where a note's name is shortened to
    // its type: for id 12, 12|<HTML>. Without it the path is the location below the root, such as
    // i0/a0.txt. An empty name stands for the item itself.
    const struct
    {
        QString sName;
        bool bIdentify;
        QString sIdxPath;
    } vForms[] = {
        {QString(), true, sN + QStringLiteral("|")},
        {QStringLiteral("_~_~_notes.html"), true, sN + QStringLiteral("|<HTML>")},
        {QStringLiteral("_~_~_notes.rtf"), true, sN + QStringLiteral("|<RTF>")},
        {QStringLiteral("a0.txt"), true, sN + QStringLiteral("|a0.txt")},
        {QString(), false, QStringLiteral("i0/")},
        {QStringLiteral("a0.txt"), false, QStringLiteral("i0/a0.txt")},
        {QStringLiteral("n.txt"), false, QStringLiteral("i0/s/n.txt")},
    };
    for (const auto& c : vForms) {
        // The sub-item is passed without a closing slash and i0 with one, so both spellings have
        // to give the same kind of index path. For i0 the slash added below is a second one, hence
        // the replacement of "//" by "/".
        const QString sItem = c.sName == QLatin1String("n.txt") ? sI0 + QStringLiteral("s") : sI0;
        EXPECT_EQ(x._shortenQsfPathForIndex(sItem, c.sName, c.bIdentify, true, false), c.sIdxPath);
        EXPECT_EQ(x._restoreQsfPathFromIndex(c.sIdxPath, false),
                  _CLocalFile::concatenate(sItem + QLatin1Char('/'), c.sName, QStringLiteral("/"))
                      .replace(QStringLiteral("//"), QStringLiteral("/")));
    }
    // Restoring has to accept more than the shortening writes. A known note type is taken in any
    // letter case; <doc>, <html, <> and x<rtf> are not such types and stay file names. A path that
    // starts with a slash or backslash is returned as it is. In i0|x/a.txt no number precedes the
    // bar, so the whole text is a location.
    const struct
    {
        QString sIdxPath, sPath;
    } vRestore[] = {
        {sN + QStringLiteral("|<md>"), sI0 + QStringLiteral("_~_~_notes.md")},
        {sN + QStringLiteral("|<QRich>"), sI0 + QStringLiteral("_~_~_notes.qrich")},
        {sN + QStringLiteral("|<TXT>"), sI0 + QStringLiteral("_~_~_notes.txt")},
        {sN + QStringLiteral("|<doc>"), sI0 + QStringLiteral("<doc>")},
        {sN + QStringLiteral("|<html"), sI0 + QStringLiteral("<html")},
        {sN + QStringLiteral("|<>"), sI0 + QStringLiteral("<>")},
        {sN + QStringLiteral("|x<rtf>"), sI0 + QStringLiteral("x<rtf>")},
        {QStringLiteral("/Viduruvid/data/i0/a0.txt"), QStringLiteral("/Viduruvid/data/i0/a0.txt")},
        {QStringLiteral("\\old\\path"), QStringLiteral("\\old\\path")},
        {QStringLiteral("i0|x/a.txt"), kIndexingRoot + QStringLiteral("i0|x/a.txt")},
        {QString(), QString()},
    };
    for (const auto& c : vRestore)
        EXPECT_EQ(x._restoreQsfPathFromIndex(c.sIdxPath, false), c.sPath) << qPrintable(c.sIdxPath);
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    // An id that is not in the table gives an empty path and a log entry, not a guessed location.
    EXPECT_EQ(x._restoreQsfPathFromIndex(QStringLiteral("99999|a.txt"), false), QString());
    EXPECT_TRUE(xLog.contains(QStringLiteral("[InvalidItemID]")));

    // Indexed under the location form, everything still restores and is found.
    g_xOpt.m_bIndexUseLegacyIndexPath = true;
    x.indexDb();
    EXPECT_EQ(found(QStringLiteral("subattw7")),
              std::set<QString>{item(QStringLiteral("i7/s")) + QStringLiteral("n.txt")});
    std::vector<QString> vPaths;
    x.m_xIndexDb.listPath(vPaths);
    // The count keeps the loop from passing without checking anything, as it would if no path were
    // in the location form.
    int nLocation = 0;
    for (const QString& s : vPaths)
        if (!s.contains(QLatin1Char('|'))) {
            ++nLocation;
            EXPECT_TRUE(x.exists(x._restoreQsfPathFromIndex(s, false))) << qPrintable(s);
        }
    EXPECT_GT(nLocation, 200);
}

TEST_F(IndexedDb, IndexPathTextsRestoreAsTheirStoragePathsSplit)
{
    // _restoreQsfEntryFromIndex takes UTF-8 and delivers item and name separately. It has to agree
    // with _restoreQsfPathFromIndex followed by a split, so the expected values are computed and
    // not written out. The list leans to the edges: signs and leading zeros before the id, unknown
    // ids, mixed case, backslashes and non-ASCII names.
    _CDbItem& x = *m_pDb;
    const QString sN = QString::number(x.idOfQsfPathReadonly(item(QStringLiteral("i0"))));
    // Each form split as the results list splits the storage path of the index path.
    const QString vIdxPaths[] = {
        sN + QStringLiteral("|"),
        sN + QStringLiteral("|<HTML>"),
        sN + QStringLiteral("|<HtMl>"),
        sN + QStringLiteral("|<qrich>"),
        sN + QStringLiteral("|<RTF>"),
        sN + QStringLiteral("|<doc>"),
        sN + QStringLiteral("|a0.txt"),
        sN + QStringLiteral("|s/n.txt"),
        sN + QStringLiteral("|a\\b.txt"),
        sN + QStringLiteral("|/a0.txt"),
        sN + QStringLiteral("|\u00e4\u00f6.txt"),
        sN + QStringLiteral("|<\u0127tml>"),
        QStringLiteral("+") + sN + QStringLiteral("|a0.txt"),
        QStringLiteral("0") + sN + QStringLiteral("|<TXT>"),
        QStringLiteral("-1|a0.txt"),
        QStringLiteral("99999|a.txt"),
        QStringLiteral("|a.txt"),
        QStringLiteral("i0/"),
        QStringLiteral("i0/a0.txt"),
        QStringLiteral("/Viduruvid/data/i0/a0.txt"),
        QStringLiteral("\\old\\path"),
        QStringLiteral("i0|x/a.txt"),
    };
    for (const QString& s : vIdxPaths) {
        const QString sPath = x._restoreQsfPathFromIndex(s, false);
        // The question marks show whether the outputs are written: after a failed restore both
        // must be empty, not left as they were.
        QString sItem = QStringLiteral("?"), sName = QStringLiteral("?");
        EXPECT_EQ(x._restoreQsfEntryFromIndex(s.toUtf8().constData(), sItem, sName), !sPath.isEmpty())
            << qPrintable(s);
        EXPECT_EQ(sItem, sPath.isEmpty() ? QString() : _CLocalFile::dirOf(sPath, true)) << qPrintable(s);
        EXPECT_EQ(sName, sPath.isEmpty() ? QString() : _CLocalFile::leafOf(sPath)) << qPrintable(s);
    }

    // A whole id list in one walk, in the order given, as each index path on its own;
    // under both forms of index paths.
    for (const bool bLegacy : {false, true}) {
        g_xOpt.m_bIndexUseLegacyIndexPath = bLegacy;
        x.indexDb();
        std::vector<QString> vAll;
        ASSERT_GT(x.m_xIndexDb.listPath(vAll), 200);
        std::vector<int> vIds;
        std::vector<std::pair<QString, QString>> vWant;
        // Going backwards hands over the ids in an order other than that of the listing, so a
        // function that sorted them or followed its own order would fail. Every id goes into vIds,
        // but a path that does not restore adds nothing to vWant.
        for (auto it = vAll.rbegin(); it != vAll.rend(); ++it) {
            vIds.push_back(x.m_xIndexDb.idOf(*it, false));
            const QString sPath = x._restoreQsfPathFromIndex(*it, false);
            if (!sPath.isEmpty())
                vWant.emplace_back(_CLocalFile::dirOf(sPath, true), _CLocalFile::leafOf(sPath));
        }
        std::vector<std::pair<QString, QString>> vGot;
        EXPECT_TRUE(x._restoreQsfEntriesFromIndex(
            vIds, [&](const QString& sItem, const QString& sName) { vGot.emplace_back(sItem, sName); }));
        EXPECT_EQ(vGot, vWant) << bLegacy;

        // As keys: one per entry, equal keys for equal rows, and the rows in the order of a
        // result set when the keys are sorted as numbers.
        _CIndexHitKeys xKeys(x.itemIdTable());
        std::vector<_CIndexHitKey> vKeys;
        EXPECT_TRUE(x._restoreQsfKeysFromIndex(vIds, xKeys, vKeys));
        // Compared before duplicates are removed: each restorable id yields one key, even if two
        // ids lead to the same row.
        EXPECT_EQ(vKeys.size(), vWant.size()) << bLegacy;
        std::sort(vKeys.begin(), vKeys.end());
        // std::unique drops only neighbours, so the sort has to come first. It also puts the keys
        // in the order that visitInTextOrder is given here.
        vKeys.erase(std::unique(vKeys.begin(), vKeys.end()), vKeys.end());
        std::vector<std::pair<QString, QString>> vInOrder;
        xKeys.visitInTextOrder(
            vKeys, [&](const QString& sItem, const QString& sName) { vInOrder.emplace_back(sItem, sName); });
        // The set orders pairs by item and then by name and drops equal ones, which is exactly
        // what sorting the keys as numbers has to reproduce.
        const std::set<std::pair<QString, QString>> vRows(vWant.begin(), vWant.end());
        const std::vector<std::pair<QString, QString>> vRowsInOrder(vRows.begin(), vRows.end());
        EXPECT_EQ(vInOrder, vRowsInOrder) << bLegacy;
    }
}

TEST_F(IndexedDb, QueueRules)
{
    // Refused are the root, the identifying file in it, i0 without its closing slash, an empty
    // path, and names with ".~." and a number, whether of a file, an item or an item above the
    // file. The cases run in order: the second i0/ is refused because the first is in the queue.
    const struct
    {
        QString sPath;
        bool bQueued;
    } vCases[] = {
        {kIndexingRoot, false},
        {kIndexingRoot + QStringLiteral("__identifying.txt"), false},
        {kIndexingRoot + QStringLiteral("i0"), false},
        {kIndexingRoot + QStringLiteral("i0/"), true},
        {kIndexingRoot + QStringLiteral("i0/"), false}, // already queued
        {kIndexingRoot + QStringLiteral("i0/a0.txt"), true},
        {kIndexingRoot + QStringLiteral("i0/a0.txt.~.3"), false},
        {kIndexingRoot + QStringLiteral("i0.~.2/"), false},
        {kIndexingRoot + QStringLiteral("i0.~.2/x.txt"), false},
        {QString(), false},
    };
    // The commit in SetUp left the queue alone. Were i0/ still in it, the first push below would
    // return false as a duplicate.
    m_pDb->updateIndexes(); // empties what building queued
    ASSERT_TRUE(m_pDb->autoIndexQueue().isEmpty());
    QSet<QString> vQueue;
    for (const auto& c : vCases) {
        EXPECT_EQ(m_pDb->pushToAutoIndex(c.sPath), c.bQueued) << qPrintable(c.sPath);
        if (c.bQueued)
            vQueue.insert(c.sPath);
    }
    // The return value alone is not enough: this shows that nothing refused slipped in and that
    // accepted paths are kept as given.
    EXPECT_EQ(m_pDb->autoIndexQueue(), vQueue);
}

TEST_F(IndexedDb, ANewNoteIsFoundAfterTheCommit)
{
    m_pDb->indexDb();
    m_pDb->updateIndexes();
    ASSERT_TRUE(m_pDb->autoIndexQueue().isEmpty());
    const QString sNew = item(QStringLiteral("new"));
    // The item is created without an id so that prepareForAutoIndex has something to do.
    ASSERT_TRUE(m_pDb->getFolder(sNew, false)); // no id yet
    ASSERT_GT(m_pDb->saveUtf8(sNew + QStringLiteral("_~_~_notes.html"), QStringLiteral("<p>freshw</p>"),
                              false, true),
              0);
    const QString sGone = item(QStringLiteral("i6")) + QStringLiteral("late.txt");
    newFile(sGone, "latew", QString());
    // Deleting does not take a path out of the queue, so the next check counts two: the new note
    // and the deleted file. The update has to cope with a queued path that leads nowhere.
    ASSERT_TRUE(m_pDb->removeFile(sGone, true)); // queued, then deleted
    EXPECT_EQ(m_pDb->autoIndexQueue().size(), 2);
    // Has to come before the commit: it gives the new item its id, so the id is committed with the
    // item whose index path uses it.
    m_pDb->prepareForAutoIndex();
    EXPECT_GE(m_pDb->idOfQsfPathReadonly(sNew), 0);
    int nErr = 0;
    ASSERT_TRUE(m_pDb->commitChanges(nErr));
    m_pDb->updateIndexes();
    EXPECT_EQ(found(QStringLiteral("freshw")), std::set<QString>{sNew + QStringLiteral("_~_~_notes.html")});
    EXPECT_TRUE(m_pDb->autoIndexQueue().isEmpty());
    EXPECT_FALSE(m_pDb->m_xIndexDb.getModify());
}

// Entry times are whole seconds: a note saved again in the second it was last indexed in
// is still indexed anew from the queue (a second save soon after the first lost its words).
TEST_F(IndexedDb, ANoteSavedAgainInTheSecondOfItsLastIndexingIsIndexedAgain)
{
    m_pDb->indexDb();
    const QString sItem = item(QStringLiteral("i0"));
    const QString sNote = sItem + QStringLiteral("_~_~_notes.html");
    int nErr = 0;
    ASSERT_GT(m_pDb->saveUtf8(sNote, QStringLiteral("<p>firstw</p>"), false, true), 0);
    ASSERT_TRUE(m_pDb->commitChanges(nErr));
    m_pDb->updateIndexes();
    ASSERT_EQ(found(QStringLiteral("firstw")), std::set<QString>{sNote});

    ASSERT_GT(m_pDb->saveUtf8(sNote, QStringLiteral("<p>secondw</p>"), false, true), 0);
    // The index entry is looked up by the same shortened path the walk stores it under; -1 means
    // the index does not know the path.
    const int nId = m_pDb->m_xIndexDb.idOf(
        m_pDb->_shortenQsfPathForIndex(sItem, QStringLiteral("_~_~_notes.html"), true, true, false), false);
    ASSERT_NE(nId, -1);
    // The change falls in the second of that indexing (false: it did already).
    auto fn = g_xQsfDll.resolveAs<decltype(&set_modify_time)>("set_modify_time");
    ASSERT_TRUE(fn);
    (void)fn(m_pDb->getEntry(sNote).storageHandle(), m_pDb->m_xIndexDb.timeOf(nId));
    // Confirms the setup: with both times equal, a comparison of times would call the note
    // unchanged. The queue entry alone must bring the new text in.
    ASSERT_EQ(m_pDb->getModifyTime(sNote), m_pDb->m_xIndexDb.timeOf(nId));
    ASSERT_TRUE(m_pDb->commitChanges(nErr));
    m_pDb->updateIndexes();
    EXPECT_EQ(found(QStringLiteral("secondw")), std::set<QString>{sNote});
    // Indexing a note anew replaces its words and does not add to them.
    EXPECT_TRUE(found(QStringLiteral("firstw")).empty());
    EXPECT_TRUE(m_pDb->autoIndexQueue().isEmpty());
}

TEST_F(IndexedDb, EscStopsTheWalkWhichSavesWhatItDid)
{
    {
        // Step 120 falls well inside the walk: by the counts given at IndexEsc an item with one
        // note takes seven steps, so 40 of them need at least 280.
        _CProgressHook::_CScope xEsc(120);
        m_pDb->indexDb();
    }
    EXPECT_FALSE(m_pDb->m_xIndexDb.getModify()); // saved
    // Closing and opening the index again makes the queries below read what was stored, not what
    // was still in memory.
    ASSERT_TRUE(m_pDb->m_xIndexDb.close());
    ASSERT_TRUE(m_pDb->openIndex(true));
    EXPECT_EQ(found(QStringLiteral("titlew0")).size(), 1u);
    EXPECT_EQ(found(QStringLiteral("attw0")).size(), 1u);
    EXPECT_EQ(found(QStringLiteral("titlew39")).size(), 0u);
    EXPECT_EQ(found(QStringLiteral("subattw39")).size(), 0u);
}

TEST_F(IndexedDb, EscInUpdateIndexesKeepsTheWholeQueue)
{
    m_pDb->indexDb();
    m_pDb->updateIndexes();
    for (int i : {1, 5, 9}) {
        // The items 1, 5 and 9 have text notes (remainder 1 by 4), so this overwrites existing
        // notes and the queue gets three known entries.
        const QString s = item(QStringLiteral("i%1").arg(i)) + QStringLiteral("_~_~_notes.txt");
        ASSERT_GT(m_pDb->saveUtf8(s, QStringLiteral("changedw%1").arg(i), false, false), 0);
        // Dated ahead so that the walk sees a difference to the time of the last indexing.
        touch(s);
    }
    const QSet<QString> vQueue = m_pDb->autoIndexQueue();
    ASSERT_EQ(vQueue.size(), 3);
    {
        // Step 1 loads the index; steps 2-4 index the first entry; Esc at the second.
        _CProgressHook::_CScope xEsc(5);
        m_pDb->updateIndexes();
    }
    // The entry already indexed stays queued as well: after an Esc the queue is not shortened, and
    // the next update goes over all three.
    EXPECT_EQ(m_pDb->autoIndexQueue(), vQueue);
    EXPECT_FALSE(m_pDb->m_xIndexDb.getModify());
    int nFound = 0;
    for (int i : {1, 5, 9})
        nFound += int(found(QStringLiteral("changedw%1").arg(i)).size());
    // The total is checked, not which note it was, because a QSet promises no order and any of the
    // three may come first.
    EXPECT_EQ(nFound, 1);
    m_pDb->updateIndexes();
    EXPECT_TRUE(m_pDb->autoIndexQueue().isEmpty());
    for (int i : {1, 5, 9})
        EXPECT_EQ(found(QStringLiteral("changedw%1").arg(i)).size(), 1u);
}

// The user saves again while the queue is being indexed (a commit among the events the
// walk lets run, as the view's save makes it): an entry changed after the walk indexed it,
// and one the commit queued anew, are indexed by the same walk, and the queue ends empty.
TEST_F(IndexedDb, ACommitAmongTheUpdatesEventsIsIndexedByTheSameWalk)
{
    m_pDb->indexDb();
    m_pDb->updateIndexes();
    // Takes the offset as an argument because the notes are dated twice: 60 seconds ahead before
    // the walk and 120 during it, so the second save has a later time than the one indexed in
    // between.
    auto setTime = [&](const QString& sPath, qint64 nSecs) {
        auto fn = g_xQsfDll.resolveAs<decltype(&set_modify_time)>("set_modify_time");
        ASSERT_TRUE(fn &&
                    fn(m_pDb->getEntry(sPath).storageHandle(), QDateTime::currentSecsSinceEpoch() + nSecs));
    };
    // An entry's item name: "i1" for .../i1/_~_~_notes.txt.
    auto itemName = [](const QString& sPath) { return sPath.section(QLatin1Char('/'), -2, -2); };
    QStringList vNotes;
    for (int i : {1, 5, 9}) {
        vNotes << item(QStringLiteral("i%1").arg(i)) + QStringLiteral("_~_~_notes.txt");
        ASSERT_GT(m_pDb->saveUtf8(vNotes.last(), QStringLiteral("changedw%1").arg(i), false, false), 0);
        setTime(vNotes.last(), 60);
    }
    int nErr = 0;
    {
        // Committed without indexing: the queue is indexed by the walk below.
        _CTempValueChange<bool> xNoIndex(&g_xOpt.m_bIndexAutoExecOnSave, false);
        ASSERT_TRUE(m_pDb->commitChanges(nErr));
    }
    ASSERT_EQ(m_pDb->autoIndexQueue().size(), 3);
    // A text note that is not in the queue when the walk starts; it can be indexed only if the
    // walk picks up entries queued while it runs.
    const QString sLate = item(QStringLiteral("i13")) + QStringLiteral("_~_~_notes.txt");

    _CProgressHook::_CInterval xEveryStep(0); // every step lets events run
    // Starts the step count at zero, because the timer below reads stepsSeen to tell how far this
    // walk has come.
    _CProgressHook::reset();
    bool bSaved = false;
    QTimer xUser;
    xUser.setInterval(0);
    QObject::connect(&xUser, &QTimer::timeout, [&] {
        // Step 1 loads the index, steps 2-4 index the first entry: the save comes after it.
        if (bSaved || _CProgressHook::stepsSeen() < 5)
            return;
        // Set before the work: if anything below lets events run, the timer finds the flag and
        // returns.
        bSaved = true;
        for (const QString& s : qAsConst(vNotes)) {
            EXPECT_GT(m_pDb->saveUtf8(s, QStringLiteral("againw") + itemName(s), false, false), 0);
            setTime(s, 120);
        }
        EXPECT_GT(m_pDb->saveUtf8(sLate, QStringLiteral("latew"), false, false), 0);
        setTime(sLate, 120);
        // The same order as in an ordinary save: ids first, then the commit, then the update.
        m_pDb->prepareForAutoIndex();
        int n = 0;
        EXPECT_TRUE(m_pDb->commitChanges(n));
        m_pDb->updateIndexes(); // the running walk takes it
    });
    xUser.start();
    m_pDb->updateIndexes();
    xUser.stop();
    // Without this the test could pass on a walk during which the simulated user never saved.
    ASSERT_TRUE(bSaved);

    EXPECT_TRUE(m_pDb->autoIndexQueue().isEmpty());
    for (const QString& s : qAsConst(vNotes)) {
        EXPECT_EQ(found(QStringLiteral("againw") + itemName(s)), std::set<QString>{s});
        // For i5 the item name without its first letter gives changedw5, the word of the first
        // save. It must be gone, even for the entry the walk had indexed before the second save.
        EXPECT_TRUE(found(QStringLiteral("changedw") + itemName(s).mid(1)).empty()) << qPrintable(s);
    }
    EXPECT_EQ(found(QStringLiteral("latew")), std::set<QString>{sLate});
    EXPECT_FALSE(m_pDb->m_xIndexDb.getModify());
}

TEST_F(IndexedDb, EmptyLargeAndIgnoredFilesGiveTitlesOnly)
{
    // A small limit makes its edge cheap to test. large.txt has 1001 bytes and is ignored;
    // exact.txt has 7 + 993 = 1000 and is read, so the limit itself is still allowed.
    g_xOpt.m_nIndexParseMaxFileSize = 1000;
    const QString sI6 = item(QStringLiteral("i6"));
    newFile(sI6 + QStringLiteral("large.txt"), QByteArray(1001, 'L'), QString());
    newFile(sI6 + QStringLiteral("exact.txt"), "exactw " + QByteArray(993, 'x'), QString());
    // The expected text is the content, if read, then the file name, then a hint. A note gives its
    // text without a name, an empty sName gives the item's title, and a missing item gives nothing
    // and no warning. Called directly, parseQsfEntry does read the outside target, which the walk
    // does not.
    const struct
    {
        QString sItem, sName;
        const char* pszWarning; // null: none
        QString sText;
    } vCases[] = {
        {item(QStringLiteral("i4")), QStringLiteral("empty.dat"),
         "Empty file ignored:", QStringLiteral("empty.dat\nemptyhintw")},
        {sI6, QStringLiteral("large.txt"), "Large file ignored:", QStringLiteral("large.txt")},
        {item(QStringLiteral("i5")), QStringLiteral("prog.exe"),
         "File content ignored:", QStringLiteral("prog.exe")},
        {sI6, QStringLiteral("exact.txt"), nullptr,
         QStringLiteral("exactw ") + QString(993, QLatin1Char('x')) + QStringLiteral("\nexact.txt")},
        {item(QStringLiteral("i1")), QStringLiteral("_~_~_notes.txt"), nullptr,
         QStringLiteral("plain txtw1")},
        {item(QStringLiteral("i2")), QStringLiteral("out.url"), nullptr, QStringLiteral("outsidew\nout.url")},
        {item(QStringLiteral("i2")), QString(), nullptr, QStringLiteral("Title titlew2")},
        {item(QStringLiteral("missing")), QStringLiteral("x.txt"), nullptr, QString()},
    };
    for (const auto& c : vCases) {
        // One capture for each case, so a warning from an earlier case cannot satisfy a later one.
        tarnel_test::LogCapture xSpy(tarnel_test::LogCapture::_TPassOn::Warnings);
        EXPECT_EQ(m_pDb->parseQsfEntry(c.sItem, c.sName, true), c.sText) << qPrintable(c.sName);
        EXPECT_EQ(xSpy.contains(QStringLiteral("ignored:")), c.pszWarning != nullptr) << qPrintable(c.sName);
        if (c.pszWarning) {
            EXPECT_TRUE(xSpy.contains(QLatin1String(c.pszWarning))) << qPrintable(c.sName);
        }
    }
    // Indexed, the outside shortcut gives its name only.
    m_pDb->indexDb();
    EXPECT_TRUE(found(QStringLiteral("outsidew")).empty());
    EXPECT_EQ(found(QStringLiteral("exactw")).size(), 1u);
    EXPECT_TRUE(found(QStringLiteral("LLLL")).empty());
}

TEST_F(IndexedDb, RemovedEntriesLeaveTheIndexAfterTheNextCommit)
{
    m_pDb->indexDb();
    ASSERT_TRUE(m_pDb->removeFile(item(QStringLiteral("i7")) + QStringLiteral("a7.txt"), true));
    ASSERT_TRUE(m_pDb->trashFolder(item(QStringLiteral("i8")), true));
    // A note saved anew (its old version trashed) keeps its words.
    ASSERT_GT(m_pDb->saveUtf8(item(QStringLiteral("i9")) + QStringLiteral("_~_~_notes.txt"),
                              QStringLiteral("again"), true, false),
              0);
    // The removal has not been committed, so the index still has the file; its path waits in
    // pendingUnindex until the commit succeeds.
    EXPECT_EQ(found(QStringLiteral("attw7")).size(), 1u);
    EXPECT_FALSE(m_pDb->pendingUnindex().isEmpty());
    int nErr = 0;
    {
        // Without the index kept at every save only the removals follow the commit.
        _CTempValueChange<bool> xNoIndex(&g_xOpt.m_bIndexAutoExecOnSave, false);
        ASSERT_TRUE(m_pDb->commitChanges(nErr));
    }
    EXPECT_TRUE(m_pDb->pendingUnindex().isEmpty());
    EXPECT_FALSE(m_pDb->m_xIndexDb.getModify());
    // Trashing i8 has to take out the whole branch: the item's title, its sub-item and the file in
    // that.
    for (const char* psz : {"attw7", "titlew8", "subw8", "subattw8"})
        EXPECT_TRUE(found(QLatin1String(psz)).empty()) << psz;
    // The note now says "again", yet its old word is still found: replacing a note is not a
    // removal, and nothing has indexed it anew.
    EXPECT_EQ(found(QStringLiteral("txtw9")),
              std::set<QString>{item(QStringLiteral("i9")) + QStringLiteral("_~_~_notes.txt")});
    EXPECT_EQ(found(QStringLiteral("attw10")).size(), 1u);

    // A failed commit keeps them pending.
    ASSERT_TRUE(m_pDb->close());
    // The database object goes before the storage library is exchanged, since its handles belong
    // to the library that opened it. The same holds before restoreQsf5 at the end.
    m_pDb.reset();
    ASSERT_TRUE(loadHiddenQsf5("nocommit"));
    m_pDb = openDb(m_sDbPath, false);
    ASSERT_TRUE(m_pDb);
    ASSERT_TRUE(m_pDb->removeFile(item(QStringLiteral("i10")) + QStringLiteral("a10.txt"), true));
    EXPECT_FALSE(m_pDb->commitChanges(nErr));
    EXPECT_FALSE(m_pDb->pendingUnindex().isEmpty());
    // The stored index is opened to show that the failed commit left the file's words in it,
    // matching the file that is still in the database on disk.
    ASSERT_TRUE(m_pDb->openIndex(true));
    EXPECT_EQ(found(QStringLiteral("attw10")).size(), 1u);
    m_pDb.reset();
    restoreQsf5();
}

TEST_F(IndexedDb, AWalkDiscardsPathsThatNoLongerLeadToAnEntry)
{
    m_pDb->indexDb();
    const QString sOld = item(QStringLiteral("i11")) + QStringLiteral("a11.txt");
    int nErr = 0;
    // The item's id stays the same but the name after the bar in the index path changes, so the
    // stored path no longer matches the entry.
    ASSERT_TRUE(m_pDb->setName(sOld, QStringLiteral("b11.txt"), nErr));
    EXPECT_EQ(found(QStringLiteral("attw11")), std::set<QString>{sOld}); // stale until the next walk
    m_pDb->indexDb();
    // The set holds the new path alone, so the walk both indexed b11.txt and dropped the path of
    // a11.txt.
    EXPECT_EQ(found(QStringLiteral("attw11")),
              std::set<QString>{item(QStringLiteral("i11")) + QStringLiteral("b11.txt")});
}

TEST_F(IndexedDb, NewIdsAreCommittedBeforeTheIndexIsSaved)
{
    const QString sNew = item(QStringLiteral("noid"));
    // Created without an id: the walk has to assign one, because the index path it wants to store
    // begins with it.
    ASSERT_TRUE(m_pDb->getFolder(sNew, false));
    ASSERT_TRUE(m_pDb->setHint(sNew, QStringLiteral("idlessw")));
    m_pDb->indexDb();
    EXPECT_GE(m_pDb->idOfQsfPathReadonly(sNew), 0);
    // An index saved with an id that was never committed would point to no item after the next
    // open, so the ids are stored first.
    EXPECT_FALSE(m_pDb->itemIds().isModified()); // committed with the walk
    EXPECT_EQ(found(QStringLiteral("idlessw")), std::set<QString>{sNew});
    // The index is emptied so that anything found after the second walk could only come from that
    // walk.
    ASSERT_TRUE(m_pDb->clearIndex());
    ASSERT_TRUE(m_pDb->close());
    m_pDb.reset();

    // When the ids cannot be committed the index is not saved.
    ASSERT_TRUE(loadHiddenQsf5("nocommit"));
    m_pDb = openDb(m_sDbPath, false);
    ASSERT_TRUE(m_pDb);
    const QString sNew2 = item(QStringLiteral("noid2"));
    ASSERT_TRUE(m_pDb->getFolder(sNew2, false));
    ASSERT_TRUE(m_pDb->setHint(sNew2, QStringLiteral("idlessw2")));
    {
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
        m_pDb->indexDb();
        EXPECT_TRUE(xLog.contains(QStringLiteral("Index not saved")));
    }
    EXPECT_FALSE(m_pDb->m_xIndexDb.isOpen());
    // Opened from disk: neither the new item nor titlew3, which the same walk covered, may be
    // there, so nothing of the unsaved index was kept.
    ASSERT_TRUE(m_pDb->openIndex(true));
    EXPECT_TRUE(found(QStringLiteral("idlessw2")).empty());
    EXPECT_TRUE(found(QStringLiteral("titlew3")).empty());
    m_pDb.reset();
    restoreQsf5();
}

// The index names items by their ids: the first search after an open reads the id table
// there, finds every entry as before, and leaves the stored table as it was.
TEST_F(IndexedDb, TheFirstSearchAfterAnOpenReadsTheIds)
{
    m_pDb->indexDb();
    ASSERT_FALSE(m_pDb->itemIds().isModified());
    const QString sTable = _CDbItem::linkTablePath(_CDbItem::TblItemIds);
    // The stored text of the id table is kept for the comparison at the end, where a commit after
    // mere reading must not have changed it.
    const QString sStored = m_pDb->loadText(sTable, QString());
    ASSERT_FALSE(sStored.isEmpty());
    ASSERT_TRUE(m_pDb->close());
    m_pDb = openDb(m_sDbPath, false);
    ASSERT_TRUE(m_pDb);
    ASSERT_TRUE(m_pDb->openIndex(true));
    // Opening the index does not read the ids; they are needed only when an index path is turned
    // into a storage path, which the first hit below does.
    EXPECT_FALSE(m_pDb->readsAfterOpen().isItemIdsRead());
    for (const auto& x : m_mWords)
        EXPECT_EQ(found(x.first), std::set<QString>{x.second}) << qPrintable(x.first);
    EXPECT_TRUE(m_pDb->readsAfterOpen().isItemIdsRead());
    int nErr = 0;
    ASSERT_TRUE(m_pDb->commitChanges(nErr)) << nErr;
    EXPECT_EQ(m_pDb->loadText(sTable, QString()), sStored);
}

TEST_F(IndexedDb, TheDatabaseStaysOpenWhileAWalkLetsEventsRun)
{
    // The results start at the opposite of what is expected, so the test fails if the timer never
    // ran or its calls went through.
    bool bRan = false, bClosed = true, bCleared = true;
    // A zero timer waits for the event loop, so it runs inside indexDb when the walk lets events
    // through.
    QTimer::singleShot(0, [&] {
        bRan = true;
        bClosed = m_pDb->close();
        bCleared = m_pDb->clearIndex();
    });
    m_pDb->indexDb();
    EXPECT_TRUE(bRan);
    EXPECT_FALSE(bClosed);
    EXPECT_FALSE(bCleared);
    // The refused calls must not disturb the walk: it still gets to the last item.
    EXPECT_EQ(found(QStringLiteral("titlew39")).size(), 1u);
    // The hold ends with the walk, after which closing works again.
    EXPECT_TRUE(m_pDb->close());
}

TEST_F(IndexedDb, AReadOnlyDatabaseIsIndexedUnderLocationsWithoutNewIds)
{
    const QString sNew = item(QStringLiteral("noid"));
    ASSERT_TRUE(m_pDb->getFolder(sNew, false));
    ASSERT_TRUE(m_pDb->setHint(sNew, QStringLiteral("idlessw")));
    int nErr = 0;
    {
        // Not indexed by the commit: the new item has no id yet.
        _CTempValueChange<bool> xNoIndex(&g_xOpt.m_bIndexAutoExecOnSave, false);
        ASSERT_TRUE(m_pDb->commitChanges(nErr));
    }
    // The writing instance is destroyed before the same file is opened read-only.
    m_pDb.reset();
    m_pDb = openDb(m_sDbPath, true);
    ASSERT_TRUE(m_pDb);
    m_pDb->indexDb();
    // No id can be stored in a read-only database, so the item keeps none. It is still found
    // below, because its index path is its location.
    EXPECT_EQ(m_pDb->idOfQsfPathReadonly(sNew), -1);
    EXPECT_EQ(found(QStringLiteral("idlessw")), std::set<QString>{sNew});
    EXPECT_EQ(found(QStringLiteral("attw3")).size(), 1u);
}

// Esc at each step of a walk over one item with one note (step 1 loads the index; the
// item's own entry takes steps 2-4 [Parse] [Tokenize] [Index]; the note its file step 5
// and 6-8): whatever was cancelled is not in the index, what came before is, and the index
// is saved; updateIndexes keeps its queue after an Esc at any of its steps.
TEST(IndexEsc, EveryStepOfAWalkCancelsCleanly)
{
    ASSERT_TRUE(initIndexing());
    ASSERT_TRUE(loadQsf5());
    // Esc at step n cancels step n itself. With 4 the item's [Index] is cut off and nothing is
    // found; with 5 ownw is in; with 8 the note's [Index] is cut off; 9 lies past the last step
    // and both words are in. Each round starts from a new database.
    for (long nEsc = 2; nEsc <= 9; ++nEsc) {
        tarnel_test::TempDir xDir;
        auto p = createDb(qs(xDir.file("esc.kvx")));
        ASSERT_TRUE(p);
        const QString sItem = item(QStringLiteral("only"));
        ASSERT_TRUE(p->getFolder(sItem, true));
        ASSERT_TRUE(p->setHint(sItem, QStringLiteral("ownw")));
        ASSERT_GT(
            p->saveUtf8(sItem + QStringLiteral("_~_~_notes.txt"), QStringLiteral("notew"), false, false), 0);
        int nErr = 0;
        {
            _CTempValueChange<bool> xNoIndex(&g_xOpt.m_bIndexAutoExecOnSave, false);
            ASSERT_TRUE(p->commitChanges(nErr));
        }
        {
            // The scope ends before the checks, so the queries run without a pending Esc.
            _CProgressHook::_CScope xEsc(nEsc);
            p->indexDb();
        }
        SCOPED_TRACE(nEsc);
        EXPECT_FALSE(p->m_xIndexDb.getModify());
        _CIndexDb::_COccurs m;
        // The bounds follow from the step table: the item is complete after step 4, the note after
        // step 8.
        EXPECT_EQ(p->m_xIndexDb.query(QStringLiteral("ownw"), m), nEsc > 4 ? 1 : 0);
        EXPECT_EQ(p->m_xIndexDb.query(QStringLiteral("notew"), m), nEsc > 8 ? 1 : 0);
    }
    // Here the queue is walked, not the database, and its entry takes only steps 2 to 4 with no
    // file step. An Esc at any of them has to leave the word out and the queue as it was.
    for (long nEsc = 2; nEsc <= 4; ++nEsc) {
        tarnel_test::TempDir xDir;
        auto p = createDb(qs(xDir.file("esc.kvx")));
        ASSERT_TRUE(p);
        const QString sNote = item(QStringLiteral("q")) + QStringLiteral("_~_~_notes.txt");
        ASSERT_TRUE(p->getFolder(item(QStringLiteral("q")), true));
        ASSERT_GT(p->saveUtf8(sNote, QStringLiteral("queuedw"), false, false), 0);
        const QSet<QString> vQueue = p->autoIndexQueue();
        {
            _CProgressHook::_CScope xEsc(nEsc);
            p->updateIndexes();
        }
        SCOPED_TRACE(nEsc);
        EXPECT_EQ(p->autoIndexQueue(), vQueue);
        _CIndexDb::_COccurs m;
        EXPECT_EQ(p->m_xIndexDb.query(QStringLiteral("queuedw"), m), 0);
    }
}
