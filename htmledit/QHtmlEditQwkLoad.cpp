// Getting a document into the HTML editor (by URL, as HTML text, as plain text) and
// readying each page once: the page scripts, the empty state, the read-only wish, the
// temporary background and the pending bookmark or scroll position.
#include "htmledit/QHtmlEditQwk.h"

#include "core/CssUtils.h"
#include "core/HtmlUtils.h"
#include "core/LocalFile.h"
#include "core/TextFile.h"
#include "htmledit/AppWebResource.h"
#include "htmledit/QNetAccManEx.h"
#include "model/DbItem.h"
#include "settings/AppSettings.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <QWebFrame>
#include <QWebSettings>

namespace {
// Matches a whole line that starts with //, # or ;. The multiline option lets it find such lines
// anywhere in a text, which scriptNamesOf() needs for its replacement.
const QRegularExpression& reCommentLine()
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\/\\/|#|;)(.*)$"),
                                       QRegularExpression::MultilineOption);
    return re;
}
} // namespace

// Lists the names in the order of the file, which is also the order in which _initDomScripts()
// joins the scripts. "# core", "dom.js", "; old" and "util" on four lines give dom.js and util.
QStringList QHtmlEditQwk::scriptNamesOf(const QString& sIni)
{
    QString s = sIni;
    s.replace(reCommentLine(), QString());
    QStringList vNames;
    static const QRegularExpression reBreaks(QStringLiteral("[\\r\\n]+"));
    for (const QString& sPart : s.split(reBreaks, Qt::SkipEmptyParts)) {
        const QString sName = sPart.trimmed();
        if (!sName.isEmpty() && !reCommentLine().match(sName).hasMatch())
            vNames << sName;
    }
    return vNames;
}

// Drops only lines that begin with //. A comment after code stays, and so does a // inside a
// string further along the line, as in an address. A line of a multi-line string that begins with
// // would be lost, so the page scripts must not have one.
QString QHtmlEditQwk::compactScript(const QString& sScript)
{
    static const QRegularExpression reComment(QStringLiteral("^\\s*(\\/\\/)(.*)$"),
                                              QRegularExpression::MultilineOption);
    static const QRegularExpression reBlank(QStringLiteral("[\\r\\n]{3,}"));
    QString s = sScript;
    s.replace(reComment, QString());
    // Three or more line break characters in a row shrink to one blank line.
    s.replace(reBlank, QStringLiteral("\n\n"));
    return s;
}

QString QHtmlEditQwk::htmlOfPlainText(const QString& sText)
{
    // The split keeps empty parts, so a line break at the end of the text adds a last blank line
    // and takes a one-line text to the branch with several.
    const QStringList vLines = _normalizeWebText(sText).split(QLatin1Char('\n'));
    QString sBody;
    if (vLines.size() == 1) {
        sBody = _CHtmlUtils::encode(vLines.first());
    } else {
        // A negative width means 8, while 0 removes the tabs. Tabs are replaced only in a text of
        // several lines.
        int nTab = g_xOpt.m_nHtmlEditTabWidth;
        if (nTab < 0)
            nTab = 8;
        const QString sTab(nTab, QLatin1Char(' '));
        QStringList vDivs;
        for (const QString& sLine : vLines) {
            // An empty div has no height, so a blank line needs the <br /> to stay visible. "a",
            // "" and "b" become three divs with the break in the middle one.
            if (sLine.trimmed().isEmpty())
                vDivs << QStringLiteral("<div><br /></div>");
            else
                vDivs << QStringLiteral("<div>") +
                             _CHtmlUtils::encode(QString(sLine).replace(QLatin1Char('\t'), sTab)) +
                             QStringLiteral("</div>");
        }
        sBody = vDivs.join(QLatin1Char('\n'));
    }
    return QStringLiteral("<html><body><div>") + sBody + QStringLiteral("</div></body></html>");
}

