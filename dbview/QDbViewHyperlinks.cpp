// Following links (database hyperlinks into this or another database, local files,
// anchors, mail and web addresses, the format picker's internal commands) and the
// hyperlink and insert commands on the current document.
#include "dbview/QDbView.h"

#include "core/HtmlUtils.h"
#include "core/LocalFile.h"
#include "core/Url.h"
#include "dialogs/QDlgBrowseOutline.h"
#include "dialogs/QDlgCustomTimeStamp.h"
#include "dialogs/QDlgEditHyperlink.h"
#include "dialogs/QDlgInsSymbol.h"
#include "dialogs/QDlgPickEntries.h"
#include "htmledit/AppWebResource.h"
#include "htmledit/QHtmlEditQwk.h"
#include "model/DbItem.h"
#include "model/DbItems.h"
#include "model/DbLayout.h"
#include "panes/QDbOutlineView.h"
#include "settings/AppSettings.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"
#include "widgets/TempValueChange.h"
#include "widgets/UiChoices.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMimeType>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {
// Why a link failed, for the failure box (none when the user declined it).
enum class _TLinkResult { Failed, Opened, Unresolved, Declined };

bool startsWithNoCase(const QString& s, const char* psz)
{
    return s.startsWith(QLatin1String(psz), Qt::CaseInsensitive);
}

// A mail address, with or without "mailto:".
const QRegularExpression& mailPattern()
{
    static const QRegularExpression s_re(
        QStringLiteral("^(mailto:)?[a-z0-9_+.-]{1,32}@([a-z0-9_-]+\\.){1,5}([a-z]{2,6})$"),
        QRegularExpression::CaseInsensitiveOption);
    return s_re;
}

// A link with a scheme ("mailto:x@y?body=...", "tel:", "urn:" have no "//"). A single
// letter before the colon is a drive ("C:\..."), not a scheme.
bool hasScheme(const QString& s)
{
    static const QRegularExpression s_re(QStringLiteral("^[a-z][a-z0-9+.-]+:"),
                                         QRegularExpression::CaseInsensitiveOption);
    return s_re.match(s).hasMatch();
}

// A reference of the document itself: no scheme, no anchor, no mail address, and not a
// web address written as text ("www.", as the editors detect it in text).
bool isDocumentReference(const QString& s)
{
    return !s.isEmpty() && !s.startsWith(QLatin1Char('#')) && !hasScheme(s) &&
           !mailPattern().match(s).hasMatch() && !startsWithNoCase(s, "www.");
}
} // namespace

bool QDbView::opensOutsideWithoutAsking(const QUrl& xTarget)
{
    const QString sScheme = xTarget.scheme().toLower();
    if (sScheme == QLatin1String("http") || sScheme == QLatin1String("https"))
        return true;
    if (sScheme != QLatin1String("mailto"))
        return false;
    // Mail programs take a local file to attach from the link ("attach=", "attachment=").
    // They split the link at "?", "&" and ";", skip "amp;", read past "#" and decode it, so
    // a key the query parser does not see still counts: any "attach" after the first
    // separator of the decoded link makes it a local file going out.
    QString sText = QString::fromUtf8(xTarget.toEncoded());
    for (int i = 0; i < 8; ++i) {
        const QString sDecoded = QUrl::fromPercentEncoding(sText.toUtf8());
        if (sDecoded == sText)
            break;
        sText = sDecoded;
    }
    static const QRegularExpression s_reSeparator(QStringLiteral("[?&;#]"));
    const int iSep = sText.indexOf(s_reSeparator);
    return iSep < 0 || !sText.mid(iSep).contains(QLatin1String("attach"), Qt::CaseInsensitive);
}

QUrl QDbView::mailLinkToHandOut(const QUrl& xMail)
{
    // What a mail program reads but does not split at stays as it is in a value.
    static const QByteArray s_xKeepInAddress("@,.+!$'()*");
    static const QByteArray s_xKeepInValue("/:@,.+!$'()*");
    QByteArray xOut = QByteArrayLiteral("mailto:") +
                      QUrl::toPercentEncoding(xMail.path(QUrl::FullyDecoded), s_xKeepInAddress);
    QList<QByteArray> vItems;
    for (const auto& x : QUrlQuery(xMail).queryItems(QUrl::FullyDecoded))
        vItems << QUrl::toPercentEncoding(x.first) + '=' + QUrl::toPercentEncoding(x.second, s_xKeepInValue);
    if (!vItems.isEmpty())
        xOut += '?' + vItems.join('&');
    return QUrl::fromEncoded(xOut, QUrl::StrictMode);
}

