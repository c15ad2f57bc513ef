// The road from an item to its document on screen: which document of the item is shown,
// which editor shows it, the loaders, the default note and new documents.
//
// Every road saves the current document first and stops, changing nothing, when that
// save fails.
#include "dbview/QDbView.h"

#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "core/Rtf2Html.h"
#include "core/TextFile.h"
#include "editors/EditInterface.h"
#include "editors/QPlainTextEditEx.h"
#include "editors/QRichTextEditEx.h"
#include "htmledit/AppWebResource.h"
#include "htmledit/QHtmlEditQwk.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "model/DbTableOps.h"
#include "panes/QDbCalendarView.h"
#include "panes/QDbLabelView.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbRelationList.h"
#include "settings/AppSettings.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QJSValue>
#include <QScopeGuard>

namespace {
// Expects a bare file name, not a path: callers that hold a path cut it with leafOf first.
bool isDefNoteName(const QString& sLeaf)
{
    return isDefNoteFn(sLeaf, true);
}

// The comparison is case-sensitive, so callers lower the extension first: Photo.JPG is looked up
// as jpg. An upper-case entry in a settings list would therefore not be found.
bool in(const QStringList& v, const QString& sExt)
{
    return v.contains(sExt);
}

} // namespace

// ---- opening an item ----

void QDbView::onOpenInfoItem(const QString& sCurrentPath, const QString& sPreviousPath)
{
    if (sCurrentPath.isEmpty()) {
        (void)saveCurrentChanges();
        clearAllEditors();
        showContentEditorStatsMsg();
        return;
    }
    if (m_pDb)
        qDebug() << "openInfoItem:"
                 << QStringLiteral("<%1>").arg(_CDbTableOps::getDisplayTitle(
                        *m_pDb, sCurrentPath, int(g_xOpt.m_uNavOutlineCalDatePosition)))
                 << _CNamedVar<QString>("sQsfPath", sCurrentPath)
                 << _CNamedVar<QString>("sPrevPath", sPreviousPath);
    // Read before anything is opened, because loading a document may take the keyboard focus. It
    // is given back below, so that moving through the outline with the keyboard can go on.
    const bool bOutlineFocus = outlinePaneHasFocus();
    const QString sPath =
        (m_bFollowSymLinks && m_pDb) ? m_pDb->seekDstPath(sCurrentPath, true) : sCurrentPath;
    // An item whose path resolves to itself is opened directly. A link opens its target's document
    // while the outline stays on the link, as long as jumping is switched off. With jumping on,
    // nothing is opened here: jumpToRealItem() runs 400 ms later instead.
    if (sPath == sCurrentPath || !g_xOpt.m_bNavOutlineJumpToRealItem)
        (void)openInfoItemSmart(sPath);
    else if (m_pOutlineView)
        afterDelayIfOpen(m_pOutlineView, 400, [this] { jumpToRealItem(); });
    // The path as selected is recorded, not the resolved sPath.
    recordOpening(sCurrentPath, sPreviousPath);
    if (bOutlineFocus && m_pOutlineView) {
        m_pOutlineView->setFocus(Qt::OtherFocusReason);
        QDbOutlineView* pOutline = m_pOutlineView;
        afterDelayIfOpen(pOutline, 1500, [pOutline] { pOutline->updateStatusMsg(); });
    }
}

// Picks the document in a fixed order: the file asked for through m_sFileToOpen, the item's
// default note, the image gallery, then the preferred file. When none of them gets shown,
// openDefNote supplies the note or a blank one. The save has to come first, because
// clearAllEditors() follows it and the edits must be stored by then.
bool QDbView::openInfoItemSmart(const QString& sQsfPath)
{
    if (!saveCurrentChanges())
        return false;
    clearAllEditors();
    refreshRelationPane(sQsfPath);
    // These two members carry a caller's request to this point. They are copied and cleared at
    // once, so that one request serves one opening; left in place, they would be applied to the
    // next item as well.
    const QString sFile = m_sFileToOpen;
    const QString sAnchor = m_sAnchorToJump;
    m_sFileToOpen.clear();
    m_sAnchorToJump.clear();

    QString sName = sFile;
    bool bShown = false;
    if (sName.isEmpty() && m_pDb) {
        sName = m_pDb->getDefNoteFn(sQsfPath, g_xOpt.m_bAppTweakLegacyRtfNotes);
        // Suppose png is among the image extensions and the item has no note. With a.png and b.png
        // it becomes a gallery; with c.txt added, openImageGallery refuses and detectPreferredFile
        // chooses below.
        if (sName.isEmpty() && g_xOpt.m_bHtmlEditImageGallery && openImageGallery(sQsfPath, true)) {
            setAllEditorsClean();
            return true;
        }
        if (sName.isEmpty())
            sName = _CDbTableOps::detectPreferredFile(*m_pDb, sQsfPath, g_xOpt.m_sFileTypesContentAutoLoad);
    }
    if (!sName.isEmpty()) {
        bShown = openQsfFileInplace(_CLocalFile::concatenate(sQsfPath, sName), 0, sAnchor);
        if (!bShown && !isDefNoteName(sName)) {
            // The attachment that could not be shown, pointed out in the relation pane.
            m_pRelationPane->show();
            if (m_pRelationList)
                m_pRelationList->highlightFile(sName);
        }
    }
    if (!bShown)
        bShown = openDefNote(sQsfPath);
    // Whatever was loaded or prepared counts as unchanged from here on, so that leaving the item
    // without typing leaves nothing to save.
    setAllEditorsClean();
    return bShown;
}

