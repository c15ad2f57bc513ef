// A text style with an id (0..299 predefined, 300 up the user's) and a name.
#pragma once

#include "settings/TextStyle.h"

#include <QString>
#include <QtGlobal>

class _CNamedTextStyle : public _CTextStyle
{
public:
    _CNamedTextStyle() = default;

    // "Menu.StyleSheet.Item" and the id: the style's menu command and shortcut key.
    QString makeLocaleID() const;
    // The name, or for a predefined id the translated name of that id.
    QString shownName() const;

    qint64 m_nID = -1;
    QString m_sName; // empty for predefined styles
};

// ".ID", ".Name" (also when empty), then the style keys under the same prefix.
void iniPut(_CKeyValEntries& xEntries, const QString& sPrefix, const _CNamedTextStyle& xStyle);
void iniGet(const _CKeyValEntries& xEntries, const QString& sPrefix, _CNamedTextStyle& xStyle,
            const _CNamedTextStyle& xDef);
