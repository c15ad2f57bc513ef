// A database's own relative-path variables, the link-entry table "__relativepaths.txt".
#pragma once

#include "model/LinkEntryTable.h"
#include "model/RelaPathVar.h"

#include <vector>

// Variables in insertion order with unique keys; every lookup normalises its key first
// (_CRelaPathVar::validateKey). The file: one serialized variable per line, lines joined
// by CR LF with no line end after the last.
class _CRelaPathVars : public _CLinkEntryTable
{
public:
    QString _serialize(const QString& sSep) const;
    // Adds the valid variables of the text's non-blank lines, warning "Invalid
    // relative-path variable:" or "Duplicate variable detected;" for the ones skipped (the
    // first of a key wins). Neither clears the list nor touches the modified flag.
    void _unserialize(const QString& sText, const QString& sSep);

    bool exists(const QString& sKey) const;
    // Replaces (moving it to the end), adds, or with an empty value removes the variable;
    // true when something changed. False for a key that normalises to nothing.
    bool setVar(const QString& sKey, const QString& sVal, const QString& sRemark);
    // The number removed (0 or 1).
    int remove(const QString& sKey);
    // The trimmed value, or empty.
    QString valOf(const QString& sKey) const;
    bool itemOf(const QString& sKey, _CRelaPathVar& xItem) const;

    const std::vector<_CRelaPathVar>& items() const { return m_vItems; }

    void readLinkEntryText(const QString& sText) override;
    QString linkEntryText() const override { return _serialize(QStringLiteral("\r\n")); }

private:
    std::vector<_CRelaPathVar> m_vItems;
};
