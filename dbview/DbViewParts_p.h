// Small helpers the view's files share.
#pragma once

#include "model/DbItem.h"

#include <QString>
#include <QWidget>

namespace dbview_parts {

inline bool hasFocusIn(const QWidget* p)
{
    return p && p->hasFocus();
}

// An item's title, "...." for an untitled one.
inline QString titleOf(const _CDbItem& xDb, const QString& sPath)
{
    return xDb.getHint(sPath, QStringLiteral("...."));
}

// Whether a document of that extension is stored as the HTML the editors hold.
inline bool isHtmlBodied(const QString& sExt)
{
    return sExt == QLatin1String("html") || sExt == QLatin1String("htm") || sExt == QLatin1String("qrich");
}

} // namespace dbview_parts
