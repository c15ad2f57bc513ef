// The built program as users run it, under a display server with its own home: a database
// whose index was left behind while the program was closed (a writer that does not index,
// a commit cut before its index save, a program older than the commit records, another
// database's file put in its place), then the user's search in the program (Ctrl+Shift+F, the word, Return).
// The search answers from an index brought up to date for the file as it is now.
#include "app/tests/ProgramRun.h"
#include "app/tests/TestFiles.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "model/tests/IndexKill.h"
#include "settings/AppSettings.h"
#include "widgets/TempValueChange.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>

using app_test::_CProgramRun;
using app_test::tmpRoot;

// A namespace of its own: the app tests are compiled in batches.
namespace program_search_test {
const QString kItem = _CDbLayout::sDataRoot + QStringLiteral("plan/");
const QString kNote = kItem + QStringLiteral("_~_~_notes.html");

QString html(const QString& sWord)
{
    return QStringLiteral("<html><body><p>the plan: %1</p></body></html>").arg(sWord);
}

// One item "Plan" whose note holds sWord, committed with indexing at saves as set.
bool makeDb(const QString& sPath, const QString& sWord, bool bIndexed)
{
    QFile::remove(sPath);
    const _CTempValueChange<bool> xIndexing(&g_xOpt.m_bIndexAutoExecOnSave, bIndexed);
    _CDbItem x;
    int nErr = 0;
    if (!x.create(sPath, 0, QString(), true, nErr))
        return false;
    (void)QFile::remove(x.makeIndexFileName());
    if (!x.getFolder(kItem, true) || !x.setHint(kItem, QStringLiteral("Plan")) ||
        x.saveUtf8(kNote, html(sWord), false, true) < 0 || !x.commitChanges(nErr))
        return false;
    if (bIndexed && (!x.openIndex(true) || !x.indexMissesNothing()))
        return false;
    return x.close();
}

// The note rewritten by a writer that leaves the index as it is: one that does not index
// (None), an older program (AsOlderWriter), or this program, indexing, cut right after the
// commit's last header write (CutAfter; the process goes on as if it were not there).
bool rewriteNote(const QString& sPath, const QString& sWord, _CDbItem::_TCommitSeam eSeam)
{
    const bool bIndexing = eSeam == _CDbItem::_TCommitSeam::CutAfter;
    const _CTempValueChange<bool> xIndexing(&g_xOpt.m_bIndexAutoExecOnSave, bIndexing);
    _CDbItem::setCommitSeamForTests(eSeam);
    _CDbItem x;
    int nErr = 0;
    const bool bOk = x.open(sPath, false, 0, QString(), nErr) && (!bIndexing || x.openIndex(true)) &&
                     x.saveUtf8(kNote, html(sWord), false, true) > 0 && x.commitChanges(nErr) && x.close();
    _CDbItem::setCommitSeamForTests(_CDbItem::_TCommitSeam::None);
    return bOk;
}

// The program started on the database, its window laid out and its note clicked into.
bool startOn(_CProgramRun& xRun, const QString& sLog, const QString& sDb)
{
    return xRun.start({QStringLiteral("--logfile=") + sLog, sDb}) &&
           xRun.waitForText(sLog, QStringLiteral("htmlEdit::initCompleted:")) &&
           xRun.waitForText(sLog, QStringLiteral("Preset dynamic actions")) &&
           xRun.clickAndType(0.56, 0.5, QString());
}

// The user searches the word: the search form, the word typed into it, Return. The number
// of the index's hits the program logged for it; -1 when no search was logged.
int searchedHits(_CProgramRun& xRun, const QString& sLog, const QString& sWord)
{
    const QString sLine = QStringLiteral("searchIndex: %1 nRes=").arg(sWord);
    if (!xRun.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+f")}) ||
        !xRun.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}) ||
        !xRun.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), sWord}) ||
        !xRun.xdotool({QStringLiteral("key"), QStringLiteral("Return")}) || !xRun.waitForText(sLog, sLine))
        return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QRegularExpression::escape(sLine) + QStringLiteral("(\\d+)"))
            .match(_CProgramRun::readText(sLog));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
} // namespace program_search_test

