// The HTML editor's frame: construction, the global web settings, the page property map,
// the script channel, read-only, dirty and empty states, text extraction and the
// reactions to the page's own signals.
#include "htmledit/QHtmlEditQwk.h"

#include "core/StrUtils.h"
#include "htmledit/AppWebResource.h"
#include "htmledit/QNetAccManEx.h"
#include "htmledit/WindowObjectDomScriptable.h"
#include "model/DbItem.h"
#include "settings/AppSettings.h"
#include "widgets/QMsgBox.h"
#include "widgets/UiChoices.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <QUndoStack>
#include <QtMath>
#include <QWebFrame>
#include <QWebHistory>
#include <QWebSettings>

#include <exception>

namespace {
// The editor's page: JavaScript dialogs go through the program's boxes, and the main frame
// only navigates where the program sent it.
class _CHtmlEditPage : public QWebPage
{
public:
    explicit _CHtmlEditPage(QObject* pParent) : QWebPage(pParent) {}

    QUrl m_xAllowed; // the program's navigation target

    // A URL as the engine requests it: without its fragment, and with the "/" the engine
    // gives a URL with a host but no path ("file://appres?id=..." is asked for as
    // "file://appres/?id=..."), so the program's own target is recognised.
    static QUrl navigationTarget(const QUrl& xUrlIn)
    {
        QUrl xUrl = xUrlIn.adjusted(QUrl::RemoveFragment);
        if (!xUrl.host().isEmpty() && xUrl.path().isEmpty())
            xUrl.setPath(QStringLiteral("/"));
        return xUrl;
    }

protected:
    bool acceptNavigationRequest(QWebFrame* pFrame, const QNetworkRequest& xReq,
                                 NavigationType nType) override
    {
        if (pFrame != mainFrame() || nType == NavigationTypeLinkClicked)
            return QWebPage::acceptNavigationRequest(pFrame, xReq, nType);
        // about:blank only as the program's own target (or before it loaded anything), so a
        // page script cannot empty the view of an unsaved note.
        const QUrl xUrl = navigationTarget(xReq.url());
        const bool bBlankAllowed = m_xAllowed.isEmpty() || _isBlankPageUrl(m_xAllowed.toString());
        if ((bBlankAllowed && _isBlankPageUrl(xUrl.toString())) || xUrl == navigationTarget(m_xAllowed))
            return QWebPage::acceptNavigationRequest(pFrame, xReq, nType);
        qWarning().noquote() << "QHtmlEditQwk: main-frame navigation refused:"
                             << CAppWebResource::urlForLog(xReq.url());
        return false;
    }

    void javaScriptAlert(QWebFrame*, const QString& sMsg) override
    {
        QMsgBox xBox(sMsg, QString(), false, 0, view());
        xBox.info();
    }

    bool javaScriptConfirm(QWebFrame*, const QString& sMsg) override
    {
        QMsgBox xBox(sMsg, QString(), false, 0, view());
        xBox.withoutCancel();
        return QMsgBox::isYes(xBox.confirm());
    }

    bool javaScriptPrompt(QWebFrame*, const QString& sMsg, const QString& sDef, QString* pResult) override
    {
        bool bOk = false;
        const QString s = _CUiChoices::getText(view(), QString(), sMsg, QLineEdit::Normal, sDef, &bOk);
        if (bOk && pResult)
            *pResult = s;
        return bOk;
    }

    void javaScriptConsoleMessage(const QString& sMsg, int nLine, const QString& sSource) override
    {
        qDebug().noquote() << "js-Console:" << _CWindowObjectDomScriptable::logText(sMsg) << nLine
                           << CAppWebResource::urlForLog(QUrl(sSource));
    }
};
} // namespace