// Two roads lead to the document. If the outline already stands on the item, its selection would
// not change, so the document is opened directly, or left alone when it is already on screen.
// Otherwise the item is made current in the outline, with the wanted file name waiting in
// m_sFileToOpen.
bool QDbView::setCurInfoItem(const QString& sQsfPath, const QString& sQsfFn, bool bShowOutline)
{
    if (bShowOutline && m_pNavTabs) {
        if (m_pNavTabs->currentIndex() != 0) {
            m_pNavTabs->setCurrentIndex(0);
            if (m_pOutlineView)
                m_pOutlineView->setFocus(Qt::OtherFocusReason);
        }
        m_pNavArea->show();
    }
    if (sQsfPath.isEmpty() || !m_pOutlineView || !m_pDb)
        return false;
    bool bOk = false;
    if (_CLocalFile::isEquivalent(sQsfPath, m_pOutlineView->curPath())) {
        // Without a file name, the item's default note is what counts as already open. Returning
        // early for a document on screen avoids a reload, which would save it and clear the
        // editors.
        const QString sName = sQsfFn.isEmpty() ? m_pDb->getDefNoteFn(sQsfPath, true) : sQsfFn;
        const QString sFull = sName.isEmpty() ? QString() : _CLocalFile::concatenate(sQsfPath, sName);
        _CEditInterface* p = curContentEditor();
        if (p && _CLocalFile::isEquivalent(sFull, p->docFile()))
            return true;
        m_sFileToOpen = sQsfFn;
        return openInfoItemSmart(sQsfPath);
    }
    m_sFileToOpen = sQsfFn;
    QTreeWidgetItem* pItem = m_pOutlineView->itemOf(sQsfPath, true);
    if (!pItem)
        return false; // an item that is gone: nothing becomes current
    bOk = m_pOutlineView->setCurItem(pItem, true);
    if (bOk)
        m_pOutlineView->centerInfoItem(sQsfPath);
    return bOk;
}

// Acts only when all three panes exist; if one is missing, none of them is touched.
void QDbView::selectItemInitially(const QString& sQsfPath)
{
    if (!m_pOutlineView || !m_pLabelView || !m_pCalendarView)
        return;
    m_pOutlineView->selectInitially(m_pOutlineView->itemOf(sQsfPath, true));
    m_pLabelView->setCurItem(m_pLabelView->itemOf(QString()), false);
    m_pCalendarView->setCurrentDay(QDate());
}

// Reloads by way of openInfoItemSmart, so unsaved edits are stored first. The path of a file is
// split: /a/b/x.html gives the folder /a/b and the name x.html. A folder leaves the name empty,
// and the usual choice of a document applies. An empty argument means the current document. A path
// that is neither file nor folder ends the method with nothing changed.
void QDbView::refreshDocView(const QString& sQsfPath)
{
    if (!m_pDb)
        return;
    QString sFolder, sName;
    if (!sQsfPath.isEmpty()) {
        if (m_pDb->isFile(sQsfPath)) {
            sFolder = _CLocalFile::dirOf(sQsfPath);
            sName = _CLocalFile::leafOf(sQsfPath);
        } else if (m_pDb->isFolder(sQsfPath)) {
            sFolder = sQsfPath;
        }
    } else {
        sFolder = curDocPath();
        if (sFolder.isEmpty())
            sFolder = curInfoItem();
        sName = curDocName();
    }
    if (sFolder.isEmpty())
        return;
    m_sFileToOpen = sName;
    m_sAnchorToJump.clear();
    (void)openInfoItemSmart(sFolder);
}

QString QDbView::curInfoItem() const
{
    return m_pOutlineView ? m_pOutlineView->curPath() : QString();
}

// Comes from the editor, not from the outline. The two can differ: when links are followed, the
// outline may stand on a link while the editor shows a document of its target.
QString QDbView::curDocPath() const
{
    _CEditInterface* p = curContentEditor();
    return p ? p->m_sCurDocPath : QString();
}

QString QDbView::curDocName() const
{
    _CEditInterface* p = curContentEditor();
    return p ? p->m_sCurDocName : QString();
}