bool QDbView::askOutsideOpen(const QStringList& vLines)
{
    QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.OpenLinkOutside"),
                              QStringLiteral("Opening the link with the program the system chooses for it; "
                                             "Proceed?")),
                 QString(), false, 0, QMainWndBase::s_pMainWnd);
    xBox.m_vMsgLines << vLines << QString()
                     << g_xOpt.msgOf(
                            QStringLiteral("Prompt.Info.OpenLinkOutside"),
                            QStringLiteral("The link is written in the database, which may come from "
                                           "someone else: open it only if you know where it leads."));
    xBox.withoutCancel();
    xBox.defaultToNo();
    const bool bYes = QMsgBox::isYes(xBox.confirm());
    m_bOutsideOpenDeclined = !bYes;
    return bYes;
}

bool QDbView::confirmOutsideOpen(const QString& sLink, const QUrl& xTarget)
{
    m_bOutsideOpenDeclined = false;
    if (opensOutsideWithoutAsking(xTarget))
        return true;
    const QString sTarget =
        xTarget.isLocalFile() ? QDir::toNativeSeparators(xTarget.toLocalFile()) : xTarget.toDisplayString();
    QStringList vLines{sLink.trimmed()};
    if (sTarget != sLink.trimmed())
        vLines << QStringLiteral("-> ") + sTarget;
    return askOutsideOpen(vLines);
}

bool QDbView::confirmStoredFileOpen(const QString& sQsfFn)
{
    m_bOutsideOpenDeclined = false;
    const QString sName = _CLocalFile::leafOf(sQsfFn);
    // The type as the desktop finds it: by the name, and by the first bytes where the name
    // does not settle it.
    QByteArray xHead(4096, '\0');
    const qint64 n = m_pDb ? m_pDb->exportFileToMem(sQsfFn, xHead.data(), xHead.size()) : -1;
    xHead.truncate(n > 0 ? int(n) : 0);
    const QMimeType xType = QMimeDatabase().mimeTypeForFileNameAndData(sName, xHead);
    const QString sType = xType.comment().isEmpty() || xType.comment() == xType.name()
                              ? xType.name()
                              : QStringLiteral("%1 (%2)").arg(xType.comment(), xType.name());
    return askOutsideOpen(
        {sName,
         g_xOpt.msgOf(QStringLiteral("Prompt.Info.StoredFileType"), QStringLiteral("Type: %sFileType%"))
             .replace(QStringLiteral("%sFileType%"), sType)});
}

// ---- following a link ----

bool QDbView::_executeInternalCommands(const QString& sUrl)
{
    const QUrl xUrl(sUrl, QUrl::TolerantMode);
    if (xUrl.host(QUrl::FullyDecoded).toLower() != CAppWebResource::s_sInternalCommand)
        return false;
    // Only the program's own format picker, shown in the HTML editor, may run a command;
    // the same link anywhere else (a stored document, a pasted link) is swallowed.
    // The editor shows the picker under the "file" scheme (as it loads every page), so the
    // page is recognised by what it is: a program page whose resource tag is the picker's.
    _CEditInterface* E = curContentEditor();
    const bool bFromPicker =
        E && E->isHtmlEdit() && m_pHtmlEdit && QHtmlEditQwk::isProgramPageUrl(m_pHtmlEdit->url()) &&
        CAppWebResource::appResTag(m_pHtmlEdit->url()) == CAppWebResource::s_sDocFmtPicker;
    if (!bFromPicker) {
        qWarning().noquote() << "Internal command ignored outside the format picker:"
                             << _CUrl::redactedForLog(sUrl);
        return true;
    }
    const QUrlQuery xQuery(xUrl);
    const QString sCmd = xQuery.queryItemValue(QStringLiteral("cmd"), QUrl::FullyDecoded);
    const QString sExt = xQuery.queryItemValue(QStringLiteral("ext"), QUrl::FullyDecoded);
    const int nDef = xQuery.queryItemValue(QStringLiteral("def")).toInt();
    static const QStringList s_vFormats{QStringLiteral("html"), QStringLiteral("qrich"),
                                        QStringLiteral("txt"), QStringLiteral("md")};
    if (sCmd == QLatin1String("newnote") && s_vFormats.contains(sExt)) {
        prepareForNewItemContent(m_pOutlineView ? m_pOutlineView->curPath() : QString(), sExt);
        if (nDef != 0)
            g_xOpt.m_sContentDefContentType = sExt;
        if (_CEditInterface* p = curContentEditor())
            p->setFocus();
    }
    return true;
}

