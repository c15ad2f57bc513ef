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

    // ---- editing the tree by label path (each change sets the modified flag) ----
    // The new (or already present) label's name under the parent ("" or "/": the top
    // level); an empty name becomes "label_<n>". Empty text for a missing parent, a parent
    // at kMaxDepth or a name validateLabelName would change.
    QString createLabel(const QString& sParent, const QString& sName, int nPos);
    // 1 renamed, 2 the same name, -997 invalid name, -998 no such label, -999 taken.
    int renameLabel(const QString& sPath, const QString& sNewName);
    // Moves the label (with its sub-labels, members and icon) under sDstParent ("/": the
    // top level) at nPos, or reorders it among its siblings; its name afterwards ("_<n>"
    // added when the destination has one of that name), empty text on failure (also when
    // the move would put a sub-label below kMaxDepth).
    QString moveLabel(const QString& sPath, const QString& sDstParent, int nPos);
    // Deletes the first label of that path with its whole subtree.
    bool deleteLabel(const QString& sPath);
    // The label's index among its siblings, or -1.
    int posOfLabel(const QString& sPath) const;

    void readLinkEntryText(const QString& sText) override { unserialize(sText); }
    QString linkEntryText() const override { return serialize(); }
    // Takes the item out of every label's members; kept as "<place among the members> TAB
    // <label path>", one line per place it held. A kept line goes back into the label of
    // that path (at its place, or last), not into a label deleted meanwhile.
    QStringList takeItemRefs(qint64 nItemId) override;
    bool restoreItemRef(qint64 nItemId, const QString& sKept) override;
    // Whether the kept line names the label sOld or one below it; if so, and sNew is not
    // empty, the line is made to name the same label as it is after sOld became sNew.
    static bool followKeptRef(QString& sKept, const QString& sOld, const QString& sNew);
};