// The item is the argument, else that of the document on screen, else the outline's current one.
// When all three are empty, the pane keeps its content and its visibility.
void QDbView::refreshRelationPane(const QString& sQsfPath)
{
    QString sItem = sQsfPath;
    if (sItem.isEmpty())
        sItem = curDocPath();
    if (sItem.isEmpty())
        sItem = curInfoItem();
    if (sItem.isEmpty())
        return;
    if (m_pRelationList) {
        // Set before the reloads: they are given no path, so the item has to be known to the list
        // by then.
        m_pRelationList->m_sQsfPath = sItem;
        m_pRelationList->reloadProperties();
        m_pRelationList->reloadAttachments(g_xOpt.m_bAppTweakRevealDefNoteFn);
        m_pRelationList->reloadLabels();
        m_pRelationList->reloadItemLinks();
        m_pRelationList->reloadSymbolicLinks();
        m_pRelationList->reloadThreads();
        m_pRelationList->autoResizeColumns();
    }
    switch (g_xOpt.m_nViewRelationPaneDisplayMode) {
    case 0:
        m_pRelationPane->hide();
        break;
    case 1:
        m_pRelationPane->show();
        break;
    case 2:
        // Depends on the rows just reloaded, so it has to follow them; decided earlier, the pane
        // would be shown or hidden according to the previous item.
        m_pRelationPane->setVisible(!isRelationPaneEmpty());
        break;
    default:
        break;
    }
}

// A missing list counts as empty, so display mode 2 hides the pane in that case.
bool QDbView::isRelationPaneEmpty() const
{
    return !m_pRelationList || m_pRelationList->countOfSubItemsAtLevel1(QList<int>()) <= 0;
}

// ---- loading ----

int QDbView::editorKindOf(const QString& sQsfFn) const
{
    // The result is the editor number used throughout: 1 for HTML, 2 for rich text, 3 for plain
    // text, and 0 when no editor is meant for the type, which openQsfFileInplace turns into a
    // refusal.
    const QString sLeaf = _CLocalFile::leafOf(sQsfFn);
    const QString sExt = _CLocalFile::extOf(sQsfFn).toLower();
    // Markdown goes to the plain editor, where its source can be changed, if the option is on and
    // the database is writable. Otherwise the viewer setting decides: with that setting at 1, a
    // read-only database gives 1 even when the option is on.
    const int nMarkdown = (g_xOpt.m_bContentOpenInEditModeMarkdownDocs && !isReadonly())
                              ? 3
                              : g_xOpt.m_nContentDefViewerForMarkdown;
    // Default notes are settled before the extension lists are looked at, so no list can send a
    // note elsewhere. A note with an extension not named here gets the plain editor rather than 0.
    if (isDefNoteName(sLeaf)) {
        if (sExt == QLatin1String("html") || sExt == QLatin1String("rtf"))
            return g_xOpt.m_nContentDefViewerForHtml;
        if (sExt == QLatin1String("qrich"))
            return 2;
        if (sExt == QLatin1String("md"))
            return nMarkdown;
        return 3;
    }
    // From here the first match wins. An extension present in both the source code and the text
    // lists follows the source code viewer setting and never reaches the 3 further down.
    if (in(g_xOpt.m_vExtsImages, sExt))
        return 1;
    if (sExt == QLatin1String("qrich"))
        return 2;
    if (sExt == QLatin1String("md"))
        return nMarkdown;
    if (in(g_xOpt.m_vExtsHtmlEditable, sExt) || sExt == QLatin1String("rtf"))
        return g_xOpt.m_nContentDefViewerForHtml;
    if (in(g_xOpt.m_vExtsSourceCode, sExt))
        return g_xOpt.m_nContentDefViewerForSourceCode;
    if (in(g_xOpt.m_vExtsTextDocs, sExt))
        return 3;
    return 0;
}

bool QDbView::openQsfFileInplace(const QString& sQsfFn, int nKind, const QString& sAnchor)
{
    // Kind 0 asks for a choice by file name, and all editors are emptied before the load. A caller
    // that passes 1 to 3 has chosen already: the other editors keep their content, and the loader
    // itself does the save.
    if (nKind == 0) {
        nKind = editorKindOf(sQsfFn);
        if (!saveCurrentChanges())
            return false;
        clearAllEditors();
    }
    switch (nKind) {
    case 1:
        return openQsfFileWithHtmlEditor(sQsfFn, sAnchor);
    case 2:
        return openQsfFileWithRichEditor(sQsfFn, sAnchor);
    case 3:
        return openQsfFileWithPlainEditor(sQsfFn, sAnchor);
    default:
        return false;
    }
}