QString _escapeJsString(const QString& sText, bool bQuote)
{
    QString s;
    s.reserve(sText.size() + 8);
    for (const QChar c : sText) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\'))
            s += QLatin1String("\\\\");
        else if (c == QLatin1Char('\''))
            s += QLatin1String("\\'");
        else if (c == QLatin1Char('\r'))
            s += QLatin1String("\\r");
        else if (c == QLatin1Char('\n'))
            s += QLatin1String("\\n");
        else if ((u < 0x20 && u != '\t') || u == 0x7f || u == 0x2028 || u == 0x2029)
            s += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            s += c;
    }
    return bQuote ? QLatin1Char('\'') + s + QLatin1Char('\'') : s;
}

QString _normalizeWebText(const QString& sText)
{
    if (sText.isEmpty())
        return sText;
    QString s;
    s.reserve(sText.size());
    for (const QChar c : sText) {
        switch (c.unicode()) {
        case 0x00A0:
        case 0x2009:
            s += QLatin1Char(' ');
            break;
        case 0x2002:
            s += QLatin1String("  ");
            break;
        case 0x2003:
            s += QLatin1String("    ");
            break;
        case 0x200C:
        case 0x200D:
        case 0x200E:
        case 0x200F:
            break;
        case 0x0085:
        case 0x2028:
        case 0x2029:
            s += QLatin1Char('\n');
            break;
        default:
            s += c;
        }
    }
    return s;
}

bool _isBlankPageUrl(const QString& sUrl)
{
    return sUrl.toLower() == QLatin1String("about:blank");
}

QHtmlEditQwk::QHtmlEditQwk(QWidget* pParent, _CDbItem* pDbItem, int nEditorType)
    : QWebView(pParent), _CEditInterface(pDbItem, nEditorType)
{
    qRegisterMetaType<Qt::KeyboardModifiers>("Qt::KeyboardModifiers");
    qRegisterMetaType<_CContextMenuData>("_CContextMenuData");
    m_pWindowObject = new _CWindowObjectDomScriptable(this);
    auto* pPage = new _CHtmlEditPage(this);
    setPage(pPage);
    pPage->setNetworkAccessManager(QNetAccManEx::getNetAccManCustom());
    pPage->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    // Local pages read files only through the program's handlers, which check the folder.
    pPage->settings()->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
    pPage->settings()->setAttribute(QWebSettings::JavascriptCanAccessClipboard, false);
    // The editor's undo and redo are the page script's (dom.undo); the engine's own record
    // of steps, which they do not use, would hold every change of a long session. It keeps
    // the last one.
    // Cache: docs/caches.md, engine undo record
    if (QUndoStack* pUndo = pPage->undoStack())
        pUndo->setUndoLimit(1);

    connect(this, &QWebView::loadStarted, this, &QHtmlEditQwk::onLoadStarted);
    connect(this, &QWebView::loadFinished, this, &QHtmlEditQwk::onLoadFinished);
    connect(pPage, &QWebPage::selectionChanged, this, &QHtmlEditQwk::onPageSelectionChanged);
    connect(this, &QWidget::customContextMenuRequested, this, &QHtmlEditQwk::onContextMenuRequested);
    connect(pPage, &QWebPage::contentsChanged, this, &QHtmlEditQwk::onPageContentsChanged);
    connect(pPage->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this,
            &QHtmlEditQwk::onWindowObjectCleared);

    const double dZoom = g_xOpt.m_dHtmlEditZoomFactor;
    if (dZoom > 0.3 && dZoom < 5.0) {
        setZoomFactor(dZoom);
        qInfo() << "Html zoom factor restored:" << dZoom;
    }
}

QHtmlEditQwk::~QHtmlEditQwk()
{
    allowNavigation(QUrl(QStringLiteral("about:blank")), false);
    setUrl(QUrl(QStringLiteral("about:blank")));
    stop();
}

