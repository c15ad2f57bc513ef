// Search stays true on every road that changes a database: random adds, note and title
// changes, deletes, trashes, restores, folder renames and moves, through a view's outline
// and save and through the script database object, ended by a save, by a second writer
// between two opens (this program without indexing, or a program older than the commit
// records), by a commit cut before its index save, by a kill while the index is written (a
// commit's index update, a first search's catch-up), by the index removed, replaced by
// another database's or put back older while the database is open, or by an open without
// an index beside the database. After each round the search's hits of every marker word
// are the items whose title or note holds it, no search meets an index it cannot open and
// no index save fails.
#include "ScriptViewsFixture.h"

#include "RunTimeIndexer.h"
#include "model/tests/IndexKill.h"

#include "core/LocalFile.h"
#include "core/QueryItem.h"
#include "panes/QDbOutlineView.h"
#include "search/SearchRun.h"
#include "widgets/QMsgBox.h"
#include "widgets/TempValueChange.h"
#include "widgets/UiResponder.h"

#include <QFile>
#include <QRegularExpression>

#include <map>
#include <random>
#include <set>

using namespace plugins_test;

namespace {
const QString kDataRoot = _CDbLayout::sDataRoot;
constexpr int kWords = 24;
constexpr int kRounds = 40;
constexpr int kOpsPerRound = 6;

QString word(int n)
{
    return QStringLiteral("mkw%1").arg(n);
}

QString notePath(const QString& sItem)
{
    return sItem + QStringLiteral("_~_~_notes.txt");
}

class SearchStaysTrue : public ScriptViewsTest
{
protected:
    void SetUp() override
    {
        ScriptViewsTest::SetUp();
        ASSERT_TRUE(loadRunTimeIndexer());
        m_sDb = path("random.kvx");
        _CDbItem x;
        int nErr = 0;
        ASSERT_TRUE(x.create(m_sDb, 0, QString(), true, nErr)) << nErr;
        ASSERT_TRUE(x.commitChanges(nErr)) << nErr;
        ASSERT_TRUE(x.close());
        openView();
    }
    void TearDown() override
    {
        _CDbItem::setCommitSeamForTests(_CDbItem::_TCommitSeam::None);
        ScriptViewsTest::TearDown();
    }

    QString indexFile() const { return _CLocalFile::changeExtension(m_sDb, QStringLiteral("dbindex")); }
    // Another database's index, whose items hold marker words too (its ids name items of
    // this one): made once, and a copy of it handed out.
    QString otherIndexCopy()
    {
        const QString sOther = path("other.kvx");
        if (!QFile::exists(sOther)) {
            _CDbItem x;
            int nErr = 0;
            EXPECT_TRUE(x.create(sOther, 0, QString(), true, nErr)) << nErr;
            for (int i = 0; i < 6; ++i) {
                const QString sItem = kDataRoot + QStringLiteral("o%1/").arg(i);
                EXPECT_TRUE(x.getFolder(sItem, true));
                EXPECT_TRUE(x.setHint(sItem, word(i) + QLatin1Char(' ') + word(kWords - 1 - i)));
            }
            EXPECT_TRUE(x.commitChanges(nErr)) << nErr;
            EXPECT_TRUE(x.openIndex(true));
            EXPECT_TRUE(x.close());
        }
        const QString sCopy = path("put.dbindex");
        QFile::remove(sCopy);
        EXPECT_TRUE(QFile::copy(_CLocalFile::changeExtension(sOther, QStringLiteral("dbindex")), sCopy));
        return sCopy;
    }
    // Another file renamed over the index, as a sync tool puts it there.
    static void renameOver(const QString& sFrom, const QString& sTo)
    {
        ASSERT_EQ(::rename(QFile::encodeName(sFrom).constData(), QFile::encodeName(sTo).constData()), 0);
    }
    // The child that is killed while it writes the index of the closed database.
    void killWhileIndexing(const char* pszRoad)
    {
        QString sOut;
        ASSERT_TRUE(tarnel_test::runIndexKillChild(QStringLiteral("SearchStaysTrueChild.WriteIndexThenDie"),
                                                   m_sDb, QLatin1String(pszRoad), indexFile(), &sOut))
            << sOut.toStdString();
    }
    // Every marker word searched as the program searches: the words whose hits are not
    // the truth (none when the search stays true); every index that could not be opened
    // counts as one more.
    int wrongWords()
    {
        const std::map<QString, std::set<QString>> mTruth = truth();
        int nWrong = 0;
        for (int n = 0; n < kWords; ++n) {
            const auto it = mTruth.find(word(n));
            const std::set<QString> vWant = it == mTruth.end() ? std::set<QString>() : it->second;
            const std::set<QString> vGot = searched(word(n));
            EXPECT_EQ(vGot, vWant) << word(n).toStdString();
            nWrong += vGot != vWant;
        }
        return nWrong + std::exchange(m_nIndexFailures, 0);
    }

