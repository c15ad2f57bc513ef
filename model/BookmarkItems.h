// A database's bookmark table "__bookmarking.txt": bookmarks in the user's order and the
// table's modified flag.
#pragma once

#include "model/BookmarkItem.h"
#include "model/LinkEntryTable.h"

#include <QList>
#include <QSet>
#include <QVector>

class _CBookmarkItems : public _CLinkEntryTable
{
public:
    // Stores a copy under the smallest free id from 300 up that is not reserved, at the
    // end; with bReplaceSameName the bookmarks sharing the id of the first one of that name
    // go first. Returns the stored copy (id -1 when nothing was stored). Names, file names
    // and anchors have TAB, CR and LF replaced by a blank.
    _CBookmarkItem add(const _CBookmarkItem& xItem, bool bReplaceSameName,
                       const QSet<qint64>& vReserved = QSet<qint64>());
    // Removes every bookmark with the id; true (and the flag set) when one went.
    bool remove(qint64 nID);
    // Renames the first bookmark with the id; false when there is none or the name is the same.
    bool rename(qint64 nID, const QString& sName);
    // Exchanges the first bookmark with the id and its neighbour; false at the edge.
    bool moveUp(qint64 nID);
    bool moveDown(qint64 nID);

    // The position of the first bookmark with the id, or -1.
    int indexOf(qint64 nID) const;
    // Whether the first bookmark named exactly sName has an id other than -1.
    bool exists(const QString& sName) const;
    // Copies the first bookmark with the id into xItem; false (xItem untouched) when none.
    bool select(qint64 nID, _CBookmarkItem& xItem) const;
    // Appends copies of the bookmarks with the given ids, in the given order.
    int select(const QList<qint64>& vIDs, QList<_CBookmarkItem>& vItems) const;
    // Appends copies of all bookmarks whose id is not -1.
    int list(QList<_CBookmarkItem>& vItems) const;
    int count() const { return m_vItems.size(); }

    // Replaces the bookmarks with the non-empty trimmed lines of sText (split at CR LF).
    void unserialize(const QString& sText);
    // Bookmark lines joined by CR LF.
    [[nodiscard]] QString serialize() const;

    void readLinkEntryText(const QString& sText) override { unserialize(sText); }
    QString linkEntryText() const override { return serialize(); }
    // Removes every bookmark of the item (through remove by id, so bookmarks sharing an id
    // go together), or only those opening sFileName ("*": any file); kept as "<place in
    // the list> TAB <bookmark line>". A kept bookmark goes back at its place (or last)
    // under its id, or under a new id when a bookmark has taken that one.
    QStringList takeItemRefs(qint64 nItemId) override;
    QStringList takeFileRefs(qint64 nItemId, const QString& sFileName) override;
    bool restoreItemRef(qint64 nItemId, const QString& sKept) override;
    QString renameKeptFile(const QString& sKept, const QString& sFileName) const override;
    // The bookmark id of a kept line, or -1.
    static qint64 idOfKept(const QString& sKept);

    QVector<_CBookmarkItem> m_vItems;

private:
    // The smallest id from 300 up that no bookmark has and that is not reserved; linear in
    // the table's and the reserved ids' number.
    qint64 freeId(const QSet<qint64>& vReserved = QSet<qint64>()) const;
};
