// The database's record of its commits for its index, the index's mark of the state it
// reflects, and the catch-up that follows from the two.
#include "model/IndexCommitRecord.h"

#include "core/LocalFile.h"
#include "model/DbLayout.h"

#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>

namespace {
// Whether a value can stand in one line of the record (a field holds no TAB or line break).
bool fitsLine(const QString& s)
{
    return !s.contains(QLatin1Char('\t')) && !s.contains(QLatin1Char('\r')) && !s.contains(QLatin1Char('\n'));
}

// An id as newId makes them: 32 hex digits (it also stands in the index's mark, whose fields
// are separated by blanks).
bool isRecordId(const QString& s)
{
    return s.size() == 32 && std::all_of(s.cbegin(), s.cend(), [](QChar c) {
               const ushort u = c.unicode();
               return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
           });
}

// At most how many bytes the lines of the paths take in the record's UTF-8 text.
qint64 listBytes(const QSet<QString>& v)
{
    qint64 n = 0;
    for (const QString& s : v)
        n += 3 * qint64(s.size()) + 10; // a UTF-16 unit takes at most three bytes; the key, tab, CR LF
    return n;
}

// What a record takes besides its lists, at most: the ids, the earlier commits, "whole".
constexpr qint64 kListlessBytes = 64 * 1024;

QStringList sorted(const QSet<QString>& v)
{
    QStringList vOut(v.cbegin(), v.cend());
    std::sort(vOut.begin(), vOut.end());
    return vOut;
}

QString fieldOrDash(const QString& s)
{
    return s.isEmpty() ? QStringLiteral("-") : s;
}

QString dashOrField(const QString& s)
{
    return s == QLatin1String("-") ? QString() : s;
}
} // namespace

const QString& _CIndexCommitRecord::storagePath()
{
    static const QString s_sPath = _CLocalFile::concatenate(
        _CDbLayout::sDataRoot, QStringLiteral("__indexstate.txt"), QStringLiteral("/"));
    return s_sPath;
}

QString _CIndexCommitRecord::serialize() const
{
    QStringList v;
    v << QStringLiteral("database\t") + m_sDatabase << QStringLiteral("commit\t") + m_sCommit;
    if (!m_sSince.isEmpty())
        v << QStringLiteral("since\t") + m_sSince;
    for (const QString& s : m_vEarlier)
        v << QStringLiteral("earlier\t") + s;
    if (m_bWhole) {
        v << QStringLiteral("whole\t1");
    } else {
        for (const QString& s : sorted(m_vIndex))
            v << QStringLiteral("index\t") + s;
        for (const QString& s : sorted(m_vUnindex))
            v << QStringLiteral("unindex\t") + s;
    }
    return v.join(QLatin1String("\r\n"));
}

_CIndexCommitRecord _CIndexCommitRecord::parse(const QString& sText)
{
    _CIndexCommitRecord x;
    const QStringList vLines = sText.split(QLatin1String("\r\n"), Qt::SkipEmptyParts);
    for (const QString& sLine : vLines) {
        const int nTab = sLine.indexOf(QLatin1Char('\t'));
        if (nTab <= 0)
            continue;
        const QStringRef sKey = sLine.leftRef(nTab);
        const QString sValue = sLine.mid(nTab + 1);
        if (sKey == QLatin1String("database"))
            x.m_sDatabase = sValue;
        else if (sKey == QLatin1String("commit"))
            x.m_sCommit = sValue;
        else if (sKey == QLatin1String("since"))
            x.m_sSince = isRecordId(sValue) ? sValue : QString();
        else if (sKey == QLatin1String("earlier") && isRecordId(sValue) &&
                 x.m_vEarlier.size() < kEarlierCommits)
            x.m_vEarlier << sValue;
        else if (sKey == QLatin1String("whole"))
            x.m_bWhole = sValue == QLatin1String("1");
        else if (sKey == QLatin1String("index") && !sValue.isEmpty())
            x.m_vIndex.insert(sValue);
        else if (sKey == QLatin1String("unindex") && !sValue.isEmpty())
            x.m_vUnindex.insert(sValue);
    }
    // A record without its ids is no record: nothing of it can be relied on.
    if (!isRecordId(x.m_sDatabase) || !isRecordId(x.m_sCommit))
        return _CIndexCommitRecord();
    // No commit of this program lists more: what else changed is not known.
    x.m_bWhole = x.m_bWhole || x.m_vIndex.size() + x.m_vUnindex.size() > kMaxPaths;
    if (x.m_bWhole) {
        x.m_vIndex.clear();
        x.m_vUnindex.clear();
    }
    x.m_bInFile = true;
    return x;
}

