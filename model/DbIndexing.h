// A database's binding to its full-text index (docs/index-format.md): the index file and its
// handle, the index paths of entries and their text, the walks that index the database, the
// queue of what changed, the words of removed entries, which commit the index reflects, and
// its catching up with commits it did not follow. One per _CDbItem, which hands its index
// functions on to it (model/DbItemIndex.cpp).
#pragma once

#include "model/IndexCommitRecord.h"
#include "model/IndexDb.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class _CDbItem;
class _CIndexHitKeys;
class _CProgressIndicator;
struct _CIndexHitKey;

// Every use of the index (openIndex, a search) first opens it: a handle the idle reads after
// the open took (_CReadsAfterOpen) is kept only while its file is unchanged, and one whose
// file was removed or replaced since it opened it is let go, with what it held unsaved (the
// check of the open then starts again). The first use in an open, and a search after the
// user stopped an update, then catch up (catchUp), in this order:
//   Missing   without an index file a search makes one, where the index is kept at every
//             save and may be written; any other use goes without;
//   Compared  the index's mark against the database's record and the file's header
//             (docs/index-format.md, "Catching up"): Current, Listed, Walk or Rebuild;
//   As it is  an index that misses nothing is ready; one that misses changes is used as it
//             is, counting as outdated, where the index is not kept at every save or the
//             database is opened read-only (never another database's index);
//   Updated   bringIndexUpToDate: the record's lists taken in with the queue (Listed),
//             every entry walked by its time (Walk), or a new index made (Rebuild);
//   Stopped   the user stopped it: it is open but holds only part, the search goes
//             through the database and the next search tries again; another database's
//             index that could not be made anew is closed and not used; a walk that
//             failed otherwise leaves the stale index, the best there is.
// A commit meets the index through two hooks (_CDbItem::commitChanges): beforeCommit, what
// the commit must write for the index (the record of what it changed, which goes into the
// file with the commit), and afterCommit, the index brought to what was committed and its
// mark written. A process ended between the two (a crash, a kill) leaves an index whose mark
// names the commit before: the first use of the next open finds the record listing what it
// misses (Compared: Listed) and takes it in. A commit before any other use in an open
// catches up there, through bringIndexUpToDate (Compared, then Updated: what the commit
// changed is taken in whatever the comparison finds).
class _CDbIndexing
{
public:
    // How the index stands for a search (openIndexForSearch).
    enum class _TIndexUse { Ready, Stopped, Failed };
    using _TIndexHitVisitor = std::function<void(const QString& sItemPath, const QString& sName)>;

    explicit _CDbIndexing(_CDbItem& xDb);
    ~_CDbIndexing();
    _CDbIndexing(const _CDbIndexing&) = delete;
    _CDbIndexing& operator=(const _CDbIndexing&) = delete;

    // ---- the open and the close ----
    // The database was opened from its file (bReadonly as opened): nothing is known yet of
    // the record or of the index, and a mark of a failed save the file's time carries is
    // kept up by every write.
    void begin(bool bReadonly);
    // The database was closed or made new: a mark the file's time carries is put back (the
    // writes since the last commit gave it a new time), and nothing of the binding stays.
    // The handle is closed by the close itself, first.
    void reset();
    // An update of the index runs (indexDb, updateIndexes): closing the database and
    // clearing the index are refused meanwhile, and its commits are the update's own.
    bool isUpdating() const { return m_nIndexWalks > 0; }

    // ---- a commit ----
    // Before the tables are written: the queued items get their ids (when the index is kept
    // at every save), and a commit that changes something stores the record of that commit
    // for the index, which the commit makes durable with the rest (the queue, the removals,
    // and since which commit they are listed). A commit among the events of an update is
    // that update's own; one of the tests' older writer (setCommitSeamForTests) does
    // neither.
    void beforeCommit();
    // After the container's commit went through: the stored record is the database's. A
    // commit the tests cut right after its last header write (bCut) ends there; any other
    // puts back the mark of a failed save the file's time carries, and brings the index to
    // what was committed (with "Index.AutoExec.OnSave"; else only the words of removed
    // entries go), marking the commit it then reflects.
    void afterCommit(bool bCut);

