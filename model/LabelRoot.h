// The root of a database's label tree with the table's modified flag; reader and writer of
// "__labelling.txt" and label-path lookup.
#pragma once

#include "model/LabelItem.h"
#include "model/LinkEntryTable.h"

class _CLabelRoot : public _CLabelItem, public _CLinkEntryTable
{
public:
    _CLabelRoot() = default;

    // The node named by a "/"-separated path; leading, trailing and doubled separators,
    // "\" and inner "." components are ignored; no component gives the root; names match
    // exactly (case-sensitive). Null when a component has no such child.
    _CLabelItem* itemOf(const QString& sPath);
    const _CLabelItem* itemOf(const QString& sPath) const;

    // Appends the labels of sText under the root; the structure comes from the child counts
    // alone (indentation is ignored). Bad names are repaired with one warning each.
    void unserialize(const QString& sText);
    // One line per label in pre-order, joined by CR LF; empty text without labels.
    [[nodiscard]] QString serialize() const;

    // Deletes every label.
    void clear();

    void readLinkEntryText(const QString& sText) override { unserialize(sText); }
    QString linkEntryText() const override { return serialize(); }
    // Takes the item out of every label's members.
    int removeItemRefs(qint64 nItemId) override;
};
