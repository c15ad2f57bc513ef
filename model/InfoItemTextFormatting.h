// Which text style each info item carries "__infoitemstyles.txt": item id to style id,
// one line "item TAB style" per item in ascending item order.
#pragma once

#include "model/LinkEntryTable.h"

#include <QMap>

class _CInfoItemTextFormatting : public _CLinkEntryTable
{
public:
    // Assigns nStyleId to the item, or removes its entry for -1; true when the map changed
    // (the table is then marked modified). False for item -1.
    bool setStyleId(qint64 nItemId, qint64 nStyleId);
    // The item's style id, or -1.
    qint64 styleIdOf(qint64 nItemId) const { return m_mStyleIds.value(nItemId, -1); }

    void unserialize(const QString& sText);
    [[nodiscard]] QString serialize() const;
    void readLinkEntryText(const QString& sText) override { unserialize(sText); }
    QString linkEntryText() const override { return serialize(); }
    // Kept as the style id; it goes back unless the item was given a style meanwhile.
    QStringList takeItemRefs(qint64 nItemId) override;
    bool restoreItemRef(qint64 nItemId, const QString& sKept) override;

    QMap<qint64, qint64> m_mStyleIds;
};