    // ---- the index file ----
    // The handle of the index file (opened by openIndex; _CDbItem::m_xIndexDb names it).
    _CIndexDb& handle() { return m_xIndexDb; }
    // The database's path with ".dbindex"; in the "Index.CustomPath" folder (as
    // "<title>-<8 hex digits of a digest of the database's canonical path>.dbindex") when
    // that folder exists and no index lies beside the database. Empty while not open.
    QString makeIndexFileName() const;
    // Opens the index (reopening a read-only one writable when asked); a writable request
    // creates a missing file empty. False, with the path and the library's message logged,
    // when the file cannot be opened.
    bool openIndex(bool bReadOnly);
    // How the index stands for a search, which opens it read-only as openIndex does, and
    // also makes a missing index (where it is kept at every save and may be written) and
    // tries again to bring up to date one the user stopped that for: Ready (open, brought
    // up to date, or used as it is where the user is asked instead), Stopped (the user
    // stopped its making or catching up at this use: it is open, but what it holds is not
    // all, and the search goes through the database instead) or Failed (it cannot be
    // opened: no file where none may be made, a file that is no index, a cut write that
    // cannot be rolled back).
    _TIndexUse openIndexForSearch();
    // Closes the index and deletes its file and journal; whether no index file is left.
    // Refused while the index is being updated.
    bool clearIndex();
    // The index file is missing, empty or older than the database file, or a save of the
    // index failed since the database was opened.
    bool isIndexOutdated() const;
    // A save of the index (or its opening for writing) failed since the database was opened;
    // the first reason given.
    bool indexSaveFailed() const { return m_bIndexSaveFailed; }
    const QString& indexSaveError() const { return m_sIndexSaveError; }
    // True once per opened database after an index save failed: the user is to be told.
    bool takeIndexSaveNotice();
    // The index file carries the mark of a failed save (also one of an earlier session) and
    // is still outdated: it misses changes until the whole database is indexed again.
    bool isIndexMarkedUnsaved() const;
    // The database went on in a copy of its file (saveAsNewFile), under its new path now:
    // the index at sOldIndex, the old file's, is copied to the new file's index name, and
    // marked for the new file when it reflected the old one (bIndexCurrent).
    void carryIndexFrom(const QString& sOldIndex, bool bIndexCurrent);

    // ---- which commit the index reflects ----
    // Every commit that changes something records in the database (_CIndexCommitRecord)
    // what an index has to take in, and every update of the index marks in it the commit it
    // then reflects (_CIndexMark). What the index needs now to reflect the database as its
    // file holds it (another writer, a cut between a commit and its index save, an older
    // copy of the index, an index of another file). Reads the index's mark (opening it
    // read-only for the look-up when it is closed) and the file's header.
    _TIndexCatchUp indexCatchUpNeeded() const;
    // The index holds what the database holds: it reflects the record, or an earlier commit
    // after which only changes without words were committed (labels, links). Such an index
    // is not written to before it is used; the next update of it marks it anew.
    bool indexMissesNothing() const;
    // Brings the index up to date as indexCatchUpNeeded says (the listed entries, every
    // entry by its time, or a new index), with the progress of the index update; the
    // index is left open writable. False when the index could not be opened for writing or
    // the update was cancelled. Refused (false) on a database opened read-only and while
    // the index is being updated.
    bool bringIndexUpToDate();
    // The user declined to bring the index up to date: in this open it is used as it is
    // and counts as outdated; saves index what they change.
    void leaveIndexBehind();
    // The database's record as its file holds it (read when first needed).
    const _CIndexCommitRecord& indexCommitRecord() const;
    // What the index file's mark says (an unmarked index: bPresent false).
    _CIndexMark indexMark() const;
    // A digest of the database file's header as it is now (empty when it cannot be read).
    QString dbHeaderDigest() const;