_CIndexCommitRecord _CIndexCommitRecord::next(bool bIndexHere, const QSet<QString>& vIndex,
                                              const QSet<QString>& vUnindex, bool bUnlisted) const
{
    _CIndexCommitRecord x;
    x.m_sDatabase = m_sDatabase.isEmpty() ? newId() : m_sDatabase;
    x.m_sCommit = newId();
    if (isPresent()) {
        x.m_vEarlier = QStringList{m_sCommit} + m_vEarlier.mid(0, kEarlierCommits - 1);
    }
    if (bIndexHere && isPresent()) {
        x.m_sSince = m_sCommit;
    } else {
        // The index is further back (or nothing is known of it): the lists go on from there.
        // Without a record of this commit nothing lists what it changed.
        x.m_sSince = m_sSince;
        x.m_bWhole = m_bWhole || !isPresent();
        x.m_vIndex = m_vIndex;
        x.m_vUnindex = m_vUnindex;
    }
    x.m_bWhole = x.m_bWhole || bUnlisted;
    if (!x.m_bWhole) {
        x.m_vIndex.unite(vIndex);
        x.m_vUnindex.unite(vUnindex);
        const bool bFits = std::all_of(x.m_vIndex.cbegin(), x.m_vIndex.cend(), fitsLine) &&
                           std::all_of(x.m_vUnindex.cbegin(), x.m_vUnindex.cend(), fitsLine);
        x.m_bWhole = !bFits || x.m_vIndex.size() + x.m_vUnindex.size() > kMaxPaths ||
                     listBytes(x.m_vIndex) + listBytes(x.m_vUnindex) > kMaxBytes - kListlessBytes;
    }
    if (x.m_bWhole) {
        x.m_vIndex.clear();
        x.m_vUnindex.clear();
    }
    x.m_bInFile = true;
    return x;
}

void _CIndexCommitRecord::rerootPaths(const QString& sOldFolder, const QString& sNewFolder)
{
    rerootPathSet(m_vIndex, sOldFolder, sNewFolder);
}

void rerootPathSet(QSet<QString>& vPaths, const QString& sOldFolder, const QString& sNewFolder)
{
    QSet<QString> v;
    for (const QString& s : qAsConst(vPaths)) {
        const QString sMoved = _CLocalFile::changeRoot(s, sOldFolder, sNewFolder);
        v.insert(sMoved.isEmpty() ? s : sMoved);
    }
    vPaths.swap(v);
}

QString _CIndexCommitRecord::newId()
{
    QRandomGenerator* p = QRandomGenerator::system();
    return QStringLiteral("%1%2")
        .arg(p->generate64(), 16, 16, QLatin1Char('0'))
        .arg(p->generate64(), 16, 16, QLatin1Char('0'));
}

QString _CIndexMark::serialize() const
{
    return QStringList{fieldOrDash(sDatabase), fieldOrDash(sCommit), fieldOrDash(sHeader)}.join(
        QLatin1Char(' '));
}

_CIndexMark _CIndexMark::parse(const QString& sText)
{
    _CIndexMark x;
    const QStringList v = sText.split(QLatin1Char(' '));
    if (v.size() < 3)
        return x;
    x.bPresent = true;
    x.sDatabase = dashOrField(v.at(0));
    x.sCommit = dashOrField(v.at(1));
    x.sHeader = dashOrField(v.at(2));
    return x;
}

_TIndexCatchUp indexCatchUp(const _CIndexCommitRecord& xDb, const _CIndexMark& xIndex, const QString& sHeader,
                            bool bUnrecordedCurrent)
{
    const bool bSameHeader = !sHeader.isEmpty() && xIndex.sHeader == sHeader;
    if (!xDb.m_bInFile) {
        // A database file without a record: only the file's header tells whether it changed,
        // and another header may be another file's as well (its item ids name other items):
        // such an index is made anew. A walk that was stopped goes on.
        if (!xIndex.bPresent)
            return bUnrecordedCurrent ? _TIndexCatchUp::Current : _TIndexCatchUp::Walk;
        const bool bSameState =
            !xDb.isPresent() || (xIndex.sDatabase == xDb.m_sDatabase && xIndex.sCommit == xDb.m_sCommit);
        if (!bSameHeader)
            return _TIndexCatchUp::Rebuild;
        return bSameState && !xIndex.sCommit.isEmpty() ? _TIndexCatchUp::Current : _TIndexCatchUp::Walk;
    }
    // An index without a mark beside a database that records its commits was made for
    // another file, or is an older copy: nothing of it can be told apart.
    if (!xIndex.bPresent || xIndex.sDatabase != xDb.m_sDatabase)
        return _TIndexCatchUp::Rebuild;
    if (xIndex.sCommit == xDb.m_sCommit) {
        // The same commit and the same file header: nobody wrote since. Another header: a
        // writer that keeps no record (an older program) did.
        return bSameHeader ? _TIndexCatchUp::Current : _TIndexCatchUp::Walk;
    }
    if (!xDb.m_bWhole && !xDb.m_sSince.isEmpty() && xIndex.sCommit == xDb.m_sSince)
        return _TIndexCatchUp::Listed;
    // A walk that was stopped, or an index of an earlier commit: it misses what came since,
    // and a walk finds that by the entries' times. Of any other commit it may be ahead of
    // the file (which went back to an older copy of itself), which no time tells.
    if (xIndex.sCommit.isEmpty() || xIndex.sCommit == xDb.m_sSince || xDb.m_vEarlier.contains(xIndex.sCommit))
        return _TIndexCatchUp::Walk;
    return _TIndexCatchUp::Rebuild;
}
