// The HTML editor's text commands: undo and redo, the selection, inserting text and HTML,
// its paste routes, caret moves, find, replace and the highlighting of match occurrences.
#include "htmledit/QHtmlEditQwk.h"

#include "core/FileSizeScale.h"
#include "htmledit/AppWebResource.h"
#include "htmledit/PagePictureBudget.h"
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
#include <QPointer>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTimer>
#include <QUndoStack>
#include <QWebFrame>
#include <QWebHistory>

namespace {
// Up to 31 UTF-16 units the text is written into the script as a literal, from 32 on the script
// gets null. Callers therefore hand jsEval the full text as a named argument too, whichever form
// goes inline.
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

// Compares whole strings, so a selection with one more space is no match. With bCaseSensitive off,
// "Note" equals "note".
bool sameText(const QString& a, const QString& b, const _CFindOptions& x)
{
    return a.compare(b, x.bCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}
} // namespace

QString QHtmlEditQwk::getSelHtml() const
{
    return jsEval(QStringLiteral("dom.getSelHtml();")).toString();
}

// replaceText and replaceAll compare this normalized form with the phrase, not the raw selection
// of the engine.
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
    // The script also ends the engine's run of typing, so that the next key starts a step
    // of its own, and the one kept here goes.
    jsEval(QStringLiteral("dom.clearUndoStack();"));
    if (QUndoStack* p = page()->undoStack())
        p->clear();
}

void QHtmlEditQwk::deleteSelection()
{
    jsEval(QStringLiteral("dom.deleteSelection();"));
}

void QHtmlEditQwk::selectAll()
{
    runCmd(QStringLiteral("SelectAll"), QStringLiteral("null"), QStringLiteral("null"));
}

// Asks first whether the command is enabled and does nothing otherwise.
void QHtmlEditQwk::deselect()
{
    if (queryEnabled(QStringLiteral("Unselect")))
        runCmd(QStringLiteral("Unselect"), QStringLiteral("null"), QStringLiteral("null"));
}