    // ---- index paths ----
    // An entry is an item (sName empty) or a file of it. Index paths: the id form
    // "<item id>|<name>" (a default note as "<EXT>") or, with "Index.UseLegacyIndexPath"
    // and for items without an id, the location form "a/b/x.txt" ("a/b/" for an item).
    QString _shortenQsfPathForIndex(const QString& sItemPath, const QString& sName, bool bIdentify,
                                    bool bNoNewId, bool bLog);
    // The storage path of an index path; empty for an id the id table lacks, and for the
    // id of an item in the recycle bin (it shows in no search).
    QString _restoreQsfPathFromIndex(const QString& sIdxPath, bool bLog) const;
    // The same for an index path given as the indexer's UTF-8 text, split into the item's
    // folder and the name as _CLocalFile::dirOf(.., true) and leafOf split the storage
    // path; false, both empty, when it does not translate back.
    bool _restoreQsfEntryFromIndex(const char* pszIdxPath, QString& sItemPath, QString& sName) const;
    // The entries of index ids, read in one call to the index and translated as above, in
    // the order given: fnHit(item path, name) for each one that translates (empty index
    // paths skipped). False when the index could not be read (the calls made then void).
    bool _restoreQsfEntriesFromIndex(const std::vector<int>& vIds, const _TIndexHitVisitor& fnHit) const;
    // The same entries as keys of xKeys (made over the database's id table), appended to
    // vKeys in the order given; the texts are not made. False as above.
    bool _restoreQsfKeysFromIndex(const std::vector<int>& vIds, _CIndexHitKeys& xKeys,
                                  std::vector<_CIndexHitKey>& vKeys) const;
    // Tested under the form in use only: not indexed, or changed since.
    bool isQsfEntryIndexOutdated(const QString& sItemPath, const QString& sName);
    // Discards the entry's words under both forms; true when one discard succeeded.
    bool unindexQsfEntry(const QString& sItemPath, const QString& sName);

    // ---- indexing ----
    // The entry's plain text (with its titles when asked); empty, with a warning, for an
    // empty, too large or ignored file.
    QString parseQsfEntry(const QString& sItemPath, const QString& sName, bool bWithTitles) const;
    // Indexes one entry; its index id, or -1. bContinue is cleared when the user cancels.
    int indexQsfEntry(const QString& sItemPath, const QString& sName, _CProgressIndicator* pProgress,
                      bool& bContinue);
    // The walks index what is outdated and skip trashed entries and symbolic-link items with
    // their branches; false when the user cancelled.
    bool indexQsfFiles(const QString& sItemPath, _CProgressIndicator* pProgress);
    bool indexQsfBranch(const QString& sItemPath, _CProgressIndicator* pProgress);
    bool indexQsfChildren(const QString& sFolder, _CProgressIndicator* pProgress);
    // Indexes the whole database: stale index paths are discarded first; the index is saved
    // after the ids it names are committed (also after a cancel).
    void indexDb();

    // ---- the re-indexing queue ----
    // Queues a storage path (a file, or an item folder with a trailing "/"); false for an
    // empty or queued path, anything at or below a trashed entry, and the data root's files.
    bool pushToAutoIndex(const QString& sPath);
    void pushToAutoIndex(const QStringList& vPaths);
    const QSet<QString>& autoIndexQueue() const { return m_vAutoIndex; }
    // Gives every queued item an id before the commit writes the id table.
    void prepareForAutoIndex();
    // Indexes the queued entries and empties the queue; a cancel keeps the whole queue.
    // What a commit among the walk's events queues, or changes again after the walk
    // indexed it, is indexed in a further round of the same walk.
    void updateIndexes();
    // Index paths of removed entries waiting for the next successful commit.
    const QSet<QString>& pendingUnindex() const { return m_vUnindexPending; }

