// The built program as users run it, under a display server with its own home: a database
// whose index was left behind while the program was closed (a writer that does not index,
// a commit cut before its index save, a program older than the commit records, another
// database's file put in its place), then the user's search in the program (Ctrl+Shift+F, the word, Return).
// The search answers from an index brought up to date for the file as it is now.
#include "app/tests/ProgramRun.h"
#include "app/tests/TestFiles.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "settings/AppSettings.h"
#include "widgets/TempValueChange.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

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
        ASSERT_TRUE(xRun.start({QStringLiteral("--logfile=") + sLog, sDb}));
        ASSERT_TRUE(xRun.waitForText(sLog, QStringLiteral("htmlEdit::initCompleted:")) &&
                    xRun.waitForText(sLog, QStringLiteral("Preset dynamic actions")) &&
                    xRun.clickAndType(0.56, 0.5, QString()))
            << _CProgramRun::readText(sLog).right(3000).toStdString();
        EXPECT_EQ(searchedHits(xRun, sLog, QStringLiteral("afterw")), 1)
            << _CProgramRun::readText(sLog).right(3000).toStdString();
        EXPECT_EQ(searchedHits(xRun, sLog, QStringLiteral("beforew")), 0);
        EXPECT_EQ(xRun.terminate(), 0) << xRun.output().toStdString();
    }
}
