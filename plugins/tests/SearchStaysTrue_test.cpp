// Search stays true on every road that changes a database: random adds, note and title
// changes, deletes, trashes, restores, folder renames and moves, through a view's outline
// and save and through the script database object, ended by a save, by a second writer
// between two opens (this program without indexing, or a program older than the commit
// records), or by a commit cut before its index save. After each round the search's hits of
// every marker word are the items whose title or note holds it.
#include "ScriptViewsFixture.h"

#include "RunTimeIndexer.h"

#include "core/LocalFile.h"
#include "core/QueryItem.h"
#include "panes/QDbOutlineView.h"
#include "search/SearchRun.h"
#include "widgets/QMsgBox.h"
#include "widgets/TempValueChange.h"
#include "widgets/UiResponder.h"

#include <QRegularExpression>

#include <map>
#include <random>
#include <set>

using namespace plugins_test;

namespace {
const QString kDataRoot = _CDbLayout::sDataRoot;
constexpr int kWords = 24;
constexpr int kRounds = 14;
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
    std::set<QString> searched(const QString& sWord) const
    {
        _CSearchRun xRun;
        xRun.vTargets = {&db()};
        xRun.fnIndexFailed = [](_CDbItem&, _CQueryItem&) { return _TIndexFailure::Skip; };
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
};
} // namespace

TEST_F(SearchStaysTrue, OnEveryRoad)
{
    const unsigned nSeed = 7201;
    std::printf("SearchStaysTrue seed %u\n", nSeed);
    m_xRng.seed(nSeed);
    _CUiResponder::_CScope xUi;
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        const bool bView = m_xRng() % 2 == 0;
        QString sDone;
        for (int i = 0; i < kOpsPerRound; ++i) {
            change(bView, sDone);
            if (HasFatalFailure())
                return;
        }
        // How the round ends.
        const int nEnd = int(m_xRng() % 4);
        const char* const vEnds[] = {"saved", "a second writer", "an older writer", "cut"};
        SCOPED_TRACE(QStringLiteral("round %1 (%2 road:%3) %4")
                         .arg(nRound)
                         .arg(bView ? QStringLiteral("view") : QStringLiteral("script"), sDone)
                         .arg(QLatin1String(vEnds[nEnd]))
                         .toStdString());
        if (nEnd == 3)
            _CDbItem::setCommitSeamForTests(_CDbItem::_TCommitSeam::CutAfter);
        if (bView)
            ASSERT_TRUE(m_pView->commitChanges());
        else
            ASSERT_EQ(script(QStringLiteral("x.save()")), QStringLiteral("true"));
        _CDbItem::setCommitSeamForTests(_CDbItem::_TCommitSeam::None);
        closeView();
        if (nEnd == 1 || nEnd == 2) {
            // Between two opens: a note rewritten and an item added by another writer.
            _CTempValueChange<bool> xNoIndex(&g_xOpt.m_bIndexAutoExecOnSave, false);
            _CDbItem::setCommitSeamForTests(nEnd == 2 ? _CDbItem::_TCommitSeam::AsOlderWriter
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
            ASSERT_TRUE(x.commitChanges(nErr)) << nErr;
            ASSERT_TRUE(x.close());
            _CDbItem::setCommitSeamForTests(_CDbItem::_TCommitSeam::None);
        }
        openView();
        const std::map<QString, std::set<QString>> mTruth = truth();
        int nWrong = 0;
        for (int n = 0; n < kWords; ++n) {
            const auto it = mTruth.find(word(n));
            const std::set<QString> vWant = it == mTruth.end() ? std::set<QString>() : it->second;
            const std::set<QString> vGot = searched(word(n));
            EXPECT_EQ(vGot, vWant) << word(n).toStdString();
            nWrong += vGot != vWant;
        }
        ASSERT_EQ(nWrong, 0);
    }
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}
