// Small helpers the view's files share.
#pragma once

#include "core/LocalFile.h"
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

// Whether the HTML editor shows the document as it is stored, so that what it holds may go
// back into it. The page is served as the entry's own name says ("a.md" is rendered as
// Markdown, "a.txt" shown as text, whatever a shortcut of that name leads to), and a shortcut's
// target is stored as its own name says: both must be HTML.
inline bool htmlEditShowsItself(const QString& sDocFile, const _CDbItem::_CShortcutInfo& xInfo)
{
    return isHtmlBodied(_CLocalFile::extOf(sDocFile).toLower()) && isHtmlBodied(xInfo.m_sExt.toLower());
}

} // namespace dbview_parts