TEST(ProgramSearch, AnIndexLeftBehindWhileTheProgramWasClosedIsCaughtUpBeforeTheSearchUnderXvfb)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool stands for the user's keyboard and mouse (scripts/install-deps.sh installs it)";
    using namespace program_search_test;
    enum class _TWriter { NotIndexing, Cut, OlderProgram, AnotherFile };
    const struct
    {
        const char* pszName;
        _TWriter eWriter;
    } vCases[] = {
        {"a writer that does not index", _TWriter::NotIndexing},
        {"a commit cut before its index save", _TWriter::Cut},
        {"a program older than the commit records", _TWriter::OlderProgram},
        {"another database's file in its place", _TWriter::AnotherFile},
    };
    int n = 0;
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszName);
        const QString sBase = tmpRoot() + QStringLiteral("/search%1").arg(n++);
        const QString sDb = sBase + QStringLiteral(".kvx");
        const QString sLog = sBase + QStringLiteral(".log");
        const QString sHome = sBase + QStringLiteral("-home");
        QDir().mkpath(sHome);
        QFile::remove(sLog);
        {
            QFile f(sHome + QStringLiteral("/.kvx8edit8.ini"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("Stats.LaunchCount=1\n");
        }
        ASSERT_TRUE(makeDb(sDb, QStringLiteral("beforew"), true));
        switch (c.eWriter) {
        case _TWriter::NotIndexing:
            ASSERT_TRUE(rewriteNote(sDb, QStringLiteral("afterw"), _CDbItem::_TCommitSeam::None));
            break;
        case _TWriter::Cut:
            ASSERT_TRUE(rewriteNote(sDb, QStringLiteral("afterw"), _CDbItem::_TCommitSeam::CutAfter));
            break;
        case _TWriter::OlderProgram:
            ASSERT_TRUE(rewriteNote(sDb, QStringLiteral("afterw"), _CDbItem::_TCommitSeam::AsOlderWriter));
            break;
        case _TWriter::AnotherFile: {
            const QString sOther = sBase + QStringLiteral("-other.kvx");
            ASSERT_TRUE(makeDb(sOther, QStringLiteral("afterw"), false));
            ASSERT_TRUE(QFile::remove(sDb));
            ASSERT_TRUE(QFile::rename(sOther, sDb));
            break;
        }
        }

        _CProgramRun xRun(sHome, tmpRoot(), true);
        ASSERT_TRUE(startOn(xRun, sLog, sDb)) << _CProgramRun::readText(sLog).right(3000).toStdString();
        EXPECT_EQ(searchedHits(xRun, sLog, QStringLiteral("afterw")), 1)
            << _CProgramRun::readText(sLog).right(3000).toStdString();
        EXPECT_EQ(searchedHits(xRun, sLog, QStringLiteral("beforew")), 0);
        EXPECT_EQ(xRun.terminate(), 0) << xRun.output().toStdString();
    }
}

namespace program_search_test {
// A home that is not the first launch, where the user's keys are the shipped ones and one of
// the user's own (Ctrl+Alt+Y) takes the keyboard to the tool bar's search box.
bool makeHome(const QString& sHome)
{
    QDir().mkpath(sHome);
    QFile f(sHome + QStringLiteral("/.kvx8edit8.ini"));
    QFile xShipped(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/keyboard_shortcuts.def"));
    QFile k(sHome + QStringLiteral("/.kvx8edit8_keyboard_shortcuts.ini"));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write("Stats.LaunchCount=1\n") > 0 &&
           xShipped.open(QIODevice::ReadOnly) && k.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           k.write(xShipped.readAll() + "\nMenu.Search.AsYouType=Ctrl+Alt+Y\n") > 0;
}

// The user searches the word in the tool bar's box (the key to it, the word, Return). The
// hits the program's index stage logged for it, -2 when the program showed the box about
// an index it could not load instead, -1 when neither came.
int toolbarHits(_CProgramRun& xRun, const QString& sLog, const QString& sWord)
{
    const QString sLine = QStringLiteral("searchIndex: %1 nRes=").arg(sWord);
    const QString sBox = QStringLiteral("Failed to load index data file.");
    const int nBefore = _CProgramRun::readText(sLog).count(sLine);
    const int nBoxes = _CProgramRun::readText(sLog).count(sBox);
    if (!xRun.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+y")}) ||
        !xRun.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), sWord}) ||
        !xRun.xdotool({QStringLiteral("key"), QStringLiteral("Return")}))
        return -1;
    int nHits = -1;
    (void)QTest::qWaitFor(
        [&] {
            const QString sText = _CProgramRun::readText(sLog);
            if (sText.count(sBox) > nBoxes) {
                nHits = -2;
                return true;
            }
            if (sText.count(sLine) <= nBefore)
                return false;
            QRegularExpressionMatchIterator it =
                QRegularExpression(QRegularExpression::escape(sLine) + QStringLiteral("(\\d+)"))
                    .globalMatch(sText);
            for (int n = 0; it.hasNext(); ++n) {
                const QRegularExpressionMatch m = it.next();
                if (n == nBefore)
                    nHits = m.captured(1).toInt();
            }
            return true;
        },
        120000);
    return nHits;
}