namespace {
// The pending bookmark of the next load, else the remembered scroll position.
void setPendingPosition(_CEditInterface* p, const QString& sAnchor, const QPair<qlonglong, qlonglong>& xPos)
{
    if (!sAnchor.isEmpty())
        p->m_sAnchorToScroll = sAnchor;
    else
        p->m_xPosToScroll = xPos;
}

// The text of a document: from the local target of a shortcut, else from the storage.
QString loadDocText(const _CDbItem& xDb, const QString& sQsfFn, const _CDbItem::_CShortcutInfo& xInfo,
                    const QString& sCodec, bool bLogMissing)
{
    // A shortcut's text is read from the local file at m_sEvalPath, not from the stored entry. If
    // that file does not exist, the result is an empty text.
    if (!xInfo.m_bShortcut)
        return xDb.loadText(sQsfFn, sCodec);
    if (QFileInfo::exists(xInfo.m_sEvalPath))
        return _CTextFile::load(xInfo.m_sEvalPath, sCodec);
    if (bLogMissing)
        qWarning() << "File not found:" << xInfo.m_sEvalPath;
    return QString();
}

// The bytes of a document as stored (or of a shortcut's local target), for readers that
// take bytes: nothing is decoded, so nothing is lost.
QByteArray loadDocBytes(_CDbItem& xDb, const QString& sQsfFn, const _CDbItem::_CShortcutInfo& xInfo)
{
    // Stays empty when the file cannot be opened.
    QByteArray x;
    if (!xInfo.m_bShortcut) {
        (void)xDb.catchFileToMem(sQsfFn, x);
    } else {
        QFile f(xInfo.m_sEvalPath);
        if (f.open(QIODevice::ReadOnly))
            x = f.readAll();
    }
    return x;
}

// The start of every loader: the current document saved, the shortcut description filled.
bool startLoad(QDbView& xView, _CDbItem* pDb, bool bHasEditor, const QString& sQsfFn,
               _CDbItem::_CShortcutInfo& xInfo)
{
    // The tests run from left to right, so without an editor or a database nothing is saved
    // either. The save precedes the load because the load replaces what an editor holds.
    if (!bHasEditor || !pDb || !xView.saveCurrentChanges())
        return false;
    (void)pDb->retrieveShortcutInfo(sQsfFn, xInfo);
    return true;
}

// The start of the rich and plain loaders; false also for a web address, which only the
// HTML editor shows.
bool startTextLoad(QDbView& xView, _CDbItem* pDb, bool bHasEditor, const QString& sQsfFn,
                   _CDbItem::_CShortcutInfo& xInfo)
{
    // The order of the two halves matters: startLoad fills xInfo, which the test for a web address
    // then reads. By the time an address is refused, the current document has already been saved.
    return startLoad(xView, pDb, bHasEditor, sQsfFn, xInfo) && !(xInfo.m_bShortcut && xInfo.m_bUrl);
}

// Asks whether a file of a type the editor is not made for is opened anyway; false when
// the question is switched off or the answer is not Yes.
bool confirmRandomFile(const QString& sQsfFn, const _CDbItem::_CShortcutInfo& xInfo, const QString& sKey,
                       const QString& sMsg, const QString& sInfoKey, const QString& sInfo)
{
    if (!g_xOpt.m_bAppPromptOnOpenRandomFiles)
        return false;
    QMsgBox xBox(g_xOpt.msgOf(sKey, sMsg));
    xBox.m_vMsgLines << QFileInfo(sQsfFn).fileName();
    // For a shortcut the link is listed below the file name, so that the user sees what the
    // question is really about.
    if (xInfo.m_bShortcut)
        xBox.m_vMsgLines << QStringLiteral("-> ") + xInfo.m_sLink;
    xBox.m_vMsgLines << QString() << g_xOpt.msgOf(sInfoKey, sInfo);
    return QMsgBox::isYes(xBox.confirm());
}
} // namespace

// For the HTML editor only the exact name _~_~_notes.html counts as a note, and any other file
// follows the option for attachments. The other two editors accept every name that isDefNoteName
// recognises.
bool QDbView::editableByDefault(const QString& sQsfFn, bool bHtmlEditor) const
{
    const QString sLeaf = _CLocalFile::leafOf(sQsfFn);
    const bool bDefNote = bHtmlEditor ? sLeaf == QLatin1String("_~_~_notes.html") : isDefNoteName(sLeaf);
    return bDefNote ? g_xOpt.m_bContentOpenInEditModeDefContents : g_xOpt.m_bContentOpenInEditModeAttachments;
}

// The last step shared by the three loaders. The dirty flag is cleared before selectContentEditor,
// because a switch of editors saves pending changes and the text just loaded must not count as
// one. The controls are updated here as well, since selectContentEditor returns early when the
// editor is already in front.
void QDbView::finishLoad(_CEditInterface* p, const QString& sQsfFn, bool bReadonly, int nKind)
{
    p->setReadonly(bReadonly);
    p->setCurDocFile(sQsfFn);
    p->setDirty(false);
    selectContentEditor(nKind);
    updateContentFacilities();
}