    // ---- moved and removed entries ----
    // The item folder sOld is now sNew (_CDbItem::rerootItemFolder): the queue, the
    // record's list and, with location-form paths, the index follow; a branch that comes
    // out of the recycle bin is queued to be indexed again (its words went when it was
    // trashed).
    void followMovedFolder(const QString& sOld, const QString& sNew);
    // The file sOld went to another item as sNew: it is indexed where it now lies.
    void followMovedFile(const QString& sOld, const QString& sNew);
    // Remembers the index paths of the entry and everything below it before a removal,
    // with the item each named then (an id given to another item later names that one).
    void recordRemovedIndexPaths(const QString& sPath);

private:
    enum class _TMark { None, Partial, Complete };

    // ---- the index file ----
    // openIndex without the first use's catch-up.
    bool openIndexFile(bool bReadOnly);
    // openIndex with its outcome for a search. bSearch: a search's (which also makes a
    // missing index, and tries again after a stop).
    _TIndexUse useIndex(bool bReadOnly, bool bSearch);
    // The first use's catching up (see the class comment), after the use opened the index
    // (bOpen: it is open).
    _TIndexUse catchUp(bool bReadOnly, bool bSearch, bool bOpen);
    // The index file was removed, or another file put at its name, since the handle opened
    // it (or its mark changed behind the handle): the handle is closed unsaved and the next
    // use checks the file at the path as the first use does. Whether it was.
    bool dropReplacedIndex();
    // The test of an index and a database older than their records: the index file is
    // there, not older than the database file, and no failed save marked it.
    bool isIndexCurrentByTimes() const;
    // Deletes the index file and its journal (the index closed first); whether none is left.
    bool deleteIndexFile();
    // Saves the index; a mark of a failed save stays unless bWhole.
    bool saveIndexKeepingMark(bool bWhole);
    // Logs the failure, marks the index outdated (also in the file's time) for this open and
    // the next one.
    void noteIndexSaveFailed(const QString& sWhy);
    // The mark of a failed index save carried by the database file's own time (where the
    // index file's time cannot be set): the nanoseconds of its modification time. Every
    // write gives the file a new time: while m_bIndexMarkOnDbFile is set, each commit and
    // the close put the mark back.
    bool dbFileCarriesIndexMark() const;
    void markIndexUnsavedOnDbFile();

    // ---- which commit the index reflects ----
    // Nothing is known yet of the record or of the index (an open, a create, a close).
    void resetCommitState();
    // Before a commit that changes something: the record of that commit, stored into the
    // container (the commit makes it durable with the rest). bIndexHere: the index
    // reflects the record now (see indexReflectsRecord).
    _CIndexCommitRecord storeNextCommitRecord(bool bIndexHere);
    // Whether the index reflects the database's record now; a database without a record
    // whose index counts as current gets a record in memory, named in the index's mark.
    bool indexReflectsRecord();
    // After a successful commit: the index is brought up to date (the program's setting
    // "Index.AutoExec.OnSave"), else only the words of removed entries go.
    void indexAfterCommit();
    // What indexCatchUpNeeded says for the given mark; a database without a record whose
    // index counts as current takes the mark's names for its state.
    _TIndexCatchUp catchUpFor(const _CIndexMark& xMark) const;
    bool missesNothing(_TIndexCatchUp e) const; // see indexMissesNothing
    // Writes the mark of the record's commit into the open writable index (bComplete:
    // every change of it is in; else only the database's id, so that the next use walks
    // instead of rebuilding). A database without a record gets one in memory first.
    void markIndex(bool bComplete);