// The user types the text at the end of the note and saves (Ctrl+S); true once the commit
// and the index update after it are logged.
bool typeAndSave(_CProgramRun& xRun, const QString& sLog, const QString& sText)
{
    const QString sDone = QStringLiteral("commitChanges:");
    const int nBefore = _CProgramRun::readText(sLog).count(sDone);
    return xRun.clickAndType(0.56, 0.5, QStringLiteral(" ") + sText) &&
           xRun.xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}) &&
           QTest::qWaitFor([&] { return _CProgramRun::readText(sLog).count(sDone) > nBefore; }, 60000);
}

// What no run may log: a box about the index, a save of it that failed.
void expectNoIndexFailure(const QString& sLog)
{
    const QString sText = _CProgramRun::readText(sLog);
    for (const char* psz : {"Failed to load index data file.",
                            "Failed to save the index:", "The search index could not be saved"})
        EXPECT_FALSE(sText.contains(QLatin1String(psz))) << psz;
}
} // namespace program_search_test

// The child of the test below killed while it writes the index (skipped otherwise).
TEST(ProgramSearchChild, WriteIndexThenDie)
{
    const QStringList v = tarnel_test::indexKillChildArgs();
    if (v.isEmpty())
        GTEST_SKIP()
            << "run by ProgramSearch.AnIndexCutMidWriteMissingOrReplacedServesTheToolbarSearchUnderXvfb";
    FAIL() << tarnel_test::writeIndexThenDie(v[0], v[1]).toStdString();
}