void QHtmlEditQwk::initWebKitSettings(QWebSettings* p)
{
    if (!p)
        return;
    const QList<QPair<QWebSettings::WebAttribute, bool>> vAttrs = {
        {QWebSettings::AutoLoadImages, true},
        {QWebSettings::JavascriptEnabled, true},
        {QWebSettings::JavaEnabled, false},
        {QWebSettings::PluginsEnabled, false},
        {QWebSettings::PrivateBrowsingEnabled, true},
        {QWebSettings::JavascriptCanOpenWindows, false},
        {QWebSettings::JavascriptCanCloseWindows, false},
        // Off: a page's script never reads the clipboard; copying a code block on a double
        // click still works, as the user's own gesture.
        {QWebSettings::JavascriptCanAccessClipboard, false},
        {QWebSettings::DeveloperExtrasEnabled, false},
        {QWebSettings::SpatialNavigationEnabled, false},
        {QWebSettings::LinksIncludedInFocusChain, false},
        {QWebSettings::ZoomTextOnly, false},
        {QWebSettings::PrintElementBackgrounds, false},
        {QWebSettings::OfflineStorageDatabaseEnabled, false},
        {QWebSettings::OfflineWebApplicationCacheEnabled, false},
        {QWebSettings::LocalStorageEnabled, true},
        {QWebSettings::LocalContentCanAccessRemoteUrls, true},
        // Off: a local page reads files only through the program's checked handlers.
        {QWebSettings::LocalContentCanAccessFileUrls, false},
        {QWebSettings::XSSAuditingEnabled, false},
        {QWebSettings::AcceleratedCompositingEnabled, true},
        {QWebSettings::TiledBackingStoreEnabled, false},
        {QWebSettings::FrameFlatteningEnabled, false},
        {QWebSettings::SiteSpecificQuirksEnabled, true},
    };
    for (const auto& x : vAttrs)
        p->setAttribute(x.first, x.second);
    p->setDefaultTextEncoding(g_xOpt.m_sAppTweakCharset.trimmed());
}

void QHtmlEditQwk::_setProperty(const QString& sKey, const QVariant& v)
{
    if (!sKey.isEmpty())
        m_mProperties.insert(sKey.toUpper(), v);
}

QVariant QHtmlEditQwk::_property(const QString& sKey) const
{
    return m_mProperties.value(sKey.toUpper());
}

bool QHtmlEditQwk::_hasProperty(const QString& sKey) const
{
    return m_mProperties.contains(sKey.toUpper());
}

QVariant QHtmlEditQwk::jsEval(const QString& sScript, const QMap<QString, QString>& mArgs, bool bTry) const
{
    QVariant vRes;
    const QString sUrl = url().toString();
    if (sUrl.isEmpty() || _isBlankPageUrl(sUrl))
        return vRes;
    QMap<QString, QString>& mBridge = m_pWindowObject->args();
    const QMap<QString, QString> mOuter = mBridge; // a nested evaluation restores the outer arguments
    mBridge.clear();
    for (auto it = mArgs.cbegin(); it != mArgs.cend(); ++it)
        if (!it.key().isEmpty())
            mBridge.insert(it.key().toUpper(), it.value());
    const QString sCode = bTry ? QStringLiteral("try{%1}catch(e){console.error(e);}").arg(sScript) : sScript;
    ++m_nEvalDepth;
    try {
        vRes = page()->mainFrame()->evaluateJavaScript(sCode);
    } catch (...) {
        qWarning().noquote() << "js-Eval Failure:" << _CStrUtils::ellipsis(sScript, 128);
        vRes = QVariant();
    }
    --m_nEvalDepth;
    mBridge = mOuter;
    return vRes;
}

QVariant QHtmlEditQwk::jsEval(const QString& sScript, const QPair<QString, QString>& xArg, bool bTry) const
{
    QMap<QString, QString> m;
    if (!xArg.first.isEmpty())
        m.insert(xArg.first, xArg.second);
    return jsEval(sScript, m, bTry);
}

QVariant QHtmlEditQwk::execCmd(const QString& sCmd, const QString& sShowUI, const QString& sValue) const
{
    return jsEval(QStringLiteral("document.execCommand('%1', %2, %3);").arg(sCmd, sShowUI, sValue));
}