bool QDbView::openHyperlink(const QString& sUrl)
{
    if (sUrl.isEmpty())
        return false;
    qDebug().noquote() << "DbView/openHyperlink:" << _CUrl::redactedForLog(sUrl);
    QString s = sUrl.trimmed();
    if (_executeInternalCommands(s))
        return true;
    m_bOutsideOpenDeclined = false;

    _CEditInterface* E = curContentEditor();
    QString sFolder = E ? E->m_sCurDocPath : QString();
    if (sFolder.isEmpty() && m_pOutlineView)
        sFolder = m_pOutlineView->curPath();
    // A link without a scheme is resolved against the document's entry URL, as the web view
    // resolves the links of a page (the rich editor and the link commands hand it over as
    // written): "evil.sh" is a file of the document's item, never a web host.
    if (m_pDb && isDocumentReference(s)) {
        const QString sDoc = E ? E->docFile() : QString();
        const QUrl xBase =
            !sDoc.isEmpty() ? m_pDb->makeUrlForQsfFileToOpenInplace(sDoc)
            : !sFolder.isEmpty()
                ? m_pDb->makeUrlForQsfFileToOpenInplace(_CLocalFile::ensureTrailingSlash(sFolder))
                : QUrl();
        // "./" keeps a drive letter or a colon in the name from being read as a scheme.
        const QUrl xRef(s.startsWith(QLatin1Char('/')) ? s : QStringLiteral("./") + s, QUrl::TolerantMode);
        if (xBase.isValid() && !xBase.isEmpty() && xRef.isValid())
            s = xBase.resolved(xRef).toString();
    }

    // A link the HTML editor resolved against the document's own folder becomes a
    // database hyperlink to that file. Without an editor folder the outline's current
    // item serves as both the base and the link's item.
    static const QRegularExpression s_reScheme(QStringLiteral("^([\\w\\d]{1,32})://(.*)$"));
    const QRegularExpressionMatch mScheme = s_reScheme.match(s);
    if (m_pDb && !sFolder.isEmpty() && mScheme.hasMatch()) {
        QUrl U = m_pDb->makeUrlForQsfFileToOpenInplace(_CLocalFile::ensureTrailingSlash(sFolder));
        U.setScheme(mScheme.captured(1));
        const QString B = _CLocalFile::dirOf(U.toString(), true);
        const QString sLeaf = _CLocalFile::leafOf(s);
        if (!B.isEmpty() && s.startsWith(B) && !sLeaf.isEmpty()) {
            const QString H =
                m_pDb->makeHyperlinkOfQsfEntry(QString(), _CLocalFile::ensureTrailingSlash(sFolder),
                                               _CUrl::unescape(sLeaf), QString(), true);
            if (!H.isEmpty())
                s = H;
        }
    }

    _TLinkResult nRes = _TLinkResult::Failed;
    if (startsWithNoCase(s, "kvx://")) {
        s.replace(0, 3, QStringLiteral("kvx")); // the scheme in any letter case
        _CDbItem::_CKvxHyperlinkInfo I;
        const bool bParsed = m_pDb && m_pDb->parseKvxHyperlink(s, I);
        const bool bNamesSomething =
            bParsed && (I.m_nItemId != -1 || !I.m_sQsfPath.isEmpty() || !I.m_sFileName.isEmpty() ||
                        I.m_nBkmkId != -1 || !I.m_sLabelPath.isEmpty());
        if (bNamesSomething) {
            const QString P = I.dbPath(m_pDb);
            const QString Q = I.dbPathSmart(m_pDb);
            if (P != Q)
                qWarning().noquote() << "Database file relocated:" << P << "-->"
                                     << (Q.isEmpty() ? QStringLiteral("Not found") : Q);
            // A link into another database: the found file, else the one the link names
            // (a missing database is offered for relocation, not opened here).
            const QString sOther = !Q.isEmpty() ? Q : P;
            if (!sOther.isEmpty() && !_CLocalFile::isEquivalent(sOther, dbFile())) {
                if (!Q.isEmpty() && QFileInfo(Q).isFile()) {
                    _CUrl xLink(s);
                    QStringList vNames = _CDbItem::aliasesOfDbPathForUri();
                    vNames << QStringLiteral("dbid");
                    xLink.removeArguments(vNames);
                    emit openHyperlinkCrossDb(Q, xLink.toString());
                    return true;
                }
                QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.OpenHyperlinkCrossDb"),
                                          QStringLiteral("The target database file not found. Do you want to "
                                                         "re-locate it with in the local file system?")),
                             QString(), false, 0, QMainWndBase::s_pMainWnd);
                xBox.m_vMsgLines << P;
                if (!Q.isEmpty() && Q != P)
                    xBox.m_vMsgLines << Q;
                if (QMsgBox::isYes(xBox.confirm())) {
                    const QString N = _CUiChoices::getOpenFileName(
                        QMainWndBase::s_pMainWnd,
                        g_xOpt.msgOf(QStringLiteral("Dlg.OpenFile.RelocateDb"),
                                     QStringLiteral("Relocate target database")),
                        _CLocalFile::dirOf(P, false),
                        QStringLiteral("Tarnel databases (*.kvx);;All files (*.*)"));
                    if (!N.isEmpty() && N != P && !P.isEmpty() && m_pDb->m_xDbRefs.changePath(P, N) != -1)
                        (void)openHyperlink(s);
                }
                return false;
            }
            if (!I.labelPath().isEmpty()) {
                nRes = setCurLabelItem(I.labelPath(), true) ? _TLinkResult::Opened : _TLinkResult::Failed;
            } else if (I.m_nBkmkId != -1) {
                nRes = triggerBookmarkItem(long(I.m_nBkmkId)) ? _TLinkResult::Opened
                       : m_bOutsideOpenDeclined               ? _TLinkResult::Declined
                                                              : _TLinkResult::Failed;
            } else {
                const QString T = I.qsfPath(m_pDb);
                if (!P.isEmpty() && !I.isSameDb(m_pDb, false))
                    qWarning().noquote() << "Hyperlink may be inconsistent:" << _CUrl::unescape(s);
                if (!T.isEmpty()) {
                    bool bOk;
                    if (I.m_sFileName.isEmpty() || isDefNoteFn(I.m_sFileName, true))
                        bOk = setCurInfoItem(T, QString(), true);
                    else
                        bOk = openQsfFileExternally(_CLocalFile::concatenate(T, I.m_sFileName));
                    nRes = bOk                      ? _TLinkResult::Opened
                           : m_bOutsideOpenDeclined ? _TLinkResult::Declined
                                                    : _TLinkResult::Failed;
                }
            }
        }
    } else if (startsWithNoCase(s, "file://")) {
        const QString p = _CUrl::unescape(s);
        QString L = _CUrl::toLocalFile(p, true);
        qDebug().noquote() << "toLocalFile:" << p << "==>" << L;
        if (!L.isEmpty()) {
            bool bUnresolved = false;
            if (L.startsWith(QLatin1String("/${")) || L.startsWith(QLatin1String("${")) ||
                L.startsWith(QLatin1String("./"))) {
                if (m_pDb)
                    L = m_pDb->evalRelativePath(L);
                bUnresolved = L.startsWith(QLatin1String("/${")) || L.startsWith(QLatin1String("${"));
            } else if (L.startsWith(QLatin1String("//"))) {
                L = QDir::toNativeSeparators(L);
            }
            if (bUnresolved) {
                nRes = _TLinkResult::Unresolved;
            } else {
                const QUrl xUrl = QUrl::fromLocalFile(L);
                if (!xUrl.isValid())
                    nRes = _TLinkResult::Failed;
                else if (!confirmOutsideOpen(sUrl, xUrl))
                    nRes = _TLinkResult::Declined;
                else
                    nRes = QDesktopServices::openUrl(xUrl) ? _TLinkResult::Opened : _TLinkResult::Failed;
            }
        }
    } else if (s.startsWith(QLatin1Char('#'))) {
        const QString sName = s.mid(1);
        if (!sName.isEmpty() && E && E->triggerBookmarkAnchor(sName))
            nRes = _TLinkResult::Opened;
    } else {
        // A link with a scheme is opened as written; only a text without one (a "www."
        // address, or a document without an entry URL) is taken as a web address.
        const bool bMail = mailPattern().match(s).hasMatch();
        if (bMail && !startsWithNoCase(s, "mailto:"))
            s = QStringLiteral("mailto:%1").arg(s);
        else if (!bMail && !hasScheme(s))
            s = QStringLiteral("http://%1").arg(s);
        qDebug().noquote() << "Open link:" << _CUrl::redactedForLog(s);
        QUrl xUrl(s, QUrl::TolerantMode);
        if (xUrl.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0)
            xUrl = mailLinkToHandOut(xUrl);
        if (!confirmOutsideOpen(sUrl, xUrl))
            nRes = _TLinkResult::Declined;
        else
            nRes = QDesktopServices::openUrl(xUrl) ? _TLinkResult::Opened : _TLinkResult::Failed;
    }

    if (nRes == _TLinkResult::Opened)
        return true;
    if (nRes == _TLinkResult::Declined)
        return false;
    QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.OpenHyperlink"),
                              QStringLiteral("Failed to open the link.")),
                 QString(), false, 0, QMainWndBase::s_pMainWnd);
    xBox.m_vMsgLines << s;
    if (nRes == _TLinkResult::Unresolved)
        xBox.m_vMsgLines << QString()
                         << g_xOpt.msgOf(
                                QStringLiteral("Prompt.Info.UnresolvedRelativePath"),
                                QStringLiteral("You may want to define a variable to resolve the relative "
                                               "path by selecting [File - Maintenance - Define relative path "
                                               "variable] menu item."));
    xBox.warning();
    return false;
}