    void openView()
    {
        m_pView = qobject_cast<QDbView*>(m_pWnd->openMountDb(m_sDb, false));
        ASSERT_TRUE(m_pView);
    }
    // Closes the view without a commit (after one, or as a killed program's).
    void closeView()
    {
        m_pWnd->closeAllDbs();
        m_pView = nullptr;
    }
    _CDbItem& db() const { return *m_pView->db(); }
    QDbOutlineView& outline() const { return *m_pView->outlineView(); }

    // The items outside the recycle bin, and the trashed ones at the top of the bin's branches.
    QStringList liveItems() const
    {
        QStringList v, vOut;
        (void)db().listEntriesRecursively(kDataRoot, false, false, v);
        for (const QString& s : v)
            if (db().isFolder(s) && !isInRecycleBin(s))
                vOut << _CLocalFile::ensureTrailingSlash(s);
        return vOut;
    }
    QStringList trashedItems() const
    {
        QStringList v, vOut;
        (void)db().listEntriesRecursively(kDataRoot, false, true, v);
        for (const QString& s : v)
            if (db().isFolder(s) &&
                isTrashedName(_CLocalFile::leafOf(_CLocalFile::eliminateTrailingSlashes(s))) &&
                !isInRecycleBin(_CLocalFile::parentOf(s)))
                vOut << _CLocalFile::ensureTrailingSlash(s);
        return vOut;
    }
    // What each marker word is in: the items whose title or note holds it.
    std::map<QString, std::set<QString>> truth() const
    {
        static const QRegularExpression s_reWord(QStringLiteral("mkw[0-9]+"));
        std::map<QString, std::set<QString>> m;
        for (const QString& s : liveItems()) {
            const QString sText = db().getHint(s) + QLatin1Char(' ') + db().loadText(notePath(s), QString());
            for (auto it = s_reWord.globalMatch(sText); it.hasNext();)
                m[it.next().captured()].insert(s);
        }
        return m;
    }
    // The items the program's search lists for the word.
    std::set<QString> searched(const QString& sWord)
    {
        _CSearchRun xRun;
        xRun.vTargets = {&db()};
        xRun.fnIndexFailed = [this](_CDbItem&, _CQueryItem&) {
            ++m_nIndexFailures;
            return _TIndexFailure::Skip;
        };
        std::set<QString> v;
        xRun.fnRows = [&](_CDbItem&, _CQueryResults& vRows, _TQueryRun) {
            for (const _CQueryResult& r : vRows)
                v.insert(_CLocalFile::ensureTrailingSlash(r.m_sItemPath));
        };
        _CQueryItem q;
        q.findPhrase(sWord, 2);
        (void)runSearch(xRun, q, nullptr);
        return v;
    }
    QString script(const QString& sCode) const
    {
        const _CScriptRun r = run(QStringLiteral("var x = new CDbItem(); x.open(P);") + sCode, m_sDb);
        return r.bError ? QStringLiteral("error: ") + r.sResult : r.sResult;
    }