// The program as users meet it, searching through the tool bar: a database whose index was
// left with a journal by a kill while it was written (a commit's index update, a first
// search's catch-up), one that comes without an index (a sync tool's conflict copy), and an
// index removed, replaced by another database's and put back older while the program runs
// and saves. Every search lists what the database holds, no box asks about the index, and
// no save of the index fails.
TEST(ProgramSearch, AnIndexCutMidWriteMissingOrReplacedServesTheToolbarSearchUnderXvfb)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool stands for the user's keyboard and mouse (scripts/install-deps.sh installs it)";
    using namespace program_search_test;
    using tarnel_test::bulkWord;
    enum class _TCase { KilledInCommit, KilledInCatchUp, NoIndex, ReplacedWhileRunning };
    const struct
    {
        const char* pszName;
        _TCase eCase;
    } vCases[] = {
        {"killed while a commit wrote the index", _TCase::KilledInCommit},
        {"killed while a first search caught the index up", _TCase::KilledInCatchUp},
        {"a conflict copy without an index", _TCase::NoIndex},
        {"the index removed and replaced while the program runs", _TCase::ReplacedWhileRunning},
    };
    int n = 0;
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszName);
        const QString sBase = tmpRoot() + QStringLiteral("/mended%1").arg(n++);
        QString sDb = sBase + QStringLiteral(".kvx");
        const QString sLog = sBase + QStringLiteral(".log");
        const QString sHome = sBase + QStringLiteral("-home");
        const QString sIndex = sBase + QStringLiteral(".dbindex");
        QFile::remove(sLog);
        ASSERT_TRUE(makeHome(sHome));
        ASSERT_TRUE(makeDb(sDb, QStringLiteral("beforew"), true));
        const bool bBulk = c.eCase == _TCase::KilledInCommit || c.eCase == _TCase::KilledInCatchUp;
        if (c.eCase == _TCase::KilledInCatchUp) {
            // The notes come from a writer that does not index: the catch-up takes them in.
            const _CTempValueChange<bool> xIndexing(&g_xOpt.m_bIndexAutoExecOnSave, false);
            _CDbItem x;
            int nErr = 0;
            ASSERT_TRUE(x.open(sDb, false, 0, QString(), nErr) && tarnel_test::writeBulkNotes(x) &&
                        x.commitChanges(nErr) && x.close());
        }
        if (bBulk) {
            QString sOut;
            ASSERT_TRUE(tarnel_test::runIndexKillChild(
                QStringLiteral("ProgramSearchChild.WriteIndexThenDie"), sDb,
                c.eCase == _TCase::KilledInCommit ? QStringLiteral("commit") : QStringLiteral("catchup"),
                sIndex, &sOut))
                << sOut.toStdString();
        }
        if (c.eCase == _TCase::NoIndex) {
            const QString sCopy = sBase + QStringLiteral(".sync-conflict-20240102-101112-ABCDEFG.kvx");
            QFile::remove(sCopy);
            ASSERT_TRUE(QFile::copy(sDb, sCopy));
            sDb = sCopy;
        }

        _CProgramRun xRun(sHome, tmpRoot(), true);
        ASSERT_TRUE(startOn(xRun, sLog, sDb)) << _CProgramRun::readText(sLog).right(3000).toStdString();
        EXPECT_EQ(toolbarHits(xRun, sLog, QStringLiteral("beforew")), 1)
            << _CProgramRun::readText(sLog).right(3000).toStdString();
        if (bBulk) {
            EXPECT_EQ(toolbarHits(xRun, sLog, bulkWord(7, 7)), 1);
            EXPECT_EQ(toolbarHits(xRun, sLog, bulkWord(tarnel_test::kBulkNotes - 1, 3)), 1);
        }
        if (c.eCase == _TCase::ReplacedWhileRunning) {
            // Another database's index renamed over it, then a save and the search.
            const QString sOther = sBase + QStringLiteral("-other.kvx");
            const QString sOtherIndex = sBase + QStringLiteral("-other.dbindex");
            const QString sOlder = sBase + QStringLiteral("-older.dbindex");
            ASSERT_TRUE(makeDb(sOther, QStringLiteral("otherw"), true));
            QFile::remove(sOlder);
            ASSERT_TRUE(QFile::copy(sIndex, sOlder));
            ASSERT_EQ(
                ::rename(QFile::encodeName(sOtherIndex).constData(), QFile::encodeName(sIndex).constData()),
                0);
            ASSERT_TRUE(typeAndSave(xRun, sLog, QStringLiteral("firstrepw")))
                << _CProgramRun::readText(sLog).right(3000).toStdString();
            EXPECT_EQ(toolbarHits(xRun, sLog, QStringLiteral("firstrepw")), 1);
            EXPECT_EQ(toolbarHits(xRun, sLog, QStringLiteral("otherw")), 0);
            // Removed, then a search before the save.
            ASSERT_TRUE(QFile::remove(sIndex));
            EXPECT_EQ(toolbarHits(xRun, sLog, QStringLiteral("firstrepw")), 1);
            ASSERT_TRUE(typeAndSave(xRun, sLog, QStringLiteral("secondrepw")))
                << _CProgramRun::readText(sLog).right(3000).toStdString();
            EXPECT_EQ(toolbarHits(xRun, sLog, QStringLiteral("secondrepw")), 1);
            // The older copy put back (as a sync tool brings it: renamed over it).
            ASSERT_EQ(::rename(QFile::encodeName(sOlder).constData(), QFile::encodeName(sIndex).constData()),
                      0);
            ASSERT_TRUE(typeAndSave(xRun, sLog, QStringLiteral("thirdrepw")))
                << _CProgramRun::readText(sLog).right(3000).toStdString();
            for (const char* psz : {"firstrepw", "secondrepw", "thirdrepw"})
                EXPECT_EQ(toolbarHits(xRun, sLog, QLatin1String(psz)), 1) << psz;
        }
        expectNoIndexFailure(sLog);
        EXPECT_EQ(xRun.terminate(), 0) << xRun.output().toStdString();
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(sDb).path() + QLatin1Char('/') +
                                       QFileInfo(sDb).completeBaseName() +
                                       QStringLiteral(".dbindex-journal")));
    }
}