void QDbView::onOpenHyperlink(const QUrl& xUrl)
{
    // A page's script can click its own links (or a frame's); a link of the HTML editor is
    // followed only as the user's click or Enter in the editor.
    if (m_pHtmlEdit && sender() == m_pHtmlEdit->page() && !m_pHtmlEdit->takeUserLinkGesture(xUrl)) {
        qWarning().noquote() << "Link ignored without the user's click or key:"
                             << _CUrl::redactedForLog(xUrl.toString());
        return;
    }
    QUrl u = xUrl;
    _CEditInterface* E = curContentEditor();
    // A file link clicked in an HTML document being edited: the link at the cursor counts.
    if (E && E->isHtmlEdit() && !u.isEmpty() && !E->isReadonly() &&
        u.scheme().toLower() == QLatin1String("file"))
        u = QUrl();
    if (u.isEmpty())
        openCurHyperlink();
    else
        openHyperlink(u.toString());
}

// ---- hyperlink commands ----

QString QDbView::askHyperlink(const QString& sUrl, const QString& sDocPath, bool* pOk)
{
    QDlgEditHyperlink xDlg(QMainWndBase::s_pMainWnd, sUrl, m_pDb, sDocPath);
    const bool bOk = xDlg.exec() == QDialog::Accepted;
    if (pOk)
        *pOk = bOk;
    return bOk ? xDlg.url() : QString();
}

