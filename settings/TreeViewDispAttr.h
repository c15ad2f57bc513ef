// Display attributes of a list or tree pane: the plain attributes plus alternating rows.
#pragma once

#include "settings/WidgetDispAttr.h"

class _CTreeViewDispAttr : public _CWidgetDispAttr
{
public:
    _CTreeViewDispAttr() = default;
    _CTreeViewDispAttr(const _CTreeViewDispAttr&) = default;
    _CTreeViewDispAttr& operator=(const _CTreeViewDispAttr&) = default;

    bool m_bAlternatingColors = false;
};

// Pane form: the plain keys, then sPrefix + ".AlternatingColors" as "1" or "0".
void iniPut(_CKeyValEntries& xEntries, const QString& sPrefix, const _CTreeViewDispAttr& xAttr);
// A missing ".AlternatingColors" keeps the default's flag.
void iniGet(const _CKeyValEntries& xEntries, const QString& sPrefix, _CTreeViewDispAttr& xAttr,
            const _CTreeViewDispAttr& xDef);