void QHtmlEditQwk::loadUrl(const QUrl& xUrlIn)
{
    qInfo().noquote() << "QHtmlEditQwk::loadUrl:" << CAppWebResource::urlForLog(xUrlIn);
    if (!xUrlIn.isValid() || xUrlIn.isEmpty())
        return;
    QUrl xUrl = xUrlIn;
    // Only the scheme is exchanged; host and path stay, and the page folder below is worked out
    // from them.
    if (xUrl.scheme() != CAppWebResource::s_sFileScheme)
        xUrl.setScheme(CAppWebResource::s_sFileScheme);

    _CTextCharFormat xFmt = g_xOpt.m_xHtmlEditDefTxtFmt;
    xFmt.applyDefaults(static_cast<const _CTextCharFormat&>(g_xOpt.m_xAppUI));
    const QColor clrBack = xFmt.m_clrBackground;
    // Until the page has loaded, the widget itself shows the background, through a style sheet
    // that _postInitialize() takes off again. Without a valid colour there is none.
    if (clrBack.isValid()) {
        if (g_xOpt.m_bAppTweakDumpAppQssToFile)
            qDebug().noquote() << "QWebView/BackColor:"
                               << QStringLiteral("rgba(%1,%2,%3,%4)")
                                      .arg(clrBack.red())
                                      .arg(clrBack.green())
                                      .arg(clrBack.blue())
                                      .arg(clrBack.alpha())
                               << clrBack.name() << QStringLiteral("value=%1").arg(clrBack.value())
                               << QStringLiteral("nLightness=%1").arg(clrBack.lightness());
        // The declarations all set the same property, and in a style sheet a later one overrides
        // an earlier one, so their order counts.
        QStringList vDecl;
        if (g_xOpt.isDarkMode())
            vDecl << QStringLiteral("background-color: %AppUIBackColorNoAlpha%;")
                  << QStringLiteral("background-color: %HtmlTextBackColorNoAlpha%;");
        else
            vDecl << QStringLiteral("background-color: %AppUIBackColor%;")
                  << QStringLiteral("background-color: %HtmlTextBackColor%;")
                  << QStringLiteral("background-color: %HtmlTextBackColorLighterNoAlpha%;")
                  << QStringLiteral("background-color: %HtmlTextBackColorMuchLighterNoAlpha%;")
                  << QStringLiteral("background-color: %HtmlTextBackColorMuchMuchLighterNoAlpha%;");
        QString sQss =
            g_xOpt.applyAppUiMacros(QStringLiteral("QWebView{%1}").arg(vDecl.join(QLatin1Char(' '))), true);
        sQss = _CCssUtils::eliminateRedundant(sQss);
        static const QRegularExpression reWs(QStringLiteral("[\\r\\n\\s]+"));
        // Removes every blank, including those inside a value, so a declaration whose value needs
        // spaces can't be added to this list.
        sQss.replace(reWs, QString());
        setStyleSheet(sQss);
        if (g_xOpt.m_bAppTweakDumpAppQssToFile)
            qDebug().noquote() << "qssTweaks:" << sQss;
    }

    // Has to be cleared for each new document, or _postInitialize() would take the new page for
    // one that is already set up.
    _setProperty(QStringLiteral("bInitCompleted"), false);
    // The folder of a local file the program opened: its neighbours may be served.
    page()->setProperty(QNetAccManEx::s_pszPropPageFolder,
                        xUrl.host().isEmpty() ? QFileInfo(xUrl.toLocalFile()).absolutePath() : QString());
    // Comes before load(), as it comes before setHtml() and setUrl() in the other ways to change
    // the page.
    allowNavigation(xUrl);
    load(xUrl);
    // A fallback beside onLoadFinished(). Should both get through, bInitCompleted keeps the setup
    // from running twice.
    if (!_isBlankPageUrl(xUrl.toString()))
        _schedulePostInitialization(1000);
}

void QHtmlEditQwk::setHtmlText(const QString& sHtml, const QUrl& xUrl)
{
    // HTML given as text has no folder, and the one of the document before must not stay in force.
    page()->setProperty(QNetAccManEx::s_pszPropPageFolder, QString());
    allowNavigation(xUrl, false);
    setHtml(sHtml, xUrl);
    if (!_isBlankPageUrl(xUrl.toString()))
        _schedulePostInitialization(300);
    setDirty(false);
    _setProperty(QStringLiteral("bInitCompleted"), false);
    // Does the setup at once if the page counts as loaded by now; otherwise it returns, and
    // onLoadFinished() or the timer above does it.
    _postInitialize();
}

