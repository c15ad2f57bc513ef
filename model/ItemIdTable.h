// The two-way table between 64-bit ids and paths: the database's item ids
// ("__identifying.txt", storage paths of item folders) and its references to other
// database files ("__dbrefs.txt", local file paths).
#pragma once

#include "model/LinkEntryTable.h"

#include <QHash>
#include <QStringView>
#include <QMap>
#include <QString>
#include <QVector>

#include <vector>

class _CItemIdTable : public _CLinkEntryTable
{
public:
    enum _TKind {
        ItemIds, // paths are storage paths, held normalised (ending in "/")
        DbRefs,  // paths are database file paths, held and compared exactly as given
    };
    explicit _CItemIdTable(_TKind nKind = ItemIds) : m_nKind(nKind) {}

    _TKind kind() const { return m_nKind; }

    // Normalised storage path: backslashes become "/", whole "/./" segments and runs of "/"
    // collapse, and a non-empty result ends with "/". A name ending in "." keeps its dot.
    static QString normalizeQsfPath(const QString& sPath);

    // One id and its path. Item ids: the path is normalised (normalizeQsfPath gives it back
    // as it is: it ends in one "/" and holds no backslash), and bInRecycleBin tells whether
    // it lies in the recycle bin (isInRecycleBin), so that a walk over many entries need
    // not read their texts; false for db refs.
    struct _CEntry
    {
        qint64 nId;
        QString sPath;
        // Cache: docs/caches.md, item-id entry's text rank.
        // The path's place among the table's paths in the order of their texts (QString's
        // operator<) when the table last ranked them (see rankPaths), or kUnranked for a path
        // the entry took since: of two ranked entries the one of the lower rank has the
        // path that orders first.
        quint32 nRank;
        // Cache: docs/caches.md, item-id entry's bin flag.
        bool bInRecycleBin;
    };
    static constexpr quint32 kUnranked = 0xffffffffu;

    int count() const { return int(m_vEntries.size()); }
    bool isEmpty() const { return m_vEntries.empty(); }
    // The entries in ascending ids, one after the other in memory: a walk over the ids of a
    // large table in their order reads it front to back.
    const std::vector<_CEntry>& entries() const { return m_vEntries; }
    // A copy of the pairs as a map (comparisons of whole tables).
    QMap<qint64, QString> idToPath() const;
    // The place of nId in entries(), or -1. Looked for first from iNear on (a place, or -1
    // for none), a few entries and then steps growing twice as long: ids asked for in
    // ascending order mostly lie a few entries apart.
    int placeOf(qint64 nId, int iNear = -1) const;

    // Ranks above every entry's rank (0 for a table never ranked): ranks lie below it.
    quint32 rankSpan() const { return m_nRankSpan; }

    // The path of an id, or empty.
    QString pathOf(qint64 nId) const;
    bool hasId(qint64 nId) const { return placeOf(nId) >= 0; }
    // The id of the normalised path (item ids) or of the exact path (db refs); -1 for none.
    qint64 idOfQsfPath(const QString& sPath) const;
    // The id of the path exactly as given (no normalisation); -1 for none.
    qint64 idOf(const QString& sPath) const { return findId(sPath); }
    bool hasQsfPath(const QString& sPath) const { return idOfQsfPath(sPath) >= 0; }
    bool hasPath(const QString& sPath) const { return findId(sPath) >= 0; }

    // Records the pair both ways (item ids: the normalised path; TAB, CR and LF in the
    // path become blanks), replacing what the id or the path had. Ignores the flag; false
    // for an id below 0 or an empty path.
    bool setPair(qint64 nId, const QString& sPath);
    bool insert(qint64 nId, const QString& sPath) { return setPair(nId, sPath); }
    // True when the id was there; ignores the flag.
    bool remove(qint64 nId);
    void clear();

    // The smallest id not below the count that no entry uses.
    qint64 nextFreeId() const;
    // The id of the path, numbering it (and marking the table modified) when it has none;
    // -1 for an empty path.
    qint64 ensureIdOfQsfPath(const QString& sPath);

    // Moves the id of the old path to the new one; the id, or -1 when the old path had none.
    qint64 changePath(const QString& sOldPath, const QString& sNewPath);
    // Moves every id at or below the old folder under the new one, or drops them when the
    // new folder is empty; the number of ids changed (the table is marked modified then).
    int changeRoot(const QString& sOldFolder, const QString& sNewFolder);
    // The ids at or below the folder (item ids: a storage folder path), in ascending order.
    QVector<qint64> idsAtOrBelow(const QString& sFolder) const;