QString QDbView::curHyperlink() const
{
    _CEditInterface* E = curContentEditor();
    if (!E)
        return QString();
    return E->hasSelection() ? E->getSelectedHyperlink(true) : E->getCurrentHyperlink(true);
}

void QDbView::editCurHyperlink()
{
    _CEditInterface* E = curContentEditor();
    if (!E || E->isReadonly())
        return;
    const bool bSel = E->hasSelection();
    QString sUrl;
    if (bSel) {
        sUrl = E->getSelectedHyperlink(false);
        if (sUrl.isEmpty())
            sUrl = E->getSelectedHyperlink(true);
    } else {
        sUrl = E->getCurrentHyperlink(false);
        if (sUrl.isEmpty())
            sUrl = E->getCurrentHyperlink(true);
        if (sUrl.isEmpty())
            return;
    }
    bool bOk = false;
    const QString sNew = askHyperlink(sUrl, E->m_sCurDocPath, &bOk).trimmed();
    if (!bOk || sNew == sUrl)
        return;
    if (sNew.isEmpty())
        E->cancelHyperlink();
    else if (bSel)
        E->makeHyperlink(sNew);
    else
        E->changeHyperlink(sNew);
}

void QDbView::cancelCurHyperlink()
{
    _CEditInterface* E = curContentEditor();
    if (!E)
        return;
    QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.CancelHyperlink"),
                              QStringLiteral("Cancelling the hyperlink; Proceed?")),
                 QString(), false, 0, QMainWndBase::s_pMainWnd);
    xBox.m_vMsgLines << E->getCurrentHyperlink(false);
    xBox.defaultToYes();
    if (QMsgBox::isYes(xBox.confirm()))
        E->cancelHyperlink();
}

