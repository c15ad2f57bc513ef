// A database's saved searches "__queries.txt": queries in the user's order (ids from 300)
// and the table's modified flag. The file is key=value text with LF line ends.
#pragma once

#include "core/QueryItem.h"
#include "model/LinkEntryTable.h"

#include <QList>

class _CQueryItems : public _CLinkEntryTable
{
public:
    // Stores a copy with the smallest free id from 300 up and the current time, at the end.
    // With bReplaceSameName the first search of that name (when its id is not -1) is removed
    // first. Returns the stored copy; id -1 means nothing was stored.
    _CQueryItem add(const _CQueryItem& xQuery, bool bReplaceSameName);
    // Removes the first search with the id; false when there is none.
    bool remove(qint64 nID);
    // The position of the first search with the id, or -1.
    int indexOf(qint64 nID) const;

    // Replaces the searches with those of sText; nDeepScanPolicy makes the defaults.
    void unserialize(const QString& sText, int nDeepScanPolicy = 0);
    // Query.Count and the records Query.Item[i] in ascending key order, joined by LF.
    [[nodiscard]] QString serialize() const;

    // Reads with the setting "Query.DeepScanPolicy" for the defaults.
    void readLinkEntryText(const QString& sText) override;
    QString linkEntryText() const override { return serialize(); }

    QList<_CQueryItem> m_vItems;
};