// Does not ask isReadonly(); insertPlainText does that before it comes here.
void QHtmlEditQwk::_insertPlainText(const QString& sTextIn)
{
    QString sText = sTextIn;
    // NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR each become one newline, so the length stays the
    // same. A raw U+2028 or U+2029 also ended a string literal in JavaScript before ES2019.
    if (!sText.isEmpty()) {
        sText.replace(QChar(0x0085), QLatin1Char('\n'));
        sText.replace(QChar(0x2028), QLatin1Char('\n'));
        sText.replace(QChar(0x2029), QLatin1Char('\n'));
    }
    // A text of 40 characters runs as dom.insertText(null), with the whole text in the argument
    // sText.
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

// Does not ask isReadonly() either, so a caller has to. The fragment is first passed through the
// picture check, and both the insertion and the later download work on that checked text, not on
// sHtmlIn.
void QHtmlEditQwk::_insertHtmlText(const QString& sHtmlIn, bool bFix, bool bDownload, bool bPrompt)
{
    // Pictures inlined in the fragment (another program's HTML) are checked as those of a
    // served page, against this page's budget too: the engine decodes them once they are in.
    const QString sHtml =
        CAppWebResource::withServableDataImages(sHtmlIn, nullptr, _CPagePictureBudget::of(page()));
    QString s = QStringLiteral("dom.insertHtml(%1, %bFixHtmlFragment%, %bAutoDownloadImages%, "
                               "%bPromptBeforeDownloadImages%);");
    auto b = [](bool x) { return x ? QStringLiteral("true") : QStringLiteral("false"); };
    s.replace(QLatin1String("%bFixHtmlFragment%"), b(bFix));
    s.replace(QLatin1String("%bAutoDownloadImages%"), b(bDownload));
    s.replace(QLatin1String("%bPromptBeforeDownloadImages%"), b(bPrompt));
    // The fragment goes in last: a short one that happens to contain a placeholder such as
    // %bAutoDownloadImages% would otherwise be altered by the replacements above.
    s.replace(QLatin1String("%1"), inlineOrNull(sHtml));
    jsEval(s, qMakePair(QStringLiteral("sHtml"), sHtml));
    // Has to follow the insertion, because downloadInsertedImages asks the script which remote
    // pictures were just inserted.
    if (bDownload)
        downloadInsertedImages(sHtml, bPrompt);
}

// Shared by all editors. Each paste copies the limits when it starts, so a change here reaches the
// next paste and not one already running.
QHtmlEditQwk::_CPasteDownloadLimits QHtmlEditQwk::s_xPasteDownloadLimits;

namespace {
// The picture downloads of one paste: at most nAtOnce at a time, every byte received counted
// against the paste's total, each download ended by its own deadline (a body that drips a
// byte now and then never ends otherwise). Once the last one is done the pictures that
// arrived go into the page together, as one editing step (a step each would keep a copy of
// the whole note per picture in the undo list), and one message tells what was refused.
class _CPasteDownloads : public QObject
{
public:
    // Remembers the address the editor shows now, and finish() compares it before touching the
    // page. As a child of the editor the object goes with it; otherwise finish() disposes of it.
    _CPasteDownloads(QHtmlEditQwk* pEdit, const QStringList& vUrls)
        : QObject(pEdit), m_pEdit(pEdit), m_xPage(pEdit->url()), m_vQueue(vUrls),
          m_xLimits(QHtmlEditQwk::s_xPasteDownloadLimits)
    {
        // The pictures go into the page as data URLs, which the engine decodes without a
        // request: they take their pixels from the page's budget here.
        m_xCtx.m_pPictures = _CPagePictureBudget::of(pEdit->page());
    }
    void start() { next(); }

private:
    struct _CArrived
    {
        QString sUrl;
        QString sDataUrl;
    };

    // Called by start() and again after each finished reply, which keeps the slots filled. With 5
    // addresses and nAtOnce 2, two start at once and each one that ends lets the next begin, until
    // nothing runs and finish() is called.
    void next()
    {
        // At least one slot is kept: with nAtOnce at 0 nothing would start, and finish() would end
        // the paste with the queue still full.
        while (!m_bBudgetSpent && m_nRunning < qMax(1, m_xLimits.nAtOnce) && !m_vQueue.isEmpty())
            fetch(m_vQueue.takeFirst());
        if (m_nRunning == 0)
            finish();
    }

    void fetch(const QString& sUrl)
    {
        QNetworkRequest xReq{QUrl(sUrl)};
        // A redirect is not followed: it could lead to a local file or to the loopback.
        xReq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // The request goes through QNetAccManEx::routeOf like those of the views, so with online
        // contents switched off it may get the offline reply. It carries no originating frame,
        // hence its context there is noPage(); the page's own picture budget comes in through
        // m_xCtx in onFinished().
        QNetworkReply* pReply = QNetAccManEx::getNetAccManCustom()->get(xReq);
        pReply->setParent(this); // a reply still running when the editor goes is aborted with it
        ++m_nRunning;
        m_vRunning << pReply;
        // Being a child of the reply, the timer goes with it. It is started once and arriving data
        // does not restart it, so it bounds the whole download and not the pause between two
        // chunks.
        auto* pDeadline = new QTimer(pReply);
        pDeadline->setSingleShot(true);
        connect(pDeadline, &QTimer::timeout, this, [this, pReply]() {
            refuse(pReply, QStringLiteral("not done within %1 s").arg(m_xLimits.nDeadlineMs / 1000.0));
        });
        pDeadline->start(m_xLimits.nDeadlineMs);
        // Draining the reply at each chunk is what lets the limits act while a body is still
        // arriving. A size equal to a limit passes, one byte more does not. Bytes of a download
        // refused later stay in m_nTotal.
        connect(pReply, &QNetworkReply::readyRead, this, [this, pReply]() {
            const QByteArray x = pReply->readAll();
            QByteArray& xBytes = m_mBytes[pReply];
            xBytes += x;
            m_nTotal += x.size();
            // refuse() can lead straight into onFinished(), which takes the entry xBytes refers to
            // out of the map. Do not use xBytes after either call below.
            if (xBytes.size() > m_xLimits.nEach)
                refuse(pReply,
                       QStringLiteral("larger than %1").arg(_CFileSizeScale(m_xLimits.nEach)._format()));
            else if (m_nTotal > m_xLimits.nTotal)
                spendBudget();
        });
        connect(pReply, &QNetworkReply::finished, this, [this, pReply, sUrl]() { onFinished(pReply, sUrl); });
    }

    // The first reason stands: a reply already refused or finished is left alone, so a late
    // deadline changes nothing.
    void refuse(QNetworkReply* pReply, const QString& sReason)
    {
        if (pReply->isFinished() || m_mReasons.contains(pReply))
            return;
        // Recorded before the abort, since abort() makes the reply finish and onFinished() prefers
        // this reason to the error text the abort leaves behind.
        m_mReasons.insert(pReply, sReason);
        pReply->abort();
    }

    // All that is still running is aborted and nothing more starts.
    void spendBudget()
    {
        if (m_bBudgetSpent)
            return;
        // Set before anything is aborted: each aborted reply comes back through onFinished() to
        // next(), which must not start another download then.
        m_bBudgetSpent = true;
        const QString sReason = QStringLiteral("past the paste's %1 of pictures")
                                    .arg(_CFileSizeScale(m_xLimits.nTotal)._format());
        qWarning() << "Pasted pictures refused, the paste's pictures pass its budget:" << m_xLimits.nTotal;
        // Addresses still waiting have no reply that could report them, so they are listed as
        // refused here before the queue is emptied.
        for (const QString& sUrl : m_vQueue)
            m_vRefused << QStringLiteral("%1 [%2]").arg(CAppWebResource::urlForLog(QUrl(sUrl)), sReason);
        m_vQueue.clear();
        // Iterates over a copy, because an abort can run onFinished() at once and that removes the
        // reply from m_vRunning. The QPointer turns null if a reply is deleted meanwhile.
        const QList<QPointer<QNetworkReply>> vRunning = m_vRunning;
        for (const QPointer<QNetworkReply>& p : vRunning)
            if (p)
                refuse(p, sReason);
    }

    // The single end of each download, whether it succeeded, failed or was aborted. It frees the
    // slot, sorts the result into m_vArrived or m_vRefused and calls next().
    void onFinished(QNetworkReply* pReply, const QString& sUrl)
    {
        --m_nRunning;
        m_vRunning.removeAll(pReply);
        // Adds what came after the last readyRead. Taking the entries out of both maps also leaves
        // no key behind for a reply about to be deleted.
        const QByteArray xBytes = m_mBytes.take(pReply) + pReply->readAll();
        QString sReason = m_mReasons.take(pReply);
        const int nStatus = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Drops parameters: "image/png; charset=x" gives "image/png", which is also the type
        // written into the data URL.
        const QString sType = pReply->header(QNetworkRequest::ContentTypeHeader)
                                  .toString()
                                  .section(QLatin1Char(';'), 0, 0)
                                  .trimmed();
        // The first matching reason wins, from our own refusal through transport error, redirect,
        // status and type to the content. The picture check comes last because it draws on the
        // page's budget, so a download refused earlier costs no pixels. A 204, which is no error
        // to Qt, ends as "answered 204".
        if (sReason.isEmpty() && pReply->error() != QNetworkReply::NoError)
            sReason = pReply->errorString();
        else if (sReason.isEmpty() && nStatus >= 300 && nStatus < 400)
            sReason = QStringLiteral("redirected, not followed");
        else if (sReason.isEmpty() && nStatus != 200)
            sReason = QStringLiteral("answered %1").arg(nStatus);
        else if (sReason.isEmpty() && !sType.startsWith(QLatin1String("image/"), Qt::CaseInsensitive))
            sReason = QStringLiteral("no picture");
        else if (sReason.isEmpty() &&
                 (xBytes.isEmpty() || !CAppWebResource::isImageServable(xBytes, QUrl(sUrl), m_xCtx)))
            sReason = QStringLiteral("no picture within the bounds");
        if (sReason.isEmpty())
            m_vArrived.push_back({sUrl, QStringLiteral("data:%1;base64,").arg(sType) +
                                            QString::fromLatin1(xBytes.toBase64())});
        else
            m_vRefused << QStringLiteral("%1 [%2]").arg(CAppWebResource::urlForLog(QUrl(sUrl)), sReason);
        // Deferred, because this runs inside a signal of the reply itself.
        pReply->deleteLater();
        next();
    }

    // Ends the paste: the pictures go in first and the message follows, so an open box does not
    // hold them back.
    void finish()
    {
        if (m_bFinished)
            return;
        m_bFinished = true;
        // Takes effect once control is back in the event loop, so the members can still be used
        // below.
        deleteLater();
        if (!m_pEdit || m_pEdit->url() != m_xPage)
            return; // another document by now: nothing goes into it
        if (!m_vArrived.empty()) {
            // Addresses and data travel as named arguments, so neither needs quoting in the
            // script. Two pictures give sUrl0, sDataUrl0, sUrl1 and sDataUrl1, and between
            // beginEdit and endEdit one embedImage call each; arg(i) fills both places of %1.
            QMap<QString, QString> mArgs;
            QString sScript = QStringLiteral("dom.beginEdit();");
            for (size_t i = 0; i < m_vArrived.size(); ++i) {
                mArgs.insert(QStringLiteral("sUrl%1").arg(i), m_vArrived[i].sUrl);
                mArgs.insert(QStringLiteral("sDataUrl%1").arg(i), m_vArrived[i].sDataUrl);
                sScript += QStringLiteral("dom.embedImage(dom.arg('sUrl%1'), dom.arg('sDataUrl%1'));").arg(i);
            }
            m_vArrived.clear();
            m_pEdit->jsEval(sScript + QStringLiteral("dom.endEdit(300);"), mArgs);
        }
        if (m_vRefused.isEmpty())
            return;
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Warn.PastedImagesNotDownloaded"),
                                  QStringLiteral("Not every picture of the paste was downloaded; those keep "
                                                 "their web addresses.")),
                     QString(), false, 0, m_pEdit);
        // With 14 refused, ten lines are shown and then "... (14)": the number is the total, not
        // the rest.
        constexpr int kShown = 10;
        xBox.m_vMsgLines << m_vRefused.mid(0, kShown);
        if (m_vRefused.size() > kShown)
            xBox.m_vMsgLines << QStringLiteral("... (%1)").arg(m_vRefused.size());
        xBox.warning();
    }

    QPointer<QHtmlEditQwk> m_pEdit;
    const QUrl m_xPage;
    QStringList m_vQueue;
    const QHtmlEditQwk::_CPasteDownloadLimits m_xLimits;
    _CWebRequestContext m_xCtx; // the page the pictures go into
    int m_nRunning = 0;
    qint64 m_nTotal = 0;
    bool m_bBudgetSpent = false;
    bool m_bFinished = false;
    // The replies spendBudget() has to abort; onFinished() takes each one out.
    QList<QPointer<QNetworkReply>> m_vRunning;
    QMap<QNetworkReply*, QByteArray> m_mBytes;
    QMap<QNetworkReply*, QString> m_mReasons;
    std::vector<_CArrived> m_vArrived;
    QStringList m_vRefused;
};
} // namespace

