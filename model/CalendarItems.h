// A database's calendar table "__calendar.txt": entries in ascending item-id order, at most
// one per item when one-entry-per-item is set, and the table's modified flag.
#pragma once

#include "widgets/CalendarItem.h"
#include "model/LinkEntryTable.h"

#include <QVector>

class _CCalendarItems : public _CLinkEntryTable
{
public:
    // Overwrites the entry of the same item (returning false) when one entry per item is
    // set; otherwise inserts before the item's existing entries and returns true. Callers
    // set the modified flag.
    bool insert(const _CCalendarItem& xItem);
    // Erases every entry of the item; returns the number erased.
    int remove(qint64 nItemId);

    // Replaces the entries with the lines of sText (split at CR LF only); flags untouched.
    void unserialize(const QString& sText);
    // Entry lines in list order joined by CR LF.
    [[nodiscard]] QString serialize() const;

    void readLinkEntryText(const QString& sText) override { unserialize(sText); }
    QString linkEntryText() const override { return serialize(); }
    // Erases the item's entries (marking the table modified when any went); kept as their
    // table lines, dates, repeat, reminder and the day last reminded included.
    QStringList takeItemRefs(qint64 nItemId) override;
    bool restoreItemRef(qint64 nItemId, const QString& sKept) override;

    QVector<_CCalendarItem> m_vItems;
    bool m_bOneEntryPerItem = false;
};
