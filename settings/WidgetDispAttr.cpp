// Display attributes: style-sheet text and both key=value forms.
#include "settings/WidgetDispAttr.h"

#include "core/IniValues.h"
#include "core/KeyValEntries.h"
#include "settings/TreeViewDispAttr.h"

namespace {

// Exactly one "/" in front of the path (several collapse to one, none gains one).
QString withOneLeadingSlash(const QString& sPath)
{
    // Counts leading slashes of both kinds.
    int n = 0;
    while (n < sPath.size() && (sPath.at(n) == QLatin1Char('/') || sPath.at(n) == QLatin1Char('\\')))
        ++n;
    if (n == 0)
        return QLatin1Char('/') + sPath;
    // Keeps the last of the leading slashes: "//a/b" has n = 2 and gives "/a/b". That one may
    // still be a backslash, which toQssString() converts afterwards.
    return sPath.mid(n - 1);
}

} // namespace

_CWidgetDispAttr::_CWidgetDispAttr()
{
    m_clrForeground = QColor();
    m_clrBackground = QColor();
}

QString _CWidgetDispAttr::toQssString() const
{
    QString s = _CTextCharFormat::toQssString();
    if (m_sBackgroundImgFn.isEmpty())
        return s;
    QString p = withOneLeadingSlash(m_sBackgroundImgFn);
    // The separator is needed only behind declarations of the character format; with none, the
    // text starts with the image.
    if (!s.isEmpty())
        s += QStringLiteral("; ");
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    s += QStringLiteral("background-image:url(file://%1);").arg(p);
    s += QStringLiteral("background-repeat:repeat-xy;");
    s += QStringLiteral("background-attachment: fixed;");
    return s;
}

void iniPut(_CKeyValEntries& xEntries, const QString& sPrefix, const _CWidgetDispAttr& xAttr)
{
    // The cast selects the overload for the character format; without it this function would call
    // itself without end.
    iniPut(xEntries, sPrefix, static_cast<const _CTextCharFormat&>(xAttr));
    iniPut(xEntries, sPrefix + QStringLiteral(".Background.ImgFn"), xAttr.m_sBackgroundImgFn);
}

void iniGet(const _CKeyValEntries& xEntries, const QString& sPrefix, _CWidgetDispAttr& xAttr,
            const _CWidgetDispAttr& xDef)
{
    const _CWidgetDispAttr xDefCopy(xDef); // xDef may be xAttr itself ("current" default)
    iniGet(xEntries, sPrefix, static_cast<_CTextCharFormat&>(xAttr),
           static_cast<const _CTextCharFormat&>(xDefCopy));
    // Reads its default from the copy, so it stays right even if the call above has changed xDef
    // through xAttr.
    iniGet(xEntries, sPrefix + QStringLiteral(".Background.ImgFn"), xAttr.m_sBackgroundImgFn,
           xDefCopy.m_sBackgroundImgFn);
}

void iniPut(_CKeyValEntries& xEntries, const QString& sPrefix, const _CTreeViewDispAttr& xAttr)
{
    // Each level writes its own keys after those of its base: for "Nav.Outline" this adds
    // "Nav.Outline.AlternatingColors".
    iniPut(xEntries, sPrefix, static_cast<const _CWidgetDispAttr&>(xAttr));
    iniPut(xEntries, sPrefix + QStringLiteral(".AlternatingColors"),
           xAttr.m_bAlternatingColors ? QStringLiteral("1") : QStringLiteral("0"));
}

void iniGet(const _CKeyValEntries& xEntries, const QString& sPrefix, _CTreeViewDispAttr& xAttr,
            const _CTreeViewDispAttr& xDef)
{
    // Copied for the same reason as in the overload above: xDef and xAttr may be one object.
    const _CTreeViewDispAttr xDefCopy(xDef);
    iniGet(xEntries, sPrefix, static_cast<_CWidgetDispAttr&>(xAttr),
           static_cast<const _CWidgetDispAttr&>(xDefCopy));
    iniGet(xEntries, sPrefix + QStringLiteral(".AlternatingColors"), xAttr.m_bAlternatingColors,
           xDefCopy.m_bAlternatingColors);
}