bool QDbView::openQsfFileWithHtmlEditor(const QString& sQsfFn, const QString& sAnchor)
{
    bool bOk = false;
    // Fires on every way out, the early returns included. bOk is captured by reference, so
    // listeners receive false unless the load got as far as setting it near the end.
    auto xEmit = qScopeGuard([&] { emit docOpenedInplace(bOk); });
    _CDbItem::_CShortcutInfo xInfo;
    if (!startLoad(*this, m_pDb, m_pHtmlEdit != nullptr, sQsfFn, xInfo))
        return false;
    const bool bWeb = xInfo.m_bShortcut && xInfo.m_bUrl;
    const QString sExt = xInfo.m_sExt.toLower();
    // Markdown is rendered by this editor (its default viewer): no question for it.
    const bool bInPlace = in(g_xOpt.m_vExtsHtmlViewable, sExt) || sExt == QLatin1String("md");
    if (!bWeb && !bInPlace &&
        !confirmRandomFile(
            sQsfFn, xInfo, QStringLiteral("Prompt.Confirm.OpenFileAsHtml"),
            QStringLiteral("Opening the selected attachment file within the integarted HTML "
                           "editor; Proceed?"),
            QStringLiteral("Prompt.Info.OpenFileAsHtml"),
            QStringLiteral("Note that the integrated HTML editor can only be used to view/edit "
                           "HTML documents. Editing a random file within the HTML editor may "
                           "result in file corruption.")))
        return false;
    // An empty address ends the load before the editor is touched.
    const QUrl xUrl = m_pDb->makeUrlForQsfFileToOpenInplace(sQsfFn);
    if (xUrl.isEmpty())
        return false;
    // From here read-only can only be switched on, never off. editableByDefault is asked last,
    // when the database, the source and the type all permit editing. With html in the editable
    // list and a writable database, the default note is editable exactly when the option for note
    // contents is on.
    bool bReadonly = isReadonly() || bWeb || !in(g_xOpt.m_vExtsHtmlEditable, sExt);
    if (!bReadonly)
        bReadonly = !editableByDefault(sQsfFn, true);
    if (!bWeb && in(g_xOpt.m_vExtsImages, sExt)) {
        // The URL goes into an HTML attribute: escaped, it cannot end the attribute early.
        m_pHtmlEdit->setHtmlText(
            QStringLiteral("<html><body><center><img src='%1' style='border: 0px; width: "
                           "100%;'></center></body></html>")
                .arg(xUrl.toString(QUrl::FullyEncoded).toHtmlEscaped()),
            xUrl);
        // The editor now holds a page built around the picture, not the picture itself; a save
        // would put HTML in place of the image.
        bReadonly = true;
    } else {
        // Stored before loadUrl, so that the position is already waiting when the page has
        // finished loading. The 1 is this editor's number; the other loaders pass 2 and 3.
        setPendingPosition(m_pHtmlEdit, sAnchor, scrollBarValueOf(sQsfFn, 1));
        m_pHtmlEdit->loadUrl(xUrl);
    }
    finishLoad(m_pHtmlEdit, sQsfFn, bReadonly, 1);
    bOk = true;
    return true;
}

bool QDbView::openQsfFileWithRichEditor(const QString& sQsfFn, const QString& sAnchor)
{
    bool bOk = false;
    auto xEmit = qScopeGuard([&] { emit docOpenedInplace(bOk); });
    _CDbItem::_CShortcutInfo xInfo;
    if (!startTextLoad(*this, m_pDb, m_pRichEdit != nullptr, sQsfFn, xInfo))
        return false;
    const QString sExt = xInfo.m_sExt.toLower();
    if (!in(g_xOpt.m_vExtsRichViewable, sExt) &&
        !confirmRandomFile(
            sQsfFn, xInfo, QStringLiteral("Prompt.Confirm.OpenFileAsRich"),
            QStringLiteral("Opening the selected attachment file within the integarted rich text "
                           "editor; Proceed?"),
            QStringLiteral("Prompt.Info.OpenFileAsRich"),
            QStringLiteral("Note that the integrated rich text editor can only be used to view/edit "
                           "rich text documents. Editing a random file within the rich text editor "
                           "may result in file corruption.")))
        return false;
    // Begins after the question above, so that the user does not answer it under a wait cursor.
    _CWaitCursor xWait;
    setPendingPosition(m_pRichEdit, sAnchor, scrollBarValueOf(sQsfFn, 2));
    const QUrl xUrl = m_pDb->makeUrlForQsfFileToOpenInplace(sQsfFn);
    bool bReadonly = isReadonly();
    // A line of text stands in for the picture. Read-only keeps that line from being saved over
    // the image file.
    if (in(g_xOpt.m_vExtsImages, sExt)) {
        m_pRichEdit->setPlainText(QStringLiteral("Image file"), xUrl);
        bReadonly = true;
    } else if (sExt == QLatin1String("rtf")) {
        // The converter reads the 8-bit bytes of the file itself; they are handed over
        // undecoded, so that no code page of this system changes them.
        _CRtf2Html xRtf;
        xRtf.m_sRtf = loadDocBytes(*m_pDb, sQsfFn, xInfo);
        xRtf.m_sStyle = "\r\nspan{margin: 0px; padding: 0px;}\r\ntr,td{border: 1px sold gray;}\r\n";
        m_pRichEdit->setHtmlText(QString::fromUtf8(xRtf.convert(xRtf.m_sRtf)), xUrl);
        // What is shown is HTML made from the RTF, so saving it would change the format of the
        // file.
        bReadonly = true;
    } else if (sExt == QLatin1String("md") || in(g_xOpt.m_vExtsSourceCode, sExt)) {
        // Loaded as plain text, so the markup or code appears as typed instead of being
        // interpreted. Editing stays possible here if the option for notes or attachments permits
        // it.
        m_pRichEdit->setPlainText(loadDocText(*m_pDb, sQsfFn, xInfo, QStringLiteral("auto"), false), xUrl);
    } else {
        const QString sText = loadDocText(*m_pDb, sQsfFn, xInfo, QStringLiteral("auto"), false);
        if (in(g_xOpt.m_vExtsHtmlEditable, sExt)) {
            m_pRichEdit->setHtmlText(sText, xUrl);
        } else {
            m_pRichEdit->setPlainText(sText, xUrl);
            // A type outside the HTML-editable list is shown for reading only, even if the user
            // agreed to open it.
            bReadonly = true;
        }
    }
    if (!bReadonly)
        bReadonly = !editableByDefault(sQsfFn, false);
    finishLoad(m_pRichEdit, sQsfFn, bReadonly, 2);
    bOk = true;
    return true;
}

