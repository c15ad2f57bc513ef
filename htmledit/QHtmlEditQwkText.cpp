// The HTML editor's text commands: undo and redo, the selection, inserting text and HTML,
// its paste routes, caret moves, find, replace and the highlighting of match occurrences.
#include "htmledit/QHtmlEditQwk.h"

#include "htmledit/AppWebResource.h"
#include "htmledit/QNetAccManEx.h"
#include "settings/AppSettings.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QJSEngine>
#include <QMimeData>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTextDocument>
#include <QWebFrame>
#include <QWebHistory>

namespace {
QString inlineOrNull(const QString& sText)
{
    return sText.size() > 31 ? QStringLiteral("null") : _escapeJsString(sText, true);
}

QWebPage::FindFlags findFlagsOf(const _CFindOptions& x)
{
    QWebPage::FindFlags f;
    if (x.bBackward)
        f |= QWebPage::FindBackward;
    if (x.bCaseSensitive)
        f |= QWebPage::FindCaseSensitively;
    if (x.bWrapAround)
        f |= QWebPage::FindWrapsAroundDocument;
    if (x.bAllOccurrences)
        f |= QWebPage::HighlightAllOccurrences;
    return f;
}

bool sameText(const QString& a, const QString& b, const _CFindOptions& x)
{
    return a.compare(b, x.bCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}
} // namespace

QString QHtmlEditQwk::getSelHtml() const
{
    return jsEval(QStringLiteral("dom.getSelHtml();")).toString();
}

QString QHtmlEditQwk::getSelText() const
{
    return _normalizeWebText(selectedText());
}

void QHtmlEditQwk::_undo()
{
    jsEval(QStringLiteral("dom.undo();"));
}

void QHtmlEditQwk::_redo()
{
    jsEval(QStringLiteral("dom.redo();"));
}

void QHtmlEditQwk::clearUndoStack()
{
    jsEval(QStringLiteral("dom.clearUndoStack();"));
}

void QHtmlEditQwk::deleteSelection()
{
    jsEval(QStringLiteral("dom.deleteSelection();"));
}

void QHtmlEditQwk::selectAll()
{
    runCmd(QStringLiteral("SelectAll"), QStringLiteral("null"), QStringLiteral("null"));
}

void QHtmlEditQwk::deselect()
{
    if (queryEnabled(QStringLiteral("Unselect")))
        runCmd(QStringLiteral("Unselect"), QStringLiteral("null"), QStringLiteral("null"));
}

void QHtmlEditQwk::_insertPlainText(const QString& sTextIn)
{
    QString sText = sTextIn;
    if (!sText.isEmpty()) {
        sText.replace(QChar(0x0085), QLatin1Char('\n'));
        sText.replace(QChar(0x2028), QLatin1Char('\n'));
        sText.replace(QChar(0x2029), QLatin1Char('\n'));
    }
    jsEval(QStringLiteral("dom.insertText(%1);").arg(inlineOrNull(sText)),
           qMakePair(QStringLiteral("sText"), sText));
}

bool QHtmlEditQwk::insertPlainText(const QString& sText)
{
    if (isReadonly())
        return false;
    _insertPlainText(sText);
    return true;
}

void QHtmlEditQwk::_insertHtmlText(const QString& sHtmlIn, bool bFix, bool bDownload, bool bPrompt)
{
    // Pictures inlined in the fragment (another program's HTML) are checked as those of a
    // served page: the engine decodes them once they are in.
    const QString sHtml = CAppWebResource::withServableDataImages(sHtmlIn);
    QString s = QStringLiteral("dom.insertHtml(%1, %bFixHtmlFragment%, %bAutoDownloadImages%, "
                               "%bPromptBeforeDownloadImages%);");
    auto b = [](bool x) { return x ? QStringLiteral("true") : QStringLiteral("false"); };
    s.replace(QLatin1String("%bFixHtmlFragment%"), b(bFix));
    s.replace(QLatin1String("%bAutoDownloadImages%"), b(bDownload));
    s.replace(QLatin1String("%bPromptBeforeDownloadImages%"), b(bPrompt));
    s.replace(QLatin1String("%1"), inlineOrNull(sHtml));
    jsEval(s, qMakePair(QStringLiteral("sHtml"), sHtml));
    if (bDownload)
        downloadInsertedImages(sHtml, bPrompt);
}

void QHtmlEditQwk::downloadInsertedImages(const QString& sHtml, bool bPrompt)
{
    // Only web addresses the inserted fragment itself names: the page's answer is not
    // trusted to choose what the program fetches.
    QStringList vUrls;
    for (const QVariant& v : jsEval(QStringLiteral("dom.remoteImagesInserted();")).toList()) {
        const QString sUrl = v.toString();
        const QString sScheme = QUrl(sUrl).scheme().toLower();
        if ((sScheme == QLatin1String("http") || sScheme == QLatin1String("https")) &&
            !vUrls.contains(sUrl) && (sHtml.contains(sUrl) || sHtml.contains(sUrl.toHtmlEscaped())))
            vUrls << sUrl;
    }
    if (vUrls.isEmpty())
        return;
    if (bPrompt) {
        QMsgBox xBox(
            QStringLiteral("Download %1 image(s) from the web and keep them in the note?").arg(vUrls.size()),
            QString(), false, 0, this);
        xBox.withoutCancel();
        if (!QMsgBox::isYes(xBox.confirm()))
            return;
    }
    const QUrl xPage = url();
    for (const QString& sUrl : vUrls) {
        QNetworkRequest xReq{QUrl(sUrl)};
        xReq.setTransferTimeout(30000);
        QNetworkReply* pReply = QNetAccManEx::getNetAccManCustom()->get(xReq);
        pReply->setParent(this); // a reply still running when the editor goes is aborted with it
        connect(pReply, &QNetworkReply::downloadProgress, pReply, [pReply](qint64 nBytes, qint64) {
            if (nBytes > s_nMaxImageDownload)
                pReply->abort();
        });
        connect(pReply, &QNetworkReply::finished, this, [this, pReply, sUrl, xPage]() {
            pReply->deleteLater();
            const QString sType = pReply->header(QNetworkRequest::ContentTypeHeader)
                                      .toString()
                                      .section(QLatin1Char(';'), 0, 0)
                                      .trimmed();
            if (url() != xPage || pReply->error() != QNetworkReply::NoError ||
                pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200 ||
                !sType.startsWith(QLatin1String("image/"), Qt::CaseInsensitive))
                return;
            const QByteArray xBytes = pReply->readAll();
            if (xBytes.isEmpty() || !CAppWebResource::isImageServable(xBytes, QUrl(sUrl)))
                return;
            QMap<QString, QString> mArgs;
            mArgs.insert(QStringLiteral("sUrl"), sUrl);
            mArgs.insert(QStringLiteral("sDataUrl"), QStringLiteral("data:%1;base64,").arg(sType) +
                                                         QString::fromLatin1(xBytes.toBase64()));
            jsEval(QStringLiteral("dom.embedImage(null, null);"), mArgs);
        });
    }
}

void QHtmlEditQwk::_insertHtmlText(const QString& sHtml, bool bFix, bool bDownload)
{
    _insertHtmlText(sHtml, bFix, bDownload, bDownload && g_xOpt.m_bAppPromptOnDownloadImages);
}

bool QHtmlEditQwk::insertHtmlText(const QString& sHtml)
{
    if (isReadonly())
        return false;
    _insertHtmlText(sHtml, false, false, false);
    return true;
}

bool QHtmlEditQwk::_pasteHtml()
{
    const QClipboard* pClip = QGuiApplication::clipboard();
    const QMimeData* pMime = pClip ? pClip->mimeData(QClipboard::Clipboard) : nullptr;
    if (!pMime || !pMime->hasHtml() || isReadonly())
        return false;
    const QString sHtml = pMime->html();
    if (sHtml.isEmpty())
        return false;
    _insertHtmlText(sHtml, true, true, g_xOpt.m_bAppPromptOnDownloadImages);
    return true;
}

bool QHtmlEditQwk::_pasteUnformatted()
{
    const QClipboard* pClip = QGuiApplication::clipboard();
    if (!pClip)
        return false;
    QString sSubtype;
    QString sText = pClip->text(sSubtype, QClipboard::Clipboard);
    if (sSubtype == QLatin1String("html")) {
        QTextDocument xDoc;
        xDoc.setHtml(sText);
        sText = xDoc.toPlainText();
    }
    if (sText.isEmpty())
        return false;
    return insertPlainText(sText);
}

bool QHtmlEditQwk::insertMimeData(const QMimeData* pMime, const QString& sKind)
{
    if (!pMime)
        return false;
    const QString sLower = sKind.toLower();
    if (pMime->hasHtml() && (sLower == QLatin1String("htm") || sLower == QLatin1String("html"))) {
        if (isReadonly())
            return false;
        _insertHtmlText(pMime->html(), true, true, g_xOpt.m_bAppPromptOnDownloadImages);
        return true;
    }
    return _CEditInterface::insertMimeData(pMime, sKind);
}

void QHtmlEditQwk::setFocus()
{
    QWidget::setFocus(Qt::MouseFocusReason);
}

void QHtmlEditQwk::moveToStartOfDoc()
{
    triggerAction(QWebPage::MoveToStartOfDocument);
}

void QHtmlEditQwk::moveToEndOfDoc()
{
    triggerAction(QWebPage::MoveToEndOfDocument);
}

void QHtmlEditQwk::moveToNextChar()
{
    triggerAction(QWebPage::MoveToNextChar);
}

void QHtmlEditQwk::moveToPreviousChar()
{
    triggerAction(QWebPage::MoveToPreviousChar);
}

void QHtmlEditQwk::moveToNextLine()
{
    triggerAction(QWebPage::MoveToNextLine);
}

void QHtmlEditQwk::moveToPreviousLine()
{
    triggerAction(QWebPage::MoveToPreviousLine);
}

void QHtmlEditQwk::reload()
{
    allowNavigation(url());
    triggerAction(QWebPage::Reload);
}

void QHtmlEditQwk::goBack()
{
    if (history()->canGoBack())
        allowNavigation(history()->backItem().url());
    triggerAction(QWebPage::Back);
}

void QHtmlEditQwk::goForward()
{
    if (history()->canGoForward())
        allowNavigation(history()->forwardItem().url());
    triggerAction(QWebPage::Forward);
}

int QHtmlEditQwk::tabWidthForPlugin(int nTabWidth)
{
    return nTabWidth / 2 * 2;
}

void QHtmlEditQwk::insertTabChar()
{
    if (!QMainWndBase::s_pMainWnd)
        return;
    QJSEngine xEngine;
    QJSValue vArg = xEngine.newObject();
    vArg.setProperty(QStringLiteral("nTabWidth"), tabWidthForPlugin(g_xOpt.m_nHtmlEditTabWidth));
    QMainWndBase::s_pMainWnd->runPluginScriptByID(xEngine, QStringLiteral("p.Ins.TabChar"), vArg, false);
}

bool QHtmlEditQwk::findText(const QString& sPhrase, const _CFindOptions& xOpts)
{
    return QWebView::findText(sPhrase, findFlagsOf(xOpts));
}

bool QHtmlEditQwk::replaceText(const QString& sPhrase, const QString& sReplaceWith,
                               const _CFindOptions& xOpts)
{
    if (isReadonly())
        return false;
    const QString sSel = getSelText();
    if (!sSel.isEmpty() && sameText(sSel, sPhrase, xOpts))
        insertPlainText(sReplaceWith);
    return findText(sPhrase, xOpts);
}

int QHtmlEditQwk::replaceAll(const QString& sPhrase, const QString& sReplaceWith, const _CFindOptions& xOpts)
{
    if (isReadonly())
        return 0;
    moveToStartOfDoc();
    _CFindOptions x = xOpts;
    x.bWrapAround = false;
    if (!findText(sPhrase, x))
        return 0;
    int n = 0;
    do {
        const QString sSel = getSelText();
        if (!sSel.isEmpty() && sameText(sSel, sPhrase, x)) {
            insertPlainText(sReplaceWith);
            ++n;
        }
    } while (findText(sPhrase, x));
    return n;
}

void QHtmlEditQwk::_highlightMatchOccurrences()
{
    _CFindOptions x = m_xMatchOptions;
    x.bCaseSensitive = false;
    x.bWrapAround = true;
    x.bAllOccurrences = true;
    findText(QString(), x);
    const QStringList vParts = matchPartsOf(m_sMatchPhrase, x.bWholeWords);
    for (const QString& s : vParts)
        findText(s, x);
    if (vParts.isEmpty())
        findText(QString(), x);
}

QStringList QHtmlEditQwk::matchPartsOf(const QString& sPhrase, bool bWholeWords)
{
    if (bWholeWords)
        return QStringList{sPhrase};
    static const QRegularExpression reSep(QStringLiteral("[|\\s]+"));
    return sPhrase.split(reSep, Qt::SkipEmptyParts);
}

void QHtmlEditQwk::beginContentEditing(const QString&)
{
    jsEval(QStringLiteral("dom.beginEdit();"));
}

void QHtmlEditQwk::endContentEditing()
{
    jsEval(QStringLiteral("dom.endEdit(100);"));
}