void QHtmlEditQwk::setPlainText(const QString& sText, const QUrl& xUrl)
{
    _setProperty(QStringLiteral("bInitCompleted"), false);
    page()->setProperty(QNetAccManEx::s_pszPropPageFolder, QString());
    // The HTML is built here on both paths; a visible editor keeps the URL, so the page's
    // scripts run once it has loaded.
    const QUrl xBase = isVisible() ? xUrl : QUrl();
    allowNavigation(xBase, false);
    setHtml(htmlOfPlainText(sText), xBase);
    setDirty(false);
}

void QHtmlEditQwk::onLoadStarted()
{
    // Holds back _postInitialize() until onLoadFinished() sets it again.
    _setProperty(QStringLiteral("bDomLoaded"), false);
}

void QHtmlEditQwk::onLoadFinished(bool bOk)
{
    qInfo().noquote() << "htmlEdit::loadFinished:" << CAppWebResource::urlForLog(url())
                      << (bOk ? "[OK]" : "[Failed]");
    // Set after a failed load too, since the loading is over; the setup still needs a good load
    // and a URL.
    _setProperty(QStringLiteral("bDomLoaded"), true);
    if (bOk && url().isValid() && !url().isEmpty())
        _postInitialize();
}

void QHtmlEditQwk::_schedulePostInitialization(int nMs)
{
    // The frame is the timer's context, so the call is dropped if the frame is destroyed first. A
    // new document in the same frame does not cancel it, which is why _postInitialize() tests the
    // state again.
    QTimer::singleShot(nMs, page()->mainFrame(), [this]() { _postInitialize(); });
}

void QHtmlEditQwk::_postInitialize()
{
    const QUrl xUrl = url();
    if (!xUrl.isValid() || xUrl.isEmpty() || _isBlankPageUrl(xUrl.toString()))
        return;
    // A page still on its way is set up once it has loaded (onLoadFinished). A step due
    // before (the fallback of an earlier opening) would set up the page being replaced and
    // count the new one as done: no scripts of ours in it, its read-only state never applied.
    if (!isDomLoaded())
        return;
    if (!_property(QStringLiteral("bInitCompleted")).toBool()) {
        // The scripts come first, because the steps after it may call functions they define.
        _initDomScripts();
        _checkIfEmpty();
        moveToEndOfDoc();
        // Leaves the caret at the start after the visit to the end.
        moveToStartOfDoc();
        _highlightMatchOccurrences();
        // bDomReadonly holds the state wished for while the page was loading. It is applied only
        // when it differs from the present one.
        const bool bReadonly = _property(QStringLiteral("bDomReadonly")).toBool();
        if (bReadonly != isReadonly())
            setReadonly(bReadonly);
        // The temporary background from loadUrl() is no longer needed. The short delay keeps it in
        // place until the page has had time to paint.
        QTimer::singleShot(30, this, [this]() {
            if (!styleSheet().isEmpty())
                setStyleSheet(QString());
        });
        qInfo().noquote() << "htmlEdit::initCompleted:" << CAppWebResource::urlForLog(xUrl)
                          << QStringLiteral("devicePixelRatio=%1").arg(devicePixelRatioF())
                          << QStringLiteral("zoomFactor=%1").arg(page()->mainFrame()->zoomFactor());
        _setProperty(QStringLiteral("bInitCompleted"), true);
    }
    // Outside the block, so each further call tries a pending scroll again even though the setup
    // is done.
    _scrollDownAccordingly();
}

