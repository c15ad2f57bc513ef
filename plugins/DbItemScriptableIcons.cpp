// The script database object: item icons, the text style of an item and shortcut
// attachments.
#include "plugins/DbItemScriptable.h"

#include "core/NamedVar.h"
#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "settings/AppSettings.h"
#include "settings/TextStyle.h"

#include <QDebug>
#include <QJSEngine>

#include <algorithm>

// Lets scripts read and set an item's icon, read the look of its text and handle shortcut
// attachments. The icon is kept in slot 0 of the folder's application data, which getter and
// setter share, and -1 stands for no icon in both directions. The text style is put together from
// the item's own settings and the outline's options, then handed over as a script object. With no
// database bound, the answers are -1, false, undefined or an empty string.
int _CDbItemScriptable::getInfoItemIcon(const QString& sQsfPath) const
{
    const _CDbItem* p = _boundDb();
    _CDbEntry h = p ? p->getFolder(sQsfPath) : nullptr;
    // The slot's value is cut to its low 32 bits and read as signed, so both -1 and 4294967295
    // come out as -1, the same answer as for a missing folder. A set h implies a set p, since h
    // was obtained through p.
    return h ? int(quint32(p->getAppDataAt(h, 0, -1))) : -1;
}

bool _CDbItemScriptable::setInfoItemIcon(const QString& sQsfPath, int iIcon)
{
    _CDbItem* p = _boundDb();
    _CDbEntry h = p ? p->getFolder(sQsfPath) : nullptr;
    if (!h)
        return false;
    // An icon of -1 is not written to slot 0; it calls clearAppData, which takes the folder alone
    // and no slot number.
    return iIcon == -1 ? p->clearAppData(h) : p->setAppDataAt(h, 0, iIcon);
}

QJSValue _CDbItemScriptable::getInfoItemTextStyle(const QString& sQsfPath) const
{
    const _CDbItem* p = _boundDb();
    QJSEngine* pEngine = qjsEngine(this);
    // The result object has to be created by the engine that runs the script, and qjsEngine()
    // gives null for an object that no engine has wrapped.
    if (!p || !pEngine)
        return QJSValue();
    // The outline's look stands in for every part the item's style leaves unset; the
    // background is white rather than the outline's.
    const _CTreeViewDispAttr& xOutline = g_xOpt.m_xNavOutline;
    _CTextStyle xStyle;
    if (!_CDbTableOps::styleOfInfoItem(*p, sQsfPath, xStyle))
        return QJSValue();
    if (!xStyle.m_bFamilySet)
        xStyle.m_sFontFamily = xOutline.m_sFontFamily;
    if (!xStyle.m_bSizeSet)
        xStyle.m_dFontSize = xOutline.m_dFontSize;
    // The four flags share one mark and are taken together: with an italic outline and an item
    // whose style sets only bold, the result is bold and not italic.
    if (!xStyle.m_bStyleSet) {
        xStyle.m_bBold = xOutline.m_bBold;
        xStyle.m_bItalic = xOutline.m_bItalic;
        xStyle.m_bUnderline = xOutline.m_bUnderline;
        xStyle.m_bStrikeout = xOutline.m_bStrikeout;
    }
    if (!xStyle.m_bForegroundSet)
        xStyle.m_clrForeground = xOutline.m_clrForeground;
    if (!xStyle.m_bBackgroundSet)
        xStyle.m_clrBackground = QColor(Qt::white);
    QJSValue x = pEngine->newObject();
    x.setProperty(QStringLiteral("sFontFamily"), xStyle.m_sFontFamily);
    x.setProperty(QStringLiteral("nFontSize"), xStyle.m_dFontSize);
    x.setProperty(QStringLiteral("bBold"), xStyle.m_bBold);
    x.setProperty(QStringLiteral("bItalic"), xStyle.m_bItalic);
    x.setProperty(QStringLiteral("bUnderline"), xStyle.m_bUnderline);
    x.setProperty(QStringLiteral("bStrikeOut"), xStyle.m_bStrikeout);
    // rgb() includes an opaque alpha byte, so white is 0xFFFFFFFF or 4294967295. That does not fit
    // an int, and as a double it reaches the script as a positive number.
    x.setProperty(QStringLiteral("nForeColor"), double(xStyle.m_clrForeground.rgb()));
    x.setProperty(QStringLiteral("nBackColor"), double(xStyle.m_clrBackground.rgb()));
    return x;
}

bool _CDbItemScriptable::isShortcut(const QString& sQsfFn) const
{
    const _CDbItem* p = _boundDb();
    return p && p->isShortcut(sQsfFn);
}

bool _CDbItemScriptable::setShortcut(const QString& sQsfFn)
{
    _CDbItem* p = _boundDb();
    return p && p->setShortcut(sQsfFn);
}

QString _CDbItemScriptable::getShortcutLink(const QString& sQsfFn, bool bPercentDecoding) const
{
    const _CDbItem* p = _boundDb();
    return p ? p->getShortcutLink(sQsfFn, bPercentDecoding) : QString();
}

QString _CDbItemScriptable::getShortcutFile(const QString& sQsfFn, bool bResolve) const
{
    const _CDbItem* p = _boundDb();
    _CDbItem::_CShortcutInfo x;
    if (!p || !p->retrieveShortcutInfo(sQsfFn, x))
        return QString();
    // bResolve chooses between two paths that the one retrieval has already filled in: m_sEvalPath
    // when true, m_sLocalFile as it stands when false.
    return bResolve ? x.m_sEvalPath : x.m_sLocalFile;
}

bool _CDbItemScriptable::createShortcut(const QString& sQsfFn, const QString& sUri)
{
    _CDbItem* p = _boundDb();
    if (!p)
        return false;
    // A line break would end the link's line and start another key of the file.
    if (std::any_of(sUri.begin(), sUri.end(),
                    [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; })) {
        // The address is refused whole rather than stripped, so the script never gets a shortcut
        // to something other than it asked for. A tab (0x09) is refused as well, while a space
        // (0x20) passes.
        qWarning() << "Failed to create shortcut:" << sQsfFn << _CNamedVar<QString>("sUri", sUri);
        return false;
    }
    // The database answers with a number, and just a value above zero counts as success here.
    return p->createShortcut(sQsfFn, sUri) > 0;
}
