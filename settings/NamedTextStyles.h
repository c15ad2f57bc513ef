// The ordered list of named text styles the settings object keeps under "TextStyle".
#pragma once

#include "settings/NamedTextStyle.h"

#include <QVector>

class _CNamedTextStyles
{
public:
    // Position of the first entry with the id, or -1.
    int indexOf(qint64 nID) const;
    // Position of the first entry with the name (exact), or -1.
    int indexOf(const QString& sName) const;
    // Id of the first entry with the name, or -1.
    qint64 idOfName(const QString& sName) const;
    bool exists(const QString& sName) const { return indexOf(sName) >= 0; }
    // Appends the style and returns its id. With bReplace, a user style (id 300 and up)
    // replaces the entry of its name and a predefined one the entry of its id; id -1
    // takes over the id of the user style of its name, if there is one, and otherwise
    // gets the smallest free id from 300.
    qint64 add(const _CNamedTextStyle& xStyle, bool bReplace);
    // Swap with the neighbour; false for a missing entry or one already at that end.
    bool moveUp(qint64 nID);
    bool moveDown(qint64 nID);
    // Removes every entry with the id; how many.
    int remove(qint64 nID);
    // False when no entry has the id or its name is already sName.
    bool rename(qint64 nID, const QString& sName);
    // Copies out of / into the first entry with the id; false when there is none.
    bool getStyleSheetItem(qint64 nID, _CNamedTextStyle& xStyle) const;
    bool setStyleSheetItem(qint64 nID, const _CNamedTextStyle& xStyle);
    // The translated name of a predefined id (0-8, 30-38); empty for any other.
    static QString nameOfDefStyleItem(const _CNamedTextStyle& xStyle);

    QVector<_CNamedTextStyle> m_vStyles; // menu order
};

// "%1.Count", then each entry under "%1.Item[%2]".
void iniPut(_CKeyValEntries& xEntries, const QString& sPrefix, const _CNamedTextStyles& xStyles);
// Replaces the list; a missing count gives an empty list.
void iniGet(const _CKeyValEntries& xEntries, const QString& sPrefix, _CNamedTextStyles& xStyles);
