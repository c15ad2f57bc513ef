// What a database records at each of its commits for its full-text index, what the index
// records of the database state it reflects, and what follows from the two when the index
// is next used (docs/index-format.md, "Which commit the index reflects").
#pragma once

#include <QSet>
#include <QString>

// The database's side: the file "__indexstate.txt" in its data root, rewritten by every
// commit that changes something. It names the database (so that an index of another
// database is known as such), the commit, and what an index that reflects an earlier
// commit (m_sSince) has to take in to reflect this one.
class _CIndexCommitRecord
{
public:
    // The storage path of the record's file.
    static const QString& storagePath();
    // At most this many paths are listed; a commit that would list more says "whole".
    static constexpr int kMaxPaths = 4096;
    // The ids of this many commits before this one are kept.
    static constexpr int kEarlierCommits = 64;
    // A record's text never grows beyond this many bytes (the lists give way to "whole"
    // first); a larger file is no record of this program and is not read.
    static constexpr qint64 kMaxBytes = 4 << 20;

    QString m_sDatabase;      // the database's own id, made at its first recorded commit
    QString m_sCommit;        // this commit's id; empty: no record (an older program's file)
    QString m_sSince;         // the commit an index must reflect for the lists to suffice
    bool m_bWhole = false;    // what changed since m_sSince is not (all) listed
    QSet<QString> m_vIndex;   // storage paths to index again (files; item folders with "/")
    QSet<QString> m_vUnindex; // index paths whose words are to go
    // The commits before this one, the latest first: an index that reflects one of them is
    // behind this file; one that reflects a commit the file never had (a copy of the file
    // from before it, put back) may hold words the file no longer has.
    QStringList m_vEarlier;
    // The record is the database file's (read from it, or committed into it). A record that
    // is not names the state of a database whose file holds none, as the index's mark
    // named it when the file's header matched.
    bool m_bInFile = false;

    bool isPresent() const { return !m_sCommit.isEmpty(); }
    // Nothing for the index changed since m_sSince.
    bool listsNothing() const { return !m_bWhole && m_vIndex.isEmpty() && m_vUnindex.isEmpty(); }
    // UTF-8 text lines "<key>\t<value>", CR LF between them; unknown keys are skipped when
    // read, so that a later program may add some. The text read is outside input (a
    // database received from elsewhere): ids that are not this program's kind make no
    // record, and lists longer than a commit writes count as "whole".
    QString serialize() const;
    static _CIndexCommitRecord parse(const QString& sText);

    // The record of the next commit. bIndexHere: the index reflects this record's commit,
    // so the next one lists only what that commit changed (vIndex, vUnindex); otherwise the
    // lists grow from this record's. bUnlisted: changes of the commit went unlisted (no
    // indexer library took them), so the whole index is to be caught up.
    _CIndexCommitRecord next(bool bIndexHere, const QSet<QString>& vIndex, const QSet<QString>& vUnindex,
                             bool bUnlisted) const;
    // Another record of the same database whose lists go from this record's commit: the
    // storage paths below sOldFolder now lie below sNewFolder.
    void rerootPaths(const QString& sOldFolder, const QString& sNewFolder);

    // A new random id (128 bits in hex).
    static QString newId();
};

// The paths of the set that lie at or below the folder sOldFolder lie below sNewFolder now;
// the others stay as they are.
void rerootPathSet(QSet<QString>& vPaths, const QString& sOldFolder, const QString& sNewFolder);

// The index's side: what it records of the database it was brought up to date with (one
// entry of the index file's own record, idx_meta "reflects").
// Cache: docs/caches.md, index mark.
struct _CIndexMark
{
    bool bPresent = false; // an index written by an older program, or a new one, has none
    QString sDatabase;     // the database's id then (empty: it had none)
    QString sCommit;       // its commit then; empty: the update then did not end
    QString sHeader;       // a digest of the database file's header then

    static const char* metaKey() { return "reflects"; }
    QString serialize() const;
    static _CIndexMark parse(const QString& sText);
};

// What an index needs before it is used for a database.
enum class _TIndexCatchUp {
    Current, // it reflects the database as the file holds it
    Listed,  // the database's record lists what it misses
    Walk,    // every entry is compared by its time (what changed is not known)
    Rebuild, // it is another database's, of a state the file never had, or of unknown kind
};

// sHeader: the digest of the database file's header now. bUnrecordedCurrent: for an index
// without a mark beside a database without a record (both older than these records),
// whether the index counts as current by the older test (file times, the mark of a failed
// save). Beside a database file without a record a marked index vouches for it only while
// the file's header is the one it names; under another header it is made anew.
_TIndexCatchUp indexCatchUp(const _CIndexCommitRecord& xDb, const _CIndexMark& xIndex, const QString& sHeader,
                            bool bUnrecordedCurrent);