    QString words() { return word(int(m_xRng() % kWords)) + QLatin1Char(' ') + word(int(m_xRng() % kWords)); }
    template <typename T> const T& pick(const QList<T>& v)
    {
        return v.at(int(m_xRng() % unsigned(v.size())));
    }

    // One change through the outline and the view's database (bView) or through a script.
    void change(bool bView, QString& sDone)
    {
        const QStringList vLive = liveItems(), vTrashed = trashedItems();
        const int nOp = vLive.size() < 4 ? 0 : int(m_xRng() % 8);
        const QString sItem = vLive.isEmpty() ? QString() : pick(vLive);
        auto fnOther = [&]() -> QString {
            // A destination that is not the item nor below it (the top level counts).
            QStringList v{kDataRoot};
            for (const QString& s : vLive)
                if (!s.startsWith(sItem))
                    v << s;
            return pick(v);
        };
        switch (nOp) {
        case 0: { // add an item with a title and a note
            const QString sTitle = QStringLiteral("T ") + words();
            const QString sNote = words();
            if (bView) {
                const QString sNew = vLive.isEmpty()
                                         ? outline().newItem(QTreeWidgetEx::NewItemAfter, sTitle)
                                         : outline().newItem(sItem, QTreeWidgetEx::NewItemAsChild, sTitle);
                ASSERT_FALSE(sNew.isEmpty());
                ASSERT_GT(
                    db().saveUtf8(notePath(_CLocalFile::ensureTrailingSlash(sNew)), sNote, false, false), 0);
            } else {
                const QString sParent = vLive.isEmpty() ? kDataRoot : sItem;
                const QString sNew = sParent + QStringLiteral("n%1/").arg(m_xRng());
                ASSERT_EQ(script(QStringLiteral("[x.createFolder(%1), x.setFolderHint(%1, %2),"
                                                " x.saveUtf8(%1 + '_~_~_notes.txt', %3, false) > 0].join()")
                                     .arg(quoted(sNew), quoted(sTitle), quoted(sNote))),
                          QStringLiteral("true,true,true"));
            }
            sDone += QStringLiteral(" add");
            break;
        }
        case 1: // a note saved anew
            if (bView)
                ASSERT_GT(db().saveUtf8(notePath(sItem), words(), false, false), 0);
            else
                ASSERT_EQ(script(QStringLiteral("x.saveUtf8(%1, %2, false) > 0")
                                     .arg(quoted(notePath(sItem)), quoted(words()))),
                          QStringLiteral("true"));
            sDone += QStringLiteral(" note");
            break;
        case 2: // a title changed
            if (bView)
                ASSERT_TRUE(
                    outline().setItemTitle(outline().itemOf(sItem, true), QStringLiteral("T ") + words()));
            else
                ASSERT_EQ(
                    script(QStringLiteral("x.setFolderHint(%1, %2)").arg(quoted(sItem), quoted(words()))),
                    QStringLiteral("true"));
            sDone += QStringLiteral(" title");
            break;
        case 3: // trashed
            if (bView) {
                _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
                outline().trashItems({sItem});
            } else {
                ASSERT_EQ(script(QStringLiteral("x.trashEntry(%1)").arg(quoted(sItem))),
                          QStringLiteral("true"));
            }
            sDone += QStringLiteral(" trash");
            break;
        case 4: // restored (the script's road: the view's is a dialog over the same call)
            if (!vTrashed.isEmpty()) {
                const QString sTrashed = _CLocalFile::eliminateTrailingSlashes(pick(vTrashed));
                ASSERT_NE(script(QStringLiteral("x.undeleteEntry(%1, %2)")
                                     .arg(quoted(_CLocalFile::parentOf(sTrashed)),
                                          quoted(_CLocalFile::leafOf(sTrashed)))),
                          QString());
                sDone += QStringLiteral(" restore");
            }
            break;
        case 5: // deleted for good
            if (bView) {
                _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
                outline().deleteItemPermanently(outline().itemOf(sItem, true));
            } else {
                ASSERT_EQ(script(QStringLiteral("x.deleteEntry(%1)").arg(quoted(sItem))),
                          QStringLiteral("true"));
            }
            sDone += QStringLiteral(" delete");
            break;
        case 6: { // moved
            const QString sDst = fnOther();
            if (_CLocalFile::isEquivalent(_CLocalFile::parentOf(sItem), sDst))
                break;
            if (bView)
                outline().moveItemsTo({sItem}, sDst);
            else
                ASSERT_EQ(script(QStringLiteral("x.moveEntry(%1, %2, -1)").arg(quoted(sItem), quoted(sDst))),
                          QStringLiteral("true"));
            sDone += QStringLiteral(" move");
            break;
        }
        default: // the item's folder renamed (a script's road: the outline renames titles)
            ASSERT_EQ(script(QStringLiteral("x.renameFile(%1, 'r%2')").arg(quoted(sItem)).arg(m_xRng())),
                      QStringLiteral("true"));
            sDone += QStringLiteral(" rename");
            break;
        }
    }