void QDbView::openCurHyperlink()
{
    const QString sUrl = curHyperlink();
    if (!sUrl.isEmpty())
        openHyperlink(sUrl);
}

void QDbView::copyCurHyperlink()
{
    QString sUrl = curHyperlink();
    QClipboard* pClip = QApplication::clipboard();
    if (sUrl.isEmpty() || !pClip)
        return;
    if (startsWithNoCase(sUrl, "file://")) {
        const QString sRest = sUrl.mid(7);
        if (!sRest.isEmpty()) {
            QString sPath = _CUrl::unescape(sRest);
            if (m_pDb)
                sPath = m_pDb->evalRelativePath(sPath);
            sUrl = _CUrl::fromLocalFile(sPath, true, QByteArray(), QByteArray());
        }
    }
    if (sUrl.isEmpty())
        return;
    auto* pData = new QMimeData;
    pData->setText(sUrl);
    // The URL is escaped in the attribute as well as in the text.
    const QString sEnc = _CHtmlUtils::encode(sUrl);
    pData->setHtml(QStringLiteral("<a href='") + sEnc + QStringLiteral("' target='_blank'>") + sEnc +
                   QStringLiteral("</a>"));
    pClip->setMimeData(pData, QClipboard::Clipboard);
}

// ---- insert commands ----

void QDbView::insertSymbol()
{
    _CEditInterface* E = curContentEditor();
    if (!E || E->isReadonly())
        return;
    QDlgInsSymbol xDlg(QMainWndBase::s_pMainWnd);
    if (xDlg.exec() == QDialog::Accepted)
        E->insertHtmlText(xDlg.selectedEntity());
}

void QDbView::insertCustomTimeStamp()
{
    _CEditInterface* E = curContentEditor();
    if (!E || E->isReadonly())
        return;
    QDlgCustomTimeStamp xDlg(QMainWndBase::s_pMainWnd);
    if (xDlg.exec() == QDialog::Accepted && !xDlg.m_sResult.isEmpty())
        E->insertPlainText(xDlg.m_sResult);
}

void QDbView::insertItemLink()
{
    _CEditInterface* E = curContentEditor();
    if (!E || E->isReadonly())
        return;
    QString sItem, sDbFile;
    {
        // The browser shows its tree in the default look, with detailed tooltips.
        _CTempValueChange<_CTreeViewDispAttr> xOutlineLook(&g_xOpt.m_xNavOutline, _CTreeViewDispAttr());
        _CTempValueChange<bool> xTooltip(&g_xOpt.m_bNavOutlineTooltipDetailed, true);
        QDlgBrowseOutline xDlg(
            QMainWndBase::s_pMainWnd, nullptr, QString(),
            g_xOpt.msgOf(QStringLiteral("Dlg.BrowseOutline.Hyperlink.Caption"),
                         QStringLiteral("Hyperlink to info item ...")),
            g_xOpt.msgOf(QStringLiteral("Dlg.BrowseOutline.Hyperlink.Descr"),
                         QStringLiteral("Please select a target info item to make hyperlink")));
        xDlg.setAllowSelf(true);
        xDlg.setAllowParent(true);
        xDlg.setAllowChildren(true);
        xDlg.setMultiSelect(false);
        xDlg.setReadonly(true);
        QString sInit = E->m_sCurDocPath;
        if (sInit.isEmpty() && m_pOutlineView)
            sInit = m_pOutlineView->curPath();
        xDlg.setInitPath(sInit);
        if (xDlg.exec() != QDialog::Accepted)
            return;
        sItem = xDlg.chosenInfoItem();
        sDbFile = xDlg.chosenDbFile();
    }
    const int i = g_vDbItems.indexOf(sDbFile);
    _CDbItem* pTarget = i >= 0 ? g_vDbItems.at(i) : nullptr;
    if (!pTarget || !m_pDb)
        return;
    const QString sTitle = pTarget->getHint(sItem, QStringLiteral("...."));
    const QString sDbPath = _CLocalFile::isEquivalent(sDbFile, dbFile()) ? QString() : sDbFile;
    const QString sUrl = m_pDb->makeHyperlinkOfQsfEntry(sDbPath, sItem, QString(), sTitle, false);
    if (!sUrl.isEmpty())
        E->_insertUrl(sUrl, sTitle);
}