    // ---- indexing ----
    // parseQsfEntry; bConfineShortcuts: a shortcut's target outside the database's folder
    // gives no text (what goes into the index file stays with the database's own files).
    QString parseEntry(const QString& sItemPath, const QString& sName, bool bWithTitles,
                       bool bConfineShortcuts) const;
    bool indexWalk(QStringList vItems, _CProgressIndicator* pProgress);
    // Indexes the entry when it is outdated; false when the user cancelled. A queued entry
    // (bQueued) changed after it was last indexed, so it counts as outdated whatever its
    // time (times are whole seconds, and an import keeps its file's older time).
    bool indexOutdatedEntry(const QString& sItemPath, const QString& sName, _CProgressIndicator* pProgress,
                            bool bQueued = false);
    bool isEntryIndexOutdated(const QString& sItemPath, const QString& sName, bool bQueued);
    // The whole walk of indexDb: bByTime also takes an entry changed within the second it
    // was last indexed (a catch-up cannot tell those apart); bRebuild starts a new index.
    void indexWholeDb(bool bByTime, bool bRebuild);
    // Saves the index once the ids it names are committed; closes it unsaved otherwise.
    // bWhole: every entry was visited, so a good save clears the mark of a failed one.
    // eMark: the index then reflects the database's record (Complete), or only belongs to
    // it (Partial); None leaves its mark as it is. pIndexed: the queued paths the update has
    // indexed; a Complete mark is written only while the queue holds nothing else (else
    // Partial for a whole walk, None otherwise). Whether it was saved, marked as asked.
    bool saveIndexAfterIds(int nIdsBefore, bool bWhole, _TMark eMark,
                           const QSet<QString>* pIndexed = nullptr);
    // Nothing is queued beyond vIndexed, and nothing indexed was changed again since.
    bool queueHeldIn(const QSet<QString>& vIndexed) const;
    // Indexes the queued paths not in vDone, in bounded rounds (a commit among the events of
    // a round queues more); the paths indexed, and not changed again since, join vDone.
    // False when the user cancelled.
    bool indexQueueRounds(QSet<QString>& vDone, _CProgressIndicator* pProgress);

    // ---- removed entries ----
    // Discards the words of the remembered paths: all of them (bAll, when what came back
    // since is indexed right after), or those that no longer lead to the entry they named.
    void discardRemovedIndexPaths(bool bAll);
    // The same for the given paths (the remembered items apply to those remembered).
    void discardIndexPaths(const QSet<QString>& vPaths, bool bAll);
    // After a successful commit: discards the remembered paths that no longer lead to an
    // existing entry and saves the index.
    void flushRemovedIndexPaths();
    // Discards every stored index path that no longer leads to an existing entry.
    void discardStaleIndexPaths();
    bool isLiveIndexPath(const QString& sIdxPath) const;

    _CDbItem& m_xDb;
    // The index file's handle.
    _CIndexDb m_xIndexDb;

    // The state below: each member says what it holds and what drops it.
    // -- the queues --
    // Storage paths to index again, emptied by an update that indexed them.
    QSet<QString> m_vAutoIndex;
    // Queued paths pushed again while updateIndexes walks the queue: changed after the walk
    // may have indexed them, so they take a further round.
    QSet<QString> m_vAutoIndexAgain;
    // Index paths of removed entries whose words go after the next successful commit, and
    // each one's item path at the removal.
    QSet<QString> m_vUnindexPending;
    QHash<QString, QString> m_mUnindexedItemOf;
    // -- the open's check of the index --
    // Cache: docs/caches.md, index check of the open (these three).
    // The first use of the index in this open has brought it up to date (or found it so).
    bool m_bIndexChecked = false;
    // It misses changes that were not brought in: isIndexOutdated says so.
    bool m_bIndexBehind = false;
    // The user stopped an update of the index (a walk or the queue), and none has left it
    // whole since: the next search tries to bring it up to date again.
    bool m_bIndexStopped = false;
    // -- the walks --
    // indexDb and updateIndexes running (see isUpdating).
    int m_nIndexWalks = 0;
    // While a catch-up walk runs: entries changed within the second of their indexing count.
    bool m_bWalkBySecond = false;
    // -- the commit record --
    // Cache: docs/caches.md, index commit record.
    mutable bool m_bCommitRecordRead = true; // nothing to read while closed
    mutable _CIndexCommitRecord m_xCommitRecord;
    // The record beforeCommit stored, the database's once its commit went through.
    bool m_bRecordStored = false;
    _CIndexCommitRecord m_xStoredRecord;
    // -- a failed save --
    bool m_bIndexSaveFailed = false;
    bool m_bIndexSaveTold = false;
    bool m_bIndexMarkOnDbFile = false; // the database file carries the mark (see above)
    QString m_sIndexSaveError;
};
