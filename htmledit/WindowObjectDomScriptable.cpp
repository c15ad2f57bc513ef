#include "htmledit/WindowObjectDomScriptable.h"

#include "htmledit/AppWebResource.h"
#include "htmledit/QHtmlEditQwk.h"
#include "widgets/QMainWndBase.h"

#include <QApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QUrl>
#include <QWebFrame>

_CWindowObjectDomScriptable::_CWindowObjectDomScriptable(QHtmlEditQwk* pHtmlEdit)
    : QObject(pHtmlEdit), m_pHtmlEdit(pHtmlEdit)
{
}

QString _CWindowObjectDomScriptable::logText(const QString& s)
{
    QString t = s;
    t.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    t.replace(QLatin1Char('\r'), QLatin1String("\\n"));
    t.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return t;
}

QString _CWindowObjectDomScriptable::arg(const QString& k) const
{
    return m_mArgs.value(k.toUpper());
}

void _CWindowObjectDomScriptable::logd(const QString& s)
{
    qDebug().noquote() << logText(s);
}

void _CWindowObjectDomScriptable::logw(const QString& s)
{
    qWarning().noquote() << logText(s);
}

void _CWindowObjectDomScriptable::logc(const QString& s)
{
    qCritical().noquote() << logText(s);
}

void _CWindowObjectDomScriptable::logi(const QString& s)
{
    qInfo().noquote() << logText(s);
}

void _CWindowObjectDomScriptable::showTemporaryStatus(const QString& sHint, int tMsec)
{
    if (QMainWndBase::s_pMainWnd)
        QMainWndBase::s_pMainWnd->showTemporaryStatus(sHint, tMsec);
}

void _CWindowObjectDomScriptable::setFocus()
{
    m_pHtmlEdit->setFocus();
}

void _CWindowObjectDomScriptable::notifyDomDirty(bool b)
{
    // A page being viewed has no edits to report: whatever its scripts say, what the view
    // shows is never stored (it may be a rendering of another document).
    if (m_pHtmlEdit->isReadonly())
        return;
    if (m_pHtmlEdit->isDirty() || b)
        m_pHtmlEdit->m_bContentsChanged = true;
    m_pHtmlEdit->setDirty(b);
}

void _CWindowObjectDomScriptable::notifyDomEmpty(bool b)
{
    m_pHtmlEdit->_setProperty(QStringLiteral("bDomEmpty"), b);
}

void _CWindowObjectDomScriptable::notifyCanRedo(bool b)
{
    m_pHtmlEdit->_setProperty(QStringLiteral("bCanRedo"), b);
}

void _CWindowObjectDomScriptable::notifyCanUndo(bool b)
{
    m_pHtmlEdit->_setProperty(QStringLiteral("bCanUndo"), b);
}

void _CWindowObjectDomScriptable::notifyCaretMoved()
{
    m_pHtmlEdit->onCaretMoved();
}

void _CWindowObjectDomScriptable::notifyKeyDown(int nKey, bool bCtrl, bool bShift, bool bAlt, bool bMeta)
{
    if (!QMainWndBase::s_pMainWnd)
        return;
    // Only the key the page scripts hand on, Escape alone (it leaves the editor); a page
    // never triggers one of the main window's shortcuts.
    if (nKey != 27 || bCtrl || bShift || bAlt || bMeta) {
        qDebug().noquote() << "notifyKeyDown: key not forwarded:" << nKey;
        return;
    }
    QKeyEvent xEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), false, 1);
    QApplication::sendEvent(QMainWndBase::s_pMainWnd, &xEvent);
}

void _CWindowObjectDomScriptable::notifyThreadInput(int x, int y, int w, int h)
{
    // The page reports its own pixels; the widget's are those times the zoom factor.
    const QPoint pt(x + w, y + h / 2);
    const double dZoom = m_pHtmlEdit->page()->mainFrame()->zoomFactor();
    m_pHtmlEdit->onAboutToThread(
        dZoom > 0 && dZoom != 1.0 ? QPoint(qRound(pt.x() * dZoom), qRound(pt.y() * dZoom)) : pt);
}

bool _CWindowObjectDomScriptable::isPageProperty(const QString& k)
{
    // What the page scripts report: the caret's format and link, the document's margins,
    // and what lies under the pointer while the context menu is built. Nothing the program
    // keeps of its own (loaded, dirty, empty, read-only, the link in context) and nothing a
    // command runs by itself.
    static const QStringList s_vKeys{QStringLiteral("fontname"),
                                     QStringLiteral("fontsize"),
                                     QStringLiteral("forecolor"),
                                     QStringLiteral("backcolor"),
                                     QStringLiteral("bold"),
                                     QStringLiteral("italic"),
                                     QStringLiteral("underline"),
                                     QStringLiteral("strikethrough"),
                                     QStringLiteral("paragraph"),
                                     QStringLiteral("sLinkInSelection"),
                                     QStringLiteral("doc/top"),
                                     QStringLiteral("doc/right"),
                                     QStringLiteral("doc/bottom"),
                                     QStringLiteral("doc/left"),
                                     QStringLiteral("bImageInContext"),
                                     QStringLiteral("sDataUrlOfImgInContext"),
                                     QStringLiteral("sSrcAttrOfImgInContext"),
                                     QStringLiteral("bTableInContext"),
                                     QStringLiteral("sThreadInContext")};
    return s_vKeys.contains(k, Qt::CaseInsensitive);
}

void _CWindowObjectDomScriptable::setProperty(const QString& k, const QVariant& v)
{
    if (!isPageProperty(k)) {
        qDebug().noquote() << "Page property refused:" << logText(k);
        return;
    }
    m_pHtmlEdit->_setProperty(k, v);
}

void _CWindowObjectDomScriptable::insertTabChar()
{
    m_pHtmlEdit->insertTabChar();
}

void _CWindowObjectDomScriptable::resizeImage()
{
    m_pHtmlEdit->resizeImage();
}

bool _CWindowObjectDomScriptable::isDomReadonly() const
{
    return m_pHtmlEdit->isReadonly();
}

bool _CWindowObjectDomScriptable::isAppResLink(const QString& sHref) const
{
    return !sHref.isEmpty() && QHtmlEditQwk::isProgramPageUrl(QUrl(sHref));
}

bool _CWindowObjectDomScriptable::isQsfEntryLink(const QString& sHref) const
{
    const QRegularExpression re(QStringLiteral("^(%1|%2)://[0-9a-f]+.dbptr(?=/)(.+)$")
                                    .arg(CAppWebResource::s_sKvxScheme, CAppWebResource::s_sFileScheme),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(sHref).hasMatch();
}
