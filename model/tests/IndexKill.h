// Test helpers of the model, script and program tests: a process killed while it writes a
// database's index, as a power cut or the desktop ending the session kills the program, on
// the road of a commit or of a first search's catch-up. The child is a test of the test
// program itself (each program defines one that calls writeIndexThenDie), started by
// runIndexKillChild. Header only.
#pragma once

#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "settings/AppSettings.h"
#include "testsupport/TempDir.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <string>

namespace tarnel_test {

// "<database>|<road>" for the child; the road is "commit" or "catchup".
inline const char* indexKillVar()
{
    return "TARNEL_INDEX_KILL_CHILD";
}

// The notes the child's road writes or catches up: so many words each ("bw<n>x<j>") that
// the index's change outgrows a small page cache, and SQLite writes part of it into the
// file before the save, with its journal ready to roll it back (a hot journal, as a kill
// during a commit also leaves).
constexpr int kBulkNotes = 240;
constexpr int kBulkWords = 1200;

inline QString bulkItem(int n)
{
    return _CDbLayout::sDataRoot + QStringLiteral("bulk/b%1/").arg(n);
}

// A word of note n.
inline QString bulkWord(int n, int j)
{
    return QStringLiteral("bw%1x%2").arg(n).arg(j);
}

// The branch "bulk" with its notes, not committed; false when a write failed.
inline bool writeBulkNotes(_CDbItem& xDb)
{
    if (!xDb.getFolder(_CDbLayout::sDataRoot + QStringLiteral("bulk/"), true))
        return false;
    for (int n = 0; n < kBulkNotes; ++n) {
        QString s;
        for (int j = 0; j < kBulkWords; ++j)
            s += bulkWord(n, j) + QLatin1Char(' ');
        if (!xDb.getFolder(bulkItem(n), true) ||
            xDb.saveUtf8(bulkItem(n) + QStringLiteral("_~_~_notes.txt"), s, false, false) <= 0)
            return false;
    }
    return true;
}

namespace index_kill_detail {
inline std::string& journal()
{
    static std::string s;
    return s;
}

// At each entry indexed: once the journal holds a change to roll back, the process dies.
inline void killOnceTheJournalIsHot(QtMsgType, const QMessageLogContext&, const QString& sMsg)
{
    if (!sMsg.startsWith(QLatin1String("Index:")))
        return;
    const std::string s = readFileBytes(journal());
    if (!s.empty() && s[0] != 0) {
        std::fflush(stdout);
        ::raise(SIGKILL);
    }
}
} // namespace index_kill_detail

// The child's work, with the indexer and the storage library loaded: the database of the
// variable opened, then its road ("commit": the bulk notes written and committed with the
// index following the commit; "catchup": the first search). Dies by SIGKILL while the index
// is written; returns (with a message) only when no change of the index ever needed its
// journal, or the road could not be gone.
inline QString writeIndexThenDie(const QString& sDb, const QString& sRoad)
{
    g_xOpt.m_bIndexAutoExecOnSave = true;
    g_xOpt.m_nIndexCacheSizeEntry = 0; // the least page cache
    g_xOpt.m_nIndexCacheSizePath = 0;
    _CDbItem x;
    int nErr = 0;
    if (!x.open(sDb, false, 0, QString(), nErr))
        return QStringLiteral("the database cannot be opened: %1").arg(nErr);
    index_kill_detail::journal() = (x.makeIndexFileName() + QStringLiteral("-journal")).toStdString();
    qInstallMessageHandler(index_kill_detail::killOnceTheJournalIsHot);
    if (sRoad == QLatin1String("commit")) {
        if (!x.openIndex(true) || !writeBulkNotes(x) || !x.commitChanges(nErr))
            return QStringLiteral("the commit's road failed");
    } else {
        (void)x.openIndexForSearch();
    }
    qInstallMessageHandler(nullptr);
    return QStringLiteral("the index was written without a journal to roll it back");
}

// Runs the child test sFilter of this test program on the road; true when it was killed
// and left the index's journal beside the index. pOut: what the child printed.
inline bool runIndexKillChild(const QString& sFilter, const QString& sDb, const QString& sRoad,
                              const QString& sIndex, QString* pOut = nullptr)
{
    QProcess xChild;
    QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
    xEnv.insert(QString::fromLatin1(indexKillVar()), sDb + QLatin1Char('|') + sRoad);
    xChild.setProcessEnvironment(xEnv);
    xChild.setProcessChannelMode(QProcess::MergedChannels);
    xChild.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + sFilter});
    const bool bEnded = xChild.waitForFinished(180000);
    if (pOut)
        *pOut = QString::fromLocal8Bit(xChild.readAll());
    const std::string sJournal = readFileBytes((sIndex + QStringLiteral("-journal")).toStdString());
    return bEnded && xChild.exitStatus() == QProcess::CrashExit && !sJournal.empty() && sJournal[0] != 0;
}

// The variable's database and road in the child (empty outside one).
inline QStringList indexKillChildArgs()
{
    const QStringList v = qEnvironmentVariable(indexKillVar()).split(QLatin1Char('|'));
    return v.size() == 2 ? v : QStringList();
}

} // namespace tarnel_test