    // One line "id TAB path" per entry in ascending id order, joined by CR LF.
    QString serialize() const;
    QString serializeDbRefs() const { return serialize(); }
    // Readers of the two files; they add to the pairs. Item ids: lines end at any run of CR
    // and LF; bad lines warn "Invalid path-ref:", repeats "Duplicate entry detected;".
    void unserialize(const QString& sText);
    // The same reader a part at a time, for a table read while the program is idle: each
    // call reads at most nLines more lines (below 0: all) of sText, the same text at every
    // call, from where xAt says the last call stopped; true once the whole text is read and,
    // unless it is a deep tree's (over 4 Mi units), its paths ranked by a call of its own
    // after the last lines.
    // The pairs and the warnings then are what unserialize(sText) gives in one call.
    struct _CReadPos
    {
        int iPos = 0;                      // where the next line starts in the text
        int nLines = 0;                    // lines read so far (empty ones between line ends not counted)
        int iPrevPath = -1, nPrevPath = 0; // the last path kept as written (see unserialize)
    };
    bool unserializePart(const QString& sText, _CReadPos& xAt, int nLines);
    // Db refs: lines end at CR LF; "Invalid db-ref: " and "Duplicate entry detected; ".
    void unserializeDbRefs(const QString& sText);

    void readLinkEntryText(const QString& sText) override;
    QString linkEntryText() const override { return serialize(); }

private:
    // Whether an entry's path lies at or below one folder.
    class _CInside
    {
    public:
        explicit _CInside(const QString& sFolder);
        bool operator()(const _CEntry& x) const;

    private:
        QString m_sFolder;
        QString m_sInner;
    };
    // Ranks every entry by its path's place in the order of the texts, so that entries of
    // many search hits are ordered by number; a reader that read a whole table ranks it,
    // unless its text is a deep tree's (over 4 Mi units).
    void rankPaths();
    // Makes the paths' texts anew in the order vOrder gives their entries (the rank order).
    void layOutPaths(const std::vector<int>& vOrder);
    QString keyOf(const QString& sPath) const;
    // Every change of the pairs drops the answer kept by idOfQsfPath.
    void forgetLastAsked() const { m_sLastAsked.clear(); }
    // The first place whose id is not below nId (entries().size() for none).
    size_t lowerPlaceOf(qint64 nId) const;
    // The entry of the id and the path as held (a key).
    _CEntry makeEntry(qint64 nId, const QString& sKey) const;
    // Puts the pair at its place in ascending ids (the id and the path are no entry's).
    void insertEntry(qint64 nId, const QString& sKey);

    // The look-up by path (see m_vSlotIds): the id whose entry holds exactly sKey, or -1.
    qint64 findId(QStringView sKey) const;
    // The entry's path of an id, or null (found at its own place when the ids are dense).
    const QString* heldPathOf(qint64 nId) const;
    // Records that the entry of nId holds a path of hash h (no entry holds that path yet).
    void addId(qint64 nId, uint h);
    // Forgets the id of the entry holding sPath (before that entry goes or takes another).
    void dropId(qint64 nId, const QString& sPath);
    // Room for nIds ids in the look-up (the ones there laid out again).
    void reserveIds(size_t nIds);
    static uint hashOf(QStringView sPath) { return qHash(sPath); }

    _TKind m_nKind;
    // Sorted by id, each id and each path once; every entry's id is in the look-up by path.
    std::vector<_CEntry> m_vEntries;
    quint32 m_nRankSpan = 0; // see rankSpan
    // The look-up by path, open addressing over the hash of each entry's path: a slot holds
    // an id (kNoSlotId for none, kGoneSlotId for one that went) and the hash of its path, and
    // the text stays the entry's alone, so that each path is held once.
    static constexpr qint64 kNoSlotId = -1, kGoneSlotId = -2;
    std::vector<qint64> m_vSlotIds;
    std::vector<uint> m_vSlotHashes;
    size_t m_nSlotsTaken = 0; // ids and gone ones
    // Cache: docs/caches.md, item-id table's last answer.
    // The path idOfQsfPath was asked for last, exactly as given (empty: none), and its answer.
    mutable QString m_sLastAsked;
    mutable qint64 m_nLastAnswer = -1;
    // The last path found to be a key exactly as given (clean and normalised).
    mutable QString m_sLastKey;
};