    QString m_sDb;
    QDbView* m_pView = nullptr;
    std::mt19937 m_xRng;
    int m_nIndexFailures = 0; // searches that met an index they could not open
};
} // namespace

// The child of the rounds below killed while it writes the index (skipped otherwise).
TEST(SearchStaysTrueChild, WriteIndexThenDie)
{
    const QStringList v = tarnel_test::indexKillChildArgs();
    if (v.isEmpty())
        GTEST_SKIP() << "run by SearchStaysTrue";
    ASSERT_TRUE(loadRunTimeIndexer());
    FAIL() << tarnel_test::writeIndexThenDie(v[0], v[1]).toStdString();
}

TEST_F(SearchStaysTrue, OnEveryRoad)
{
    const unsigned nSeed = 7201;
    std::printf("SearchStaysTrue seed %u\n", nSeed);
    m_xRng.seed(nSeed);
    _CUiResponder::_CScope xUi;
    enum _TEnd {
        Saved,
        SecondWriter,
        OlderWriter,
        Cut,
        KilledInCommit,  // the next commit (the bulk notes) killed while it writes the index
        KilledInCatchUp, // the first search's catch-up killed while it writes the index
        IndexRemoved,    // while the database is open, before the save
        IndexOfAnother,  // another database's index renamed over it, before the save
        IndexOlder,      // an older copy of it renamed over it, before the save
        OpenedWithout,   // the database opened again with no index beside it
        EndCount
    };
    const char* const vEnds[] = {"saved",
                                 "a second writer",
                                 "an older writer",
                                 "cut",
                                 "killed in a commit's index write",
                                 "killed in a catch-up's index write",
                                 "index removed while open",
                                 "another database's index put in its place",
                                 "an older copy of the index put back",
                                 "opened without an index"};
    const QString sOlder = path("older.dbindex");
    int vEnded[EndCount] = {};
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        const bool bView = m_xRng() % 2 == 0;
        QString sDone;
        for (int i = 0; i < kOpsPerRound; ++i) {
            change(bView, sDone);
            if (HasFatalFailure())
                return;
        }
        // How the round ends.
        const int nEnd = int(m_xRng() % EndCount);
        ++vEnded[nEnd];
        SCOPED_TRACE(QStringLiteral("round %1 (%2 road:%3) %4")
                         .arg(nRound)
                         .arg(bView ? QStringLiteral("view") : QStringLiteral("script"), sDone)
                         .arg(QLatin1String(vEnds[nEnd]))
                         .toStdString());
        // While the database is open: the index file goes, or another is put in its place.
        const bool bWhileOpen = nEnd == IndexRemoved || nEnd == IndexOfAnother || nEnd == IndexOlder;
        if (nEnd == IndexRemoved)
            ASSERT_TRUE(QFile::remove(indexFile()));
        if (nEnd == IndexOfAnother)
            renameOver(otherIndexCopy(), indexFile());
        if (nEnd == IndexOlder && QFile::exists(sOlder)) {
            const QString sPut = path("put.dbindex");
            QFile::remove(sPut);
            ASSERT_TRUE(QFile::copy(sOlder, sPut));
            renameOver(sPut, indexFile());
        }
        if (nEnd == Cut || nEnd == KilledInCatchUp)
            _CDbItem::setCommitSeamForTests(_CDbItem::_TCommitSeam::CutAfter);
        if (bView)
            ASSERT_TRUE(m_pView->commitChanges());
        else
            ASSERT_EQ(script(QStringLiteral("x.save()")), QStringLiteral("true"));
        _CDbItem::setCommitSeamForTests(_CDbItem::_TCommitSeam::None);
        if (bWhileOpen) {
            // Searched in the same open, then saved once more.
            EXPECT_FALSE(db().indexSaveFailed()) << db().indexSaveError().toStdString();
            ASSERT_EQ(wrongWords(), 0);
        }
        closeView();
        if (nEnd == SecondWriter || nEnd == OlderWriter || nEnd == KilledInCatchUp) {
            // Between two opens: a note rewritten and an item added by another writer (for a
            // catch-up to be killed in: the bulk notes too).
            _CTempValueChange<bool> xNoIndex(&g_xOpt.m_bIndexAutoExecOnSave, false);
            _CDbItem::setCommitSeamForTests(nEnd == OlderWriter ? _CDbItem::_TCommitSeam::AsOlderWriter
                                                                : _CDbItem::_TCommitSeam::None);
            _CDbItem x;
            int nErr = 0;
            ASSERT_TRUE(x.open(m_sDb, false, 0, QString(), nErr)) << nErr;
            QStringList v;
            (void)x.listEntriesRecursively(kDataRoot, false, false, v);
            for (const QString& s : v) {
                if (x.isFolder(s) && !isInRecycleBin(s) && m_xRng() % 3 == 0) {
                    ASSERT_GT(
                        x.saveUtf8(notePath(_CLocalFile::ensureTrailingSlash(s)), words(), false, false), 0);
                    break;
                }
            }
            const QString sNew = kDataRoot + QStringLiteral("w%1/").arg(nRound);
            ASSERT_TRUE(x.getFolder(sNew, true));
            ASSERT_TRUE(x.setHint(sNew, QStringLiteral("W ") + words()));
            if (nEnd == KilledInCatchUp)
                ASSERT_TRUE(tarnel_test::writeBulkNotes(x));
            ASSERT_TRUE(x.commitChanges(nErr)) << nErr;
            ASSERT_TRUE(x.close());
            _CDbItem::setCommitSeamForTests(_CDbItem::_TCommitSeam::None);
        }
        if (nEnd == KilledInCommit)
            killWhileIndexing("commit");
        if (nEnd == KilledInCatchUp)
            killWhileIndexing("catchup");
        if (nEnd == OpenedWithout) {
            ASSERT_TRUE(QFile::remove(indexFile()));
            QFile::remove(indexFile() + QStringLiteral("-journal"));
        }
        openView();
        ASSERT_EQ(wrongWords(), 0);
        EXPECT_FALSE(QFile::exists(indexFile() + QStringLiteral("-journal")));
        if (nEnd == KilledInCommit || nEnd == KilledInCatchUp) {
            // The bulk notes go again (they hold no marker word).
            ASSERT_TRUE(db().removeFolder(kDataRoot + QStringLiteral("bulk/"), true));
            ASSERT_TRUE(m_pView->commitChanges());
            ASSERT_EQ(wrongWords(), 0);
        }
        EXPECT_FALSE(db().indexSaveFailed()) << db().indexSaveError().toStdString();
        EXPECT_EQ(_CUiResponder::unanswered(), 0);
        // Now and then the index as it is now is kept, to be put back later.
        if (m_xRng() % 3 == 0) {
            QFile::remove(sOlder);
            ASSERT_TRUE(QFile::copy(indexFile(), sOlder));
        }
    }
    for (int n = 0; n < EndCount; ++n)
        std::printf("SearchStaysTrue rounds %s: %d\n", vEnds[n], vEnded[n]);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// A plug-in's searches (plugin.runQuery, one per word) on an index left with a journal by a