void QHtmlEditQwk::downloadInsertedImages(const QString& sHtml, bool bPrompt)
{
    // Only web addresses the inserted fragment itself names: the page's answer is not
    // trusted to choose what the program fetches.
    QStringList vUrls;
    // An address counts as named by the fragment if it stands there as it is or HTML-escaped, as
    // one with ?a=1&b=2 does when its & is written as an entity. Repeated addresses are dropped,
    // so a picture used twice is fetched once.
    for (const QVariant& v : jsEval(QStringLiteral("dom.remoteImagesInserted();")).toList()) {
        const QString sUrl = v.toString();
        const QString sScheme = QUrl(sUrl).scheme().toLower();
        if ((sScheme == QLatin1String("http") || sScheme == QLatin1String("https")) &&
            !vUrls.contains(sUrl) && (sHtml.contains(sUrl) || sHtml.contains(sUrl.toHtmlEscaped())))
            vUrls << sUrl;
    }
    if (vUrls.isEmpty())
        return;
    // The fragment is in the page already. Any answer but yes just leaves the pictures with their
    // web addresses.
    if (bPrompt) {
        QMsgBox xBox(
            QStringLiteral("Download %1 image(s) from the web and keep them in the note?").arg(vUrls.size()),
            QString(), false, 0, this);
        xBox.withoutCancel();
        if (!QMsgBox::isYes(xBox.confirm()))
            return;
    }
    (new _CPasteDownloads(this, vUrls))->start();
}