bool QHtmlEditQwk::runCmd(const QString& sCmd, const QString& sShowUI, const QString& sValue) const
{
    if (queryEnabled(sCmd)) {
        execCmd(sCmd, sShowUI, sValue);
        return true;
    }
    qDebug() << "Command not enabled:" << sCmd << sValue;
    return false;
}

bool QHtmlEditQwk::queryEnabled(const QString& sCmd) const
{
    if (sCmd.isEmpty())
        return false;
    return jsEval(QStringLiteral("document.queryCommandEnabled('%1');").arg(sCmd)).toString().toLower() ==
           QLatin1String("true");
}

QVariant QHtmlEditQwk::queryState(const QString& sCmd) const
{
    return sCmd.isEmpty() ? QVariant()
                          : jsEval(QStringLiteral("document.queryCommandState('%1');").arg(sCmd));
}

QVariant QHtmlEditQwk::queryValue(const QString& sCmd) const
{
    return sCmd.isEmpty() ? QVariant()
                          : jsEval(QStringLiteral("document.queryCommandValue('%1');").arg(sCmd));
}

bool QHtmlEditQwk::queryValue(const QString& sCmd, bool bDef) const
{
    const QVariant v = queryValue(sCmd);
    return v.isValid() ? v.toBool() : bDef;
}

int QHtmlEditQwk::queryValue(const QString& sCmd, int nDef) const
{
    const QVariant v = queryValue(sCmd);
    return v.isValid() ? v.toInt() : nDef;
}

QString QHtmlEditQwk::queryValue(const QString& sCmd, const QString& sDef) const
{
    const QVariant v = queryValue(sCmd);
    return v.isValid() ? v.toString() : sDef;
}

void QHtmlEditQwk::_checkIfEmpty()
{
    _setProperty(QStringLiteral("bDomEmpty"), jsEval(QStringLiteral("dom.checkIfEmpty();")).toBool());
}

void QHtmlEditQwk::_styleWithCSS(bool bCss) const
{
    runCmd(QStringLiteral("useCSS"), QStringLiteral("null"),
           bCss ? QStringLiteral("false") : QStringLiteral("true"));
    runCmd(QStringLiteral("styleWithCSS"), QStringLiteral("null"),
           bCss ? QStringLiteral("true") : QStringLiteral("false"));
}

bool QHtmlEditQwk::triggerAction(QWebPage::WebAction nAction, bool bChecked)
{
    try {
        page()->triggerAction(nAction, bChecked);
        return true;
    } catch (...) {
        return false;
    }
}

void QHtmlEditQwk::stop()
{
    try {
        page()->triggerAction(QWebPage::Stop);
    } catch (...) {
    }
}

bool QHtmlEditQwk::isReadonly() const
{
    return !page()->isContentEditable();
}

void QHtmlEditQwk::setReadonly(bool bReadonly)
{
    // The last request is kept: post-initialisation applies it to the next page.
    _setProperty(QStringLiteral("bDomReadonly"), bReadonly);
    if (!isDomLoaded())
        return;
    page()->setContentEditable(!bReadonly);
    jsEval(QStringLiteral("dom.setContentEditable(%1);")
               .arg(bReadonly ? QLatin1String("false") : QLatin1String("true")));
    if (!bReadonly)
        _styleWithCSS(true);
    setDragDropEnabled(m_bDragDropEnabled);
    QTimer::singleShot(50, this, [this, bReadonly]() { emit readOnlyChanged(bReadonly); });
}

void QHtmlEditQwk::setDirty(bool bDirty)
{
    if (bDirty == isDirty())
        return;
    _setProperty(QStringLiteral("bDomDirty"), bDirty);
    emit modifiedChanged(bDirty);
}

QString QHtmlEditQwk::toHtmlText(const QString&) const
{
    if (g_xOpt.m_bHtmlEditBeautifyHtmlSrc) {
        const QVariant v = jsEval(QStringLiteral("dom.htmlTextOf(document, -1, false);"));
        if (v.isValid() && v.type() == QVariant::String && !v.toString().isEmpty())
            return v.toString();
    }
    // The engine's own form, without the hiding the page was served with.
    return CAppWebResource::makeHtmlBodyVisible(
        CAppWebResource::withoutContentPolicy(page()->mainFrame()->toHtml()));
}