// kill while it was written, on a database without an index, and on an index replaced by
// another database's or removed while the database is open and the script saves: each
// search finds its hits, and no box is shown.
TEST_F(SearchStaysTrue, AScriptsSearchesFindTheirHitsWhereTheIndexWasCutMissingOrReplaced)
{
    // Item a holds alphaw in its title and betaw in its note.
    ASSERT_EQ(
        script(QStringLiteral("[x.createFolder(P2), x.setFolderHint(P2, 'Alphaw'),"
                              " x.saveUtf8(P2 + '_~_~_notes.txt', 'betaw', false) > 0, x.save()].join()")
                   .replace(QStringLiteral("P2"), quoted(kDataRoot + QStringLiteral("a/")))),
        QStringLiteral("true,true,true,true"));
    // The hits of each word, as a plug-in searches them; and the boxes its run showed.
    auto fnHits = [](const QStringList& vWords, int& nBoxes) {
        QStringList vQuoted;
        for (const QString& s : vWords)
            vQuoted << quoted(s);
        const _CScriptRun r = _CScriptFixture::evaluate(
            QStringLiteral("var r = []; [%1].forEach(function(w) {"
                           " var h = plugin.runQuery({sFindStr: w, bListOut: false});"
                           " r.push(h ? h.length : -1); }); r.join()")
                .arg(vQuoted.join(QLatin1Char(','))));
        nBoxes = r.vBoxes.size() + r.nUnanswered;
        return r.sResult;
    };
    const QStringList vWords{QStringLiteral("alphaw"), QStringLiteral("betaw"), tarnel_test::bulkWord(7, 7),
                             tarnel_test::bulkWord(tarnel_test::kBulkNotes - 1, 3),
                             QStringLiteral("nosuchw")};
    int nBoxes = 0;

    // Killed while a commit wrote the index.
    closeView();
    killWhileIndexing("commit");
    openView();
    EXPECT_EQ(fnHits(vWords, nBoxes), QStringLiteral("1,1,1,1,0"));
    EXPECT_EQ(nBoxes, 0);

    // Without an index beside the database.
    closeView();
    ASSERT_TRUE(QFile::remove(indexFile()));
    openView();
    EXPECT_EQ(fnHits(vWords, nBoxes), QStringLiteral("1,1,1,1,0"));
    EXPECT_EQ(nBoxes, 0);

    // Another database's index renamed over it while open, then the script saves; then the
    // index removed.
    renameOver(otherIndexCopy(), indexFile());
    ASSERT_EQ(script(QStringLiteral("[x.saveUtf8(%1, 'gammaw', false) > 0, x.save()].join()")
                         .arg(quoted(kDataRoot + QStringLiteral("a/_~_~_notes.txt")))),
              QStringLiteral("true,true"));
    EXPECT_EQ(fnHits({QStringLiteral("gammaw"), QStringLiteral("betaw"), word(1), QStringLiteral("alphaw")},
                     nBoxes),
              QStringLiteral("1,0,0,1"));
    EXPECT_EQ(nBoxes, 0);
    ASSERT_TRUE(QFile::remove(indexFile()));
    EXPECT_EQ(fnHits({QStringLiteral("gammaw"), tarnel_test::bulkWord(9, 9)}, nBoxes), QStringLiteral("1,1"));
    EXPECT_EQ(nBoxes, 0);
    EXPECT_FALSE(db().indexSaveFailed()) << db().indexSaveError().toStdString();
}