bool QDbView::openQsfFileWithPlainEditor(const QString& sQsfFn, const QString& sAnchor)
{
    bool bOk = false;
    auto xEmit = qScopeGuard([&] { emit docOpenedInplace(bOk); });
    _CDbItem::_CShortcutInfo xInfo;
    if (!startTextLoad(*this, m_pDb, m_pPlainEdit != nullptr, sQsfFn, xInfo))
        return false;
    const QUrl xUrl = m_pDb->makeUrlForQsfFileToOpenInplace(sQsfFn);
    if (xUrl.isEmpty())
        return false;
    _CWaitCursor xWait;
    setPendingPosition(m_pPlainEdit, sAnchor, scrollBarValueOf(sQsfFn, 3));
    m_pPlainEdit->setPlainText(loadDocText(*m_pDb, sQsfFn, xInfo, QStringLiteral("auto"), true), xUrl);
    // Editing takes a writable database, a listed extension and the matching edit option. With txt
    // listed and the database writable, a txt attachment still opens read-only while
    // m_bContentOpenInEditModeAttachments is off.
    bool bReadonly = isReadonly() || !in(g_xOpt.m_vExtsPlainEditable, xInfo.m_sExt.toLower());
    if (!bReadonly)
        bReadonly = !editableByDefault(sQsfFn, false);
    finishLoad(m_pPlainEdit, sQsfFn, bReadonly, 3);
    bOk = true;
    return true;
}

// Web shortcuts go straight to the HTML editor, because a choice by extension could pick the rich
// or plain loader, and both refuse web addresses. Types in one of the three lists are opened in
// place, and the rest goes to another program. eBy matters only on that last road.
bool QDbView::openQsfFileAuto(const QString& sQsfFn, const QString& sAnchor, _TOutsideOpen eBy)
{
    if (!m_pDb)
        return false;
    _CDbItem::_CShortcutInfo xInfo;
    (void)m_pDb->retrieveShortcutInfo(sQsfFn, xInfo);
    if (xInfo.m_bShortcut && xInfo.m_bUrl)
        return openQsfFileWithHtmlEditor(sQsfFn, sAnchor);
    const QString sExt = xInfo.m_sExt.toLower();
    if (in(g_xOpt.m_vExtsHtmlViewable, sExt) || in(g_xOpt.m_vExtsRichViewable, sExt) ||
        in(g_xOpt.m_vExtsTextDocs, sExt))
        return openQsfFileInplace(sQsfFn, 0, sAnchor);
    return openQsfFileExternally(sQsfFn, eBy);
}

