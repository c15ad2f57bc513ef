// The bookmark interface of the database object; the table operations live in _CDbTableOps.
#include "model/DbItem.h"

#include "model/DbTableOps.h"

// Passes the object itself as the first argument and hands the qint64 back unchanged, with no
// check of the strings here, so empty ones reach the table operation as they are.
qint64 _CDbItem::addBookmark(const QString& sName, const QString& sItemPath, const QString& sFileName,
                             const QString& sAnchor)
{
    return _CDbTableOps::addBookmark(*this, sName, sItemPath, sFileName, sAnchor);
}

bool _CDbItem::renameBookmark(qint64 nID, const QString& sName)
{
    return _CDbTableOps::renameBookmark(*this, nID, sName);
}

bool _CDbItem::removeBookmark(qint64 nID)
{
    return _CDbTableOps::removeBookmark(*this, nID);
}

// Takes the bookmark's ID, not its position, and passes the bool through, so a caller must test it
// to notice a refused move.
bool _CDbItem::moveBookmarkUp(qint64 nID)
{
    return _CDbTableOps::moveBookmarkUp(*this, nID);
}

bool _CDbItem::moveBookmarkDown(qint64 nID)
{
    return _CDbTableOps::moveBookmarkDown(*this, nID);
}

// In a const method *this is const, so the table operation must accept a const _CDbItem; the same
// holds for the methods below.
int _CDbItem::countOfBookmarks() const
{
    return _CDbTableOps::countOfBookmarks(*this);
}

int _CDbItem::indexOfBookmark(qint64 nID) const
{
    return _CDbTableOps::indexOfBookmark(*this, nID);
}

bool _CDbItem::bookmarkExists(const QString& sName) const
{
    return _CDbTableOps::bookmarkExists(*this, sName);
}

bool _CDbItem::selectBookmark(qint64 nID, _CBookmarkItem& xItem) const
{
    return _CDbTableOps::selectBookmark(*this, nID, xItem);
}

// Neither list is checked or cleared here: an empty vIDs is still forwarded, and vItems arrives
// with whatever the caller left in it.
int _CDbItem::selectBookmarks(const QList<qint64>& vIDs, QList<_CBookmarkItem>& vItems) const
{
    return _CDbTableOps::selectBookmarks(*this, vIDs, vItems);
}

int _CDbItem::bookmarks(QList<_CBookmarkItem>& vItems) const
{
    return _CDbTableOps::bookmarks(*this, vItems);
}