// The setting for the prompt counts only together with bDownload: without a download there is
// nothing to ask.
void QHtmlEditQwk::_insertHtmlText(const QString& sHtml, bool bFix, bool bDownload)
{
    _insertHtmlText(sHtml, bFix, bDownload, bDownload && g_xOpt.m_bAppPromptOnDownloadImages);
}

// Inserts without repairing the fragment and without downloads, unlike _pasteHtml, which asks for
// both.
bool QHtmlEditQwk::insertHtmlText(const QString& sHtml)
{
    if (isReadonly())
        return false;
    _insertHtmlText(sHtml, false, false, false);
    return true;
}

// False means that nothing was inserted: no HTML on the clipboard, an empty one, or a read-only
// editor.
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
    // Left null, the subtype lets QClipboard pick any kind of text and tells which one it took.
    QString sSubtype;
    QString sText = pClip->text(sSubtype, QClipboard::Clipboard);
    if (sSubtype == QLatin1String("html")) {
        // HTML goes through a QTextDocument, so its text is inserted and not its tags.
        QTextDocument xDoc;
        xDoc.setHtml(sText);
        sText = xDoc.toPlainText();
    }
    if (sText.isEmpty())
        return false;
    return insertPlainText(sText);
}

// HTML is taken here when the kind is "htm" or "html" in any case; other kinds go to the base
// class. A read-only editor refuses HTML without asking the base class.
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