bool QDbView::selectContentEditor(int nKind)
{
    // The search phrase and its options are taken from the outgoing editor before the switch, so
    // that the same matches can be highlighted in the incoming one.
    _CEditInterface* pPrev = curContentEditor();
    const int nPrev = pPrev ? pPrev->m_nEditorType : -1;
    const QString sPhrase = pPrev ? pPrev->m_sMatchPhrase : QString();
    const _CFindOptions xOpts = pPrev ? pPrev->m_xMatchOptions : _CFindOptions();
    // False here means that no switch took place, not that something failed. With no current
    // editor nPrev is -1, which equals none of the kinds 1 to 3.
    if (nKind == nPrev)
        return false;
    // A document that cannot be saved keeps its editor.
    if (!saveCurrentChanges())
        return false;
    bool bOk = false;
    // A number outside 1 to 3 leaves the editors as they are and returns false, though the
    // controls and the status message are still refreshed.
    if (nKind >= 1 && nKind <= 3) {
        for (int n = 1; n <= 3; ++n) {
            if (_CEditInterface* p = editorOf(n))
                p->editorWidget()->setVisible(n == nKind);
        }
        // Set ahead of the reload below. That reload ends in finishLoad, which calls this method
        // again with the same kind; the nested call has to find the kind current and return at
        // once.
        m_nCurEditor = nKind;
        bOk = true;
        if (_CEditInterface* p = editorOf(nKind)) {
            const QString sDoc = p->docFile();
            // An editor brought to the front may hold an outdated copy of its document. Passing
            // nKind instead of 0 keeps the user's choice of editor and does not empty the others.
            if (!sDoc.isEmpty() && !p->isSynced())
                (void)openQsfFileInplace(sDoc, nKind, QString());
            if (!sPhrase.isEmpty())
                highlightMatchOccurrences(sPhrase, xOpts, false);
            else if (!p->isEmpty())
                p->clearMatchOccurrences();
        }
    }
    updateContentFacilities();
    showContentEditorStatsMsg();
    return bOk;
}

QString QDbView::curContentTitle() const
{
    _CEditInterface* p = curContentEditor();
    if (!p || !m_pDb)
        return QString();
    QString sFolder = p->m_sCurDocPath;
    QString sName = p->m_sCurDocName;
    // An editor without a document is titled by the outline's current item, and the name is
    // dropped so that no file is mentioned.
    if (sFolder.isEmpty()) {
        sFolder = curInfoItem();
        sName.clear();
    }
    if (sFolder.isEmpty())
        return QString();
    const QString sSep = QStringLiteral(" %1 ").arg(QChar(0x00BB));
    const bool bFull = g_xOpt.m_bAppTweakShowFullLocationInTitleBar;
    // Only an attachment is named in the title. For plan.txt in an item located at Work » Trips,
    // the full form is Work » Trips » plan.txt and the short form plan.txt. For a default note the
    // item itself stands in the title.
    if (!sName.isEmpty() && !isDefNoteName(sName))
        return bFull ? m_pDb->getLocationText(sFolder, sSep) + sSep + sName : sName;
    return bFull ? m_pDb->getLocationText(sFolder, sSep)
                 : m_pDb->getHint(sFolder, g_xOpt.msgOf(QStringLiteral("Info.Misc.Untitled"),
                                                        QStringLiteral("Untitled")));
}

// ---- default note and new content ----

bool QDbView::openDefNote(const QString& sQsfPath)
{
    const QString sItem = sQsfPath.isEmpty() ? curInfoItem() : sQsfPath;
    if (sItem.isEmpty() || !m_pDb)
        return false;
    const QString sName =
        _CDbTableOps::detectPreferredFile(*m_pDb, sItem, g_xOpt.m_sFileTypesContentAutoLoad);
    const QString sPath = _CLocalFile::concatenate(sItem, sName);
    // The preferred file may be an attachment, which is not accepted here: only a default note
    // that exists and can be shown ends the search. Otherwise a blank document is prepared in the
    // default format, which the empty second argument selects.
    if (isDefNoteName(sName) && m_pDb->exists(sPath) && openQsfFileInplace(sPath, 0, QString()))
        return true;
    (void)prepareForNewItemContent(sItem, QString());
    return true;
}

// Fills an editor with a starting text and binds it to the name the item's note would have,
// without storing a note itself. The format decides both name and editor: md loads the template
// new-infoitem.md into the plain editor, number 3. An empty format means the default content type
// from the settings.
bool QDbView::prepareForNewItemContent(const QString& sQsfPath, const QString& sFormat)
{
    if (sQsfPath.isEmpty() || !m_pDb)
        return false; // no item to bind the new document to
    // The editor about to take the new document may hold unsaved edits of the current one.
    if (!saveCurrentChanges())
        return false;
    const QString sFmt = sFormat.isEmpty() ? g_xOpt.m_sContentDefContentType : sFormat;
    bool bReadonly = isReadonly();
    const QString sName = g_xOpt.getDefNoteFn(sFmt);
    QString sDoc = sName.isEmpty() ? QString() : _CLocalFile::concatenate(sQsfPath, sName);
    const QUrl xUrl = m_pDb->makeUrlForQsfFileToOpenInplace(sDoc);
    const QString sTemplates = g_xOpt.getPathToNewFiles();
    const auto fnTemplate = [&sTemplates](const QString& sExt) {
        return _CTextFile::load(QDir(sTemplates).filePath(QStringLiteral("new-infoitem.") + sExt),
                                QStringLiteral("auto"));
    };
    int nKind = 1;
    if (sFmt == QLatin1String("html")) {
        if (m_pHtmlEdit)
            m_pHtmlEdit->loadUrl(xUrl);
    } else if (sFmt == QLatin1String("qrich")) {
        if (m_pRichEdit)
            m_pRichEdit->setHtmlText(fnTemplate(sFmt), xUrl);
        nKind = 2;
    } else if (sFmt == QLatin1String("txt") || sFmt == QLatin1String("md")) {
        if (m_pPlainEdit)
            m_pPlainEdit->setPlainText(fnTemplate(sFmt), xUrl);
        nKind = 3;
    } else {
        // Any other format: the page on which the user picks one.
        sDoc.clear();
        if (m_pHtmlEdit)
            m_pHtmlEdit->loadUrl(QUrl(CAppWebResource::appResLink(CAppWebResource::s_sDocFmtPicker)));
        // The picker page is not a note. With sDoc emptied and the editor read-only, it cannot be
        // stored under a note's name.
        bReadonly = true;
    }
    selectContentEditor(nKind);
    // The state is set after the selection because curContentEditor() must by then be the editor
    // just filled. Clearing the dirty flag keeps an untouched template from being saved as a note.
    if (_CEditInterface* p = curContentEditor()) {
        p->setReadonly(bReadonly);
        p->setCurDocFile(sDoc);
        p->setDirty(false);
    }
    updateContentFacilities();
    showContentEditorStatsMsg();
    return true;
}

