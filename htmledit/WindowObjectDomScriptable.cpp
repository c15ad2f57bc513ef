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

void _CWindowObjectDomScriptable::setProperty(const QString& k, const QVariant& v)
{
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