// This and the moves below use the engine's Move actions, which drop a selection instead of
// extending it. replaceAll relies on that to search from the start.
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

// The address is allowed before the action is triggered, since the action itself starts the
// navigation. goBack and goForward keep the same order.
void QHtmlEditQwk::reload()
{
    allowNavigation(url());
    triggerAction(QWebPage::Reload);
}

void QHtmlEditQwk::goBack()
{
    // Without an earlier entry backItem() is not valid, so no address is allowed and the action
    // has nowhere to go.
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

// Rounds down to an even number by integer division: 4 stays 4, 5 gives 4 and 1 gives 0.
int QHtmlEditQwk::tabWidthForPlugin(int nTabWidth)
{
    return nTabWidth / 2 * 2;
}

void QHtmlEditQwk::insertTabChar()
{
    if (!QMainWndBase::s_pMainWnd)
        return;
    // The argument object belongs to this engine, so the script has to run in the same one, and
    // the engine is declared first to outlive the value.
    QJSEngine xEngine;
    QJSValue vArg = xEngine.newObject();
    vArg.setProperty(QStringLiteral("nTabWidth"), tabWidthForPlugin(g_xOpt.m_nHtmlEditTabWidth));
    QMainWndBase::s_pMainWnd->runPluginScriptByID(xEngine, QStringLiteral("p.Ins.TabChar"), vArg, false);
}

bool QHtmlEditQwk::findText(const QString& sPhrase, const _CFindOptions& xOpts)
{
    return QWebView::findText(sPhrase, findFlagsOf(xOpts));
}

// Replaces the selection only if it is an occurrence, then moves to the next one. With nothing
// selected the first call just finds and the second replaces. The result tells whether another
// occurrence was found, not whether one was replaced.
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
    // Without wrapping the loop ends with the document. With it, replacing "cat" by "cats" would
    // keep finding its own results.
    x.bWrapAround = false;
    if (!findText(sPhrase, x))
        return 0;
    int n = 0;
    do {
        const QString sSel = getSelText();
        // A hit whose normalized text differs from the phrase is neither replaced nor counted; the
        // next search goes on from it.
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
    // Highlights add up from call to call, so an empty phrase clears the old ones first and each
    // part below adds its own.
    findText(QString(), x);
    const QStringList vParts = matchPartsOf(m_sMatchPhrase, x.bWholeWords);
    for (const QString& s : vParts)
        findText(s, x);
    if (vParts.isEmpty())
        findText(QString(), x);
}

// "red|green  blue" gives three parts, and a phrase of separators alone gives none. For whole
// words the phrase stays one part, even when it is empty.
QStringList QHtmlEditQwk::matchPartsOf(const QString& sPhrase, bool bWholeWords)
{
    if (bWholeWords)
        return QStringList{sPhrase};
    static const QRegularExpression reSep(QStringLiteral("[|\\s]+"));
    return sPhrase.split(reSep, Qt::SkipEmptyParts);
}

// Opens the bracket that endContentEditing() closes, so the two calls belong in pairs.
void QHtmlEditQwk::beginContentEditing(const QString&)
{
    jsEval(QStringLiteral("dom.beginEdit();"));
}

void QHtmlEditQwk::endContentEditing()
{
    jsEval(QStringLiteral("dom.endEdit(100);"));
}
