// What a database reads after it is opened, kept out of the open itself so that the first
// item shows as soon as its own tables are read: the check of the folder tables, the
// item-id table, the index paths of the first search. One object per database object.
#pragma once

#include "core/FileIdentity.h"
#include "model/ItemIdTable.h"

#include <QByteArray>
#include <QString>

#include <memory>

class _CDbItem;
class _CHeapReuse;

// The sequence runs in phases, in this order, each while the program is idle (step) or at
// once when something needs it (finish, beforeWrite, itemIds):
//   FolderTables  every folder table the tree reaches is read, so that one that cannot be
//                 read is found: the database is only read from then on;
//   ItemIds       "__identifying.txt" read and parsed a few hundred lines at a time (only
//                 a table of an ordinary size; a larger one waits for its first need);
//   IndexPaths    the index file opened read-only and its stored paths read into its
//                 cache, then the heap the first search grows into touched;
//   Done.
// Every road that writes to the database file (a commit, a stored content, an optimisation
// for size) passes beforeWrite first.
class _CReadsAfterOpen
{
public:
    enum class _TPhase { FolderTables, ItemIds, IndexPaths, Done };

    explicit _CReadsAfterOpen(_CDbItem& xDb);
    ~_CReadsAfterOpen();
    _CReadsAfterOpen(const _CReadsAfterOpen&) = delete;
    _CReadsAfterOpen& operator=(const _CReadsAfterOpen&) = delete;

    // ---- the sequence ----
    // The database was opened from a file: every phase is ahead.
    void begin();
    // The database was closed, or made new (a new container has nothing to read): nothing
    // is ahead, nothing of a read stays.
    void reset();
    _TPhase phase() const;
    // One slice of the idle reads of about nSliceNs: steps of a few folder tables, of a few
    // hundred lines of the item ids (the text's own read a slice alone), or of the index
    // paths one leaf page holds. True once nothing is left.
    bool step(qint64 nSliceNs);
    // The rest of the folder-table check at once, and the item ids it leaves to read.
    void finish();
    // The one gate before anything reaches the file: what must be read first is read now
    // (the rest of the folder-table check; the item-id table when sPath names its file, so
    // that a store over it keeps what the open found), then whether the file may take a
    // write (false: the database is only read, a damaged one too). sPath empty: a commit.
    bool beforeWrite(const QString& sPath);

    // ---- folder tables ----
    // Reads at most nTables more tables (0: none, only what a look-up found is taken); true
    // once the check has ended.
    bool stepFolderTables(int nTables);
    bool isFolderCheckDone() const { return m_bFolderCheckDone; }
    // The storage path of the first folder found whose table cannot be read ("/" for the
    // root); empty for a sound database and while the check has not found one.
    const QString& damagedFolder() const { return m_sDamagedFolder; }

    // ---- item ids ----
    // The table has been read (or has nothing to read: a new or closed database).
    bool isItemIdsRead() const { return m_bItemIdsRead; }
    // The lines of the table's text parsed so far (all of them once it is read).
    int itemIdLinesRead() const { return m_xItemIdsAt.nLines; }
    // The open's load of the link-entry tables leaves the item ids to their first need.
    void deferItemIds();
    // Reads the table from its file the first time it is needed, or the rest of it when
    // the idle steps have begun it.
    void readItemIdsIfNeeded();
    // A damaged file met while the table is read is recorded and logged as at the open,
    // without the observer the view has set since.
    bool isReadingQuietly() const { return m_bQuietFailedReads; }

    // ---- index paths ----
    // One step of reading the index ahead: the index opened read-only when its file is
    // there (a step of its own), then its stored paths read into its cache, at most nPaths
    // per step and a bounded size in all, then the heap the first search grows into
    // touched, a block per step, so that the first search does not wait for any of them.
    // Nothing is created or written, and nothing is logged when the index cannot be opened
    // (the search that needs it tells). True once done: at once without an index file, on a
    // closed database, while the index is being updated, or when the index was closed since
    // it was opened here.
    bool stepIndexPaths(int nPaths);
    bool isIndexReadAheadDone() const { return m_bIndexReadAheadDone; }
    int indexReadAheadId() const { return m_nIndexReadAheadId; }
    // The first use of the index: a handle these steps opened is kept only while its path
    // still names that file, unchanged; else it is closed, to be opened again.
    void takeIndexOpenedWhileIdle();

private:
    // The check has ended, with the folder found (empty: none).
    void endFolderCheck(const QString& sFolder);
    QString folderPathOf(const QByteArray& xFolder) const;
    // Lists every folder once; the path of the first whose table cannot be read.
    QString findUnreadableFolder() const;
    void loadItemIdsText();
    // One idle step of the table: its text read, or at most nLines of it parsed. True once
    // the table is read.
    bool stepItemIds(int nLines);
    // The stepped read is over: the text goes, the table stands as read.
    void endItemIdsRead();
    // No table in memory, nothing of a read under way.
    void forgetUnreadItemIds();

    _CDbItem& m_xDb;

    // The cached state below: each member says what it remembers and what drops it.
    // -- folder tables --
    // Every table the tree reaches has been read (or nothing is to be read). Cleared by
    // begin() on an open from a file; set when the check ends, and by reset().
    bool m_bFolderCheckDone = true;
    // The first folder whose table could not be read; cleared by begin() and reset().
    QString m_sDamagedFolder;
    // -- item ids --
    // The item-id table has been read into the database's table (a table never read is
    // never written). Cleared by deferItemIds() at the open, set by its read; a table the
    // close found unread stays so, empty.
    bool m_bItemIdsRead = true;
    // The table's text while the idle steps parse it a part at a time, and how far they
    // are; a need that comes meanwhile parses the rest first, so nothing sees a half table.
    // Dropped when the read ends, and by deferItemIds() and reset().
    bool m_bItemIdsTextLoaded = false;
    QString m_sItemIdsText;
    _CItemIdTable::_CReadPos m_xItemIdsAt;
    // The check has ended and the table is of an ordinary size: the idle steps read it, and
    // finish() reads it at once. Set when the check ends; cleared by reset().
    bool m_bItemIdsAhead = false;
    // Set only while the table's text is read (see isReadingQuietly).
    bool m_bQuietFailedReads = false;
    // -- index paths --
    // Nothing (more) to read ahead of the index. Cleared by begin(); set once done, by
    // reset().
    bool m_bIndexReadAheadDone = true;
    // These steps opened the index (a later close by anyone ends them). Cleared by begin().
    bool m_bIndexReadAheadOpened = false;
    // The last index path id read ahead (0: none yet). Cleared by begin().
    int m_nIndexReadAheadId = 0;
    // The heap touched after the paths; dropped when touched, and by reset().
    std::unique_ptr<_CHeapReuse> m_pHeapAhead;
    // The index file as these steps opened it, until its first use checks it
    // (takeIndexOpenedWhileIdle); dropped then and by reset().
    _CFileIdentity m_xIdleIndexIdentity;
};