QString QHtmlEditQwk::toPlainText(const QString&) const
{
    return _normalizeWebText(page()->mainFrame()->toPlainText());
}

void QHtmlEditQwk::setDragDropEnabled(bool bEnable)
{
    bool bAccept = bEnable && !isReadonly();
    if (bAccept && m_pDbItem) {
        if (m_pDbItem->isOpenedReadonly())
            bAccept = false;
        else if (m_pDbItem->isReadonly())
            bAccept = false; // the read-only lock or the container itself
    }
    setAcceptDrops(bAccept);
    m_bDragDropEnabled = bEnable;
}

bool QHtmlEditQwk::isProgramPageUrl(const QUrl& xUrl)
{
    if (!xUrl.isValid() || xUrl.isEmpty())
        return false;
    static const QRegularExpression reScheme(QStringLiteral("^(file|kvx)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // A library file below the host is served as it is (as text to a main frame), no page
    // of the program's.
    return reScheme.match(xUrl.scheme()).hasMatch() &&
           xUrl.host(QUrl::FullyDecoded).toLower() == CAppWebResource::s_sAppRes &&
           !CAppWebResource::isLibraryUrl(xUrl);
}

bool QHtmlEditQwk::isBridgedPageUrl(const QUrl& xUrl) const
{
    if (!xUrl.isValid() || xUrl.isEmpty())
        return false;
    if (isProgramPageUrl(xUrl))
        return true;
    // A stored document only as the program rendered it, under the policy; anything else
    // reaches the main frame as text (or not at all) and needs no bridge.
    if (CAppWebResource::isRawFile(xUrl))
        return false;
    QPair<QString, QString> xForm;
    if (_CDbItem::parseQsfFileUrl(xUrl, xForm)) {
        QPair<_CDbItem*, QString> xRef;
        if (!_CDbItem::parseQsfFileUrl(xUrl, xRef) || !xRef.first)
            return false;
        // A folder is shown as the program's image gallery.
        return xRef.first->isFolder(xRef.second) || CAppWebResource::isServedUnderPolicy(xRef.second);
    }
    if (xUrl.scheme() == CAppWebResource::s_sFileScheme && xUrl.host().isEmpty()) {
        const QString sFolder = page()->property(QNetAccManEx::s_pszPropPageFolder).toString();
        const QString sFile = xUrl.toLocalFile();
        return !sFolder.isEmpty() &&
               QDir::cleanPath(QFileInfo(sFile).absolutePath()) == QDir::cleanPath(sFolder) &&
               CAppWebResource::isServedUnderPolicy(sFile);
    }
    return false;
}

bool QHtmlEditQwk::takeUserLinkGesture(const QUrl& xLink, int nMs)
{
    if (!m_tLinkGesture.isValid() || m_tLinkGesture.elapsed() > nMs)
        return false;
    // The page may rewrite the query of the link being clicked (the format picker does).
    const auto base = [](const QUrl& x) { return x.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment); };
    const bool bMine = !m_xGestureLink.isEmpty() && base(m_xGestureLink) == base(xLink);
    m_tLinkGesture.invalidate();
    return bMine;
}

void QHtmlEditQwk::allowNavigation(const QUrl& xUrl, bool bRequested)
{
    static_cast<_CHtmlEditPage*>(page())->m_xAllowed = xUrl;
    page()->setProperty(QNetAccManEx::s_pszPropNavUrl, xUrl);
    page()->setProperty(QNetAccManEx::s_pszPropNavRequested, bRequested);
}

QWebHitTestResult QHtmlEditQwk::linkHitAtCaret() const
{
    // The caret as the engine places it, not as the page reports it: the character before
    // it, then the one after it.
    const QRect r = page()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    if (r.height() <= 0)
        return QWebHitTestResult();
    const int y = r.top() + r.height() / 2;
    for (const QPoint& pt : {QPoint(r.left() - 1, y), QPoint(r.left() + qMax(r.width(), 1), y)}) {
        if (!rect().contains(pt))
            continue;
        const QWebHitTestResult xHit = page()->mainFrame()->hitTestContent(pt);
        if (!xHit.linkElement().isNull() && !xHit.linkUrl().isEmpty())
            return xHit;
    }
    return QWebHitTestResult();
}

void QHtmlEditQwk::onPageSelectionChanged()
{
    _setProperty(QStringLiteral("bHasSelection"), jsEval(QStringLiteral("dom.hasSelection();")).toBool());
    emit selectionChanged();
}

void QHtmlEditQwk::onPageContentsChanged()
{
    setDirty(true);
    _checkIfEmpty();
    emit contentsChanged();
}

void QHtmlEditQwk::onWindowObjectCleared()
{
    QWebFrame* pMain = page() ? page()->mainFrame() : nullptr;
    if (!pMain || !m_pWindowObject)
        return;
    // Only the program's own pages see the bridge; a web address never does.
    QUrl xUrl = pMain->url();
    const QUrl xNav = page()->property(QNetAccManEx::s_pszPropNavUrl).toUrl();
    if ((xUrl.isEmpty() || _isBlankPageUrl(xUrl.toString())) && xNav.isValid())
        xUrl = xNav;
    if (isBridgedPageUrl(xUrl))
        pMain->addToJavaScriptWindowObject(QStringLiteral("kvx"), m_pWindowObject, QWebFrame::QtOwnership);
}

void QHtmlEditQwk::onContextMenuRequested(const QPoint& pt)
{
    // The page measures in its own (zoomed) pixels, the widget in device-independent ones.
    const double dZoom = page()->mainFrame()->zoomFactor();
    const QPoint ptPage = dZoom > 0 ? QPoint(qFloor(pt.x() / dZoom), qFloor(pt.y() / dZoom)) : pt;
    jsEval(QStringLiteral("dom.cacheContextMenuData(%1, %2);").arg(ptPage.x()).arg(ptPage.y()));
    // The link under the pointer is read by the program: a page could set any property.
    const QWebHitTestResult xHit = page()->mainFrame()->hitTestContent(pt);
    m_sLinkInContext = xHit.linkUrl().isEmpty() ? QString() : xHit.linkUrl().toString();
    // The engine does not let a page read the pixels of a local image: the program hands
    // the page's image over as a data URL itself.
    if (isImageInContext() && getDataUrlOfImageInContext().isEmpty() && !xHit.pixmap().isNull()) {
        QByteArray xPng;
        QBuffer xBuf(&xPng);
        if (xBuf.open(QIODevice::WriteOnly) && xHit.pixmap().save(&xBuf, "PNG"))
            _setProperty(QStringLiteral("sDataUrlOfImgInContext"),
                         QStringLiteral("data:image/png;base64,") + QString::fromLatin1(xPng.toBase64()));
    }
    _CContextMenuData d;
    d.bReadonly = isReadonly();
    d.bImageInContext = isImageInContext();
    d.bTableInContext = isTableInContext();
    d.sLinkInContext = m_sLinkInContext;
    d.sThreadInContext = _property(QStringLiteral("sThreadInContext")).toString();
    emit focusOut();
    emit contextMenuRequest(pt, d);
    m_sLinkInContext.clear();
    for (const char* psz : {"sDataUrlOfImgInContext", "sSrcAttrOfImgInContext", "sThreadInContext"})
        _setProperty(QLatin1String(psz), QString());
    _setProperty(QStringLiteral("bImageInContext"), false);
    _setProperty(QStringLiteral("bTableInContext"), false);
}

void QHtmlEditQwk::setVisible(bool bVisible)
{
    if (!bVisible)
        deselect();
    QWebView::setVisible(bVisible);
}