QString QDbView::attachmentLinksHtml(const QList<QPair<QString, QString>>& vLinks, bool bSingle)
{
    QString sHtml;
    for (const auto& x : vLinks) {
        QString sPiece;
        if (bSingle) {
            sPiece =
                QStringLiteral("<span>&nbsp;</span><a href='%sUrl%'>%sLabelText%</a><span>&nbsp;</span>");
        } else {
            if (!sHtml.isEmpty())
                sHtml += QLatin1Char('\n');
            sPiece = QStringLiteral("<div><a href='%sUrl%'>%sLabelText%</a></div>");
        }
        sPiece.replace(QStringLiteral("%sUrl%"), x.first)
            .replace(QStringLiteral("%sLabelText%"), _CHtmlUtils::encode(x.second));
        sHtml += sPiece;
    }
    return sHtml;
}

void QDbView::insertAttachmentLink()
{
    _CEditInterface* E = curContentEditor();
    if (!E || E->isReadonly() || !m_pDb)
        return;
    QStringList vChosen;
    {
        _CTempValueChange<_CTreeViewDispAttr> xOutlineLook(&g_xOpt.m_xNavOutline, _CTreeViewDispAttr());
        _CTempValueChange<_CTreeViewDispAttr> xListLook(&g_xOpt.m_xRelationAttachment, _CTreeViewDispAttr());
        QDlgSelectAttachments xDlg(
            QMainWndBase::s_pMainWnd, m_pDb, QString(),
            g_xOpt.msgOf(QStringLiteral("Dlg.SelectAttachment.InsHyperlink.Caption"),
                         QStringLiteral("Hyperlink to attachment")),
            g_xOpt.msgOf(QStringLiteral("Dlg.SelectAttachment.InsHyperlink.Descr"),
                         QStringLiteral("Please select a target attachment to make hyperlink")),
            E->m_sCurDocPath, true);
        if (xDlg.exec() != QDialog::Accepted)
            return;
        vChosen = xDlg.chosenAttachments();
    }
    QList<QPair<QString, QString>> vLinks;
    for (const QString& P : vChosen) {
        const QString sName = m_pDb->getName(P);
        const QString sUrl =
            m_pDb->makeHyperlinkOfQsfEntry(QString(), _CLocalFile::dirOf(P, true), sName, QString(), false);
        if (!sUrl.isEmpty())
            vLinks << qMakePair(sUrl, sName);
    }
    const QString sHtml = attachmentLinksHtml(vLinks, vChosen.size() == 1);
    if (!sHtml.isEmpty())
        E->insertHtmlText(sHtml);
}

void QDbView::editHtmlSrcInplace()
{
    _CEditInterface* E = curContentEditor();
    if (!E || !(E->isHtmlEdit() || E->isRichEdit()))
        return;
    const QString sDoc = E->docFile();
    if (sDoc.isEmpty())
        return;
    _CTempValueChange<bool> xEdit(&g_xOpt.m_bContentOpenInEditModeDefContents, true);
    openQsfFileWithPlainEditor(sDoc, QString());
}

void QDbView::renderMarkdownInplace()
{
    _CEditInterface* E = curContentEditor();
    if (!E || !E->isPlainEdit())
        return;
    const QString sDoc = E->docFile();
    const QString sExt = _CLocalFile::extOf(sDoc, false).toLower();
    if (!sExt.isEmpty() && g_xOpt.m_vExtsMarkdown.contains(sExt, Qt::CaseInsensitive))
        openQsfFileWithHtmlEditor(sDoc, QString());
}