// Shows the item's folder as a page of pictures, or returns false and leaves the HTML editor's
// content alone. With bImagesOnly a single file of another type is enough to refuse. An item
// without any image is refused in both modes, so an empty item never becomes a gallery.
bool QDbView::openImageGallery(const QString& sQsfPath, bool bImagesOnly)
{
    if (!m_pDb || !m_pHtmlEdit)
        return false;
    // The gallery replaces what the HTML editor shows: its edits are saved first.
    if (!saveCurrentChanges())
        return false;
    _CWaitCursor xWait;
    int nImages = 0;
    std::vector<_CQsfEntryEx> vFiles;
    m_pDb->listFiles(sQsfPath, vFiles, false);
    for (const _CQsfEntryEx& x : vFiles) {
        if (in(g_xOpt.m_vExtsImages, _CLocalFile::extOf(x.sName).toLower()))
            ++nImages;
        else if (bImagesOnly)
            return false;
    }
    if (nImages == 0)
        return false;
    // The path ends in exactly one slash whether or not the caller supplied one: /a/b and /a/b/
    // both become /a/b/. The address thus names the folder, and the document name set below stays
    // empty.
    const QString sFolder = _CLocalFile::eliminateTrailingSlashes(sQsfPath) + QLatin1Char('/');
    m_pHtmlEdit->loadUrl(m_pDb->makeUrlForQsfFileToOpenInplace(sFolder));
    m_pHtmlEdit->setReadonly(true);
    m_pHtmlEdit->setCurDocPath(sFolder, QString());
    selectContentEditor(1);
    // Comes last, because openInfoItemSmart refreshes the relation pane before it tries the
    // gallery and may have shown it.
    m_pRelationPane->hide();
    return true;
}

bool QDbView::openQsfFileExternally(const QString& sQsfFn, _TOutsideOpen eBy)
{
    // Reset at the start, so that a refusal from an earlier call is not taken for one of this
    // call.
    m_bOutsideOpenDeclined = false;
    // A shortcut's target is written in the database, which may be someone else's: a
    // local file or another program's scheme goes out only when the user says so. So does
    // any other stored file a link asks for (a script, a launcher): a link can cover the
    // whole page, and one click on the note's text would start it.
    _CDbItem::_CShortcutInfo xInfo;
    bool bGo = true;
    // Shortcuts are handled first and whatever eBy says; a stored file is asked about only when a
    // link requested it. A file opened by any other route goes on without a question.
    if (m_pDb && m_pDb->retrieveShortcutInfo(sQsfFn, xInfo) && xInfo.m_bShortcut) {
        const QUrl xTarget = m_pDb->makeUrlForQsfFileToOpenInplace(sQsfFn);
        bGo = xTarget.isEmpty() || confirmOutsideOpen(_CLocalFile::leafOf(sQsfFn), xTarget);
    } else if (eBy == _TOutsideOpen::FromLink && m_pDb && m_pDb->exists(sQsfFn)) {
        bGo = confirmStoredFileOpen(sQsfFn);
    }
    if (!bGo) {
        emit statusMsgChanged(QString());
        return false;
    }
    bool bOk = false;
    // The script receives the path as the property sQsfFn of its argument object, and its outcome
    // becomes the result. Without a main window no script can run, and the result stays false.
    if (QMainWndBase::s_pMainWnd) {
        QJSEngine xEngine;
        QJSValue xArg = xEngine.newObject();
        xArg.setProperty(QStringLiteral("sQsfFn"), sQsfFn);
        bOk = QMainWndBase::s_pMainWnd->runPluginScriptByID(xEngine, QStringLiteral("p.OpenExternally"), xArg,
                                                            false);
    }
    emit statusMsgChanged(QString());
    return bOk;
}