void QHtmlEditQwk::_initDomScripts()
{
    // Strictly true: an element of the document named so is no answer.
    if (jsEval(QStringLiteral("window.g_bDoneInitScripts === true;")).toBool())
        return;
    const QString sDir = g_xOpt.getScriptFilePath(QStringLiteral("dom"));
    const QString sIni = _CLocalFile::concatenate(sDir, QStringLiteral("scripts.ini"), QStringLiteral("/"));
    QStringList vNames;
    // Without the list file there are no names, and the script sent below consists of dom.init()
    // alone.
    if (QFileInfo::exists(sIni)) {
        vNames = scriptNamesOf(_CTextFile::load(sIni, QStringLiteral("auto")));
        qInfo().noquote() << "Scripts for <html>:" << vNames.join(QStringLiteral(" + "));
    }
    QString sCode;
    QStringList vMissing;
    for (const QString& sName : vNames) {
        // The extension is replaced, so a name may be listed with or without .js.
        const QString sPath = _CLocalFile::concatenate(
            sDir, _CLocalFile::changeExtension(sName.trimmed(), QStringLiteral("js")), QStringLiteral("/"));
        if (!QFileInfo::exists(sPath)) {
            vMissing << sPath;
            // A missing script does not stop the others; all missing paths are reported in one
            // warning after the loop.
            continue;
        }
        sCode += compactScript(_CTextFile::load(sPath, QStringLiteral("auto")));
        // The line breaks keep two scripts apart. If a file ended in a comment without a line
        // break, the next one would otherwise become part of that comment.
        sCode += QStringLiteral("\n\n");
    }
    if (!vMissing.isEmpty())
        qWarning().noquote() << "Required script file(s) missing: " + vMissing.join(QStringLiteral(", "));

    QMap<QString, QString> mArgs;
    QStringList vCss;
    // Only a document that belongs to a database item has style sheet links; otherwise the list is
    // passed on empty.
    if (m_pDbItem)
        vCss = m_pDbItem->cssLinksForDoc(docFile());
    mArgs.insert(QStringLiteral("vCssLinks"), vCss.join(QLatin1Char(';')));
    // The arguments are a map of strings, so switches travel as the words "true" and "false".
    mArgs.insert(QStringLiteral("bUseTocJs"),
                 g_xOpt.m_bMarkdownUseTocJs ? QStringLiteral("true") : QStringLiteral("false"));
    mArgs.insert(QStringLiteral("sTocCaption"), g_xOpt.msgOf(QStringLiteral("Info.Hint.TableOfContents"),
                                                             QStringLiteral("Table of Contents")));
    mArgs.insert(QStringLiteral("bHighlightThreads"), QStringLiteral("true"));
    mArgs.insert(QStringLiteral("bDblClickCodeToCopy"),
                 g_xOpt.m_bHtmlEditDblClickCodeToCopy ? QStringLiteral("true") : QStringLiteral("false"));
    // All scripts and the start call go in one evaluation, with dom.init() last because the
    // scripts must have defined it.
    jsEval(sCode + QStringLiteral("\n\ndom.init();"), mArgs);
}

bool QHtmlEditQwk::_scrollDownAccordingly()
{
    bool bDone = false;
    // An anchor goes before a stored position. While an anchor is pending the position is not
    // tried, even if the anchor is not found.
    if (!m_sAnchorToScroll.isEmpty())
        bDone = triggerBookmarkAnchor(m_sAnchorToScroll);
    else if (m_xPosToScroll.first > 0 || m_xPosToScroll.second > 0)
        bDone = _scrollTo(m_xPosToScroll);
    // On failure both targets are kept, so that the next _postInitialize() can try again, for
    // instance once the page is high enough. On success both are dropped, or a later call would
    // pull the user back.
    if (!bDone)
        return false;
    m_sAnchorToScroll.clear();
    m_xPosToScroll = qMakePair(qlonglong(0), qlonglong(0));
    return true;
}

void QHtmlEditQwk::clearContents()
{
    if (!url().isEmpty()) {
        stop();
        // A page that is already blank is not loaded again.
        if (!_isBlankPageUrl(url().toString())) {
            allowNavigation(QUrl(QStringLiteral("about:blank")), false);
            setUrl(QUrl(QStringLiteral("about:blank")));
        }
        QWebSettings::clearMemoryCaches();
        // Records the page as loaded, empty and unchanged at once, without waiting for the blank
        // page to report. The keys are in upper case because they go straight into the map, not
        // through _setProperty().
        m_mProperties.insert(QStringLiteral("BDOMLOADED"), true);
        m_mProperties.insert(QStringLiteral("BDOMEMPTY"), true);
        m_mProperties.insert(QStringLiteral("BDOMDIRTY"), false);
    }
    _CEditInterface::clearContents();
}
