// The HTML editor and viewer of the database view: a web view whose page holds the
// document. Nothing is edited on the widget side: every edit and query is a script run in
// the page, whose own scripts ("dom", from the scripts folder) do the work and answer
// through the window object "kvx" and the editor's page property map.
#pragma once

#include "editors/EditInterface.h"

#include <QElapsedTimer>
#include <QMap>
#include <QPair>
#include <QVariant>
#include <QWebElement>
#include <QWebPage>
#include <QWebView>

class QWebHitTestResult;
class QWebSettings;
class _CWindowObjectDomScriptable;

// The script-string escaper: backslash, apostrophe, CR and LF as escapes, U+2028, U+2029
// and the other control characters but tab as \uXXXX; with bQuote wrapped in apostrophes.
QString _escapeJsString(const QString& sText, bool bQuote = false);
// Text taken from the page as plain text: special spaces become spaces, zero-width marks go,
// line and paragraph separators become line feeds.
QString _normalizeWebText(const QString& sText);
bool _isBlankPageUrl(const QString& sUrl);

class QHtmlEditQwk : public QWebView, public _CEditInterface
{
    Q_OBJECT

public:
    // pDbItem is not owned and must outlive the editor.
    QHtmlEditQwk(QWidget* pParent, _CDbItem* pDbItem, int nEditorType);
    ~QHtmlEditQwk() override;

    // Once at start-up with the global web settings; nothing for null.
    static void initWebKitSettings(QWebSettings* pSettings);
    void refreshInterface() {}
    bool isDragDropEnabled() const { return m_bDragDropEnabled; }
    void setDragDropEnabled(bool bEnable);
    _CWindowObjectDomScriptable* windowObject() const { return m_pWindowObject; }

    // --- page property map: keys without regard to case ---
    void _setProperty(const QString& sKey, const QVariant& v);
    QVariant _property(const QString& sKey) const;
    bool _hasProperty(const QString& sKey) const;
    bool isDomLoaded() const { return _property(QStringLiteral("bDomLoaded")).toBool(); }

    // --- script channel (QHtmlEditQwk.cpp) ---
    // Refused (invalid result, nothing evaluated) while no document or about:blank is shown.
    // Arguments are readable through kvx.arg during this evaluation only; a nested
    // evaluation gets its own and the outer ones are restored afterwards.
    QVariant jsEval(const QString& sScript, const QMap<QString, QString>& mArgs, bool bTry = true) const;
    QVariant jsEval(const QString& sScript, const QPair<QString, QString>& xArg = QPair<QString, QString>(),
                    bool bTry = true) const;
    QVariant execCmd(const QString& sCmd, const QString& sShowUI, const QString& sValue) const;
    bool runCmd(const QString& sCmd, const QString& sShowUI, const QString& sValue) const;
    bool queryEnabled(const QString& sCmd) const;
    QVariant queryState(const QString& sCmd) const;
    QVariant queryValue(const QString& sCmd) const;
    bool queryValue(const QString& sCmd, bool bDef) const;
    int queryValue(const QString& sCmd, int nDef) const;
    QString queryValue(const QString& sCmd, const QString& sDef) const;
    void _checkIfEmpty();
    void _styleWithCSS(bool bCss) const;
    bool triggerAction(QWebPage::WebAction nAction, bool bChecked = false);
    void stop();

    // --- loading and post-initialisation (QHtmlEditQwkLoad.cpp) ---
    void loadUrl(const QUrl& xUrl);
    void _postInitialize();
    // The set-up step after nMs (a page still being read then is set up once it has loaded).
    void _schedulePostInitialization(int nMs);
    void _initDomScripts();
    bool _scrollDownAccordingly();
    // The names listed in a "scripts.ini" text, comments and blanks removed, in order.
    static QStringList scriptNamesOf(const QString& sIni);
    // A page script's text as it is joined: whole-line comments emptied, long blank runs
    // shortened.
    static QString compactScript(const QString& sScript);
    // The HTML a plain text is shown as.
    static QString htmlOfPlainText(const QString& sText);

    // --- the editor interface: state, text, selection, find (QHtmlEditQwk.cpp, QHtmlEditQwkText.cpp) ---
    void _highlightMatchOccurrences() override;
    bool isDirty() const override { return _property(QStringLiteral("bDomDirty")).toBool(); }
    void setDirty(bool bDirty) override;
    bool isEmpty() const override { return _property(QStringLiteral("bDomEmpty")).toBool(); }
    bool isReadonly() const override;
    // Always recorded; applied now when the page is loaded, else by post-initialisation.
    void setReadonly(bool bReadonly) override;
    // The saved form of the document; never empty for a page with a body.
    QString toHtmlText(const QString& sUnused = QString()) const override;
    QString toPlainText(const QString& sUnused = QString()) const override;
    QString getSelHtml() const override;
    QString getSelText() const override;
    void clearContents() override;
    QUrl docUrl() const override { return url(); }
    void setHtmlText(const QString& sHtml, const QUrl& xUrl) override;
    void setPlainText(const QString& sText, const QUrl& xUrl) override;
    // Both refuse a read-only editor (false).
    bool insertHtmlText(const QString& sHtml) override;
    bool insertPlainText(const QString& sText) override;
    bool insertMimeData(const QMimeData* pData, const QString& sKind) override;
    QWidget* editorWidget() override { return this; }
    QObject* editorObject() override { return this; }
    bool hasSelection() const override { return _property(QStringLiteral("bHasSelection")).toBool(); }
    bool hasFocus() const override { return QWidget::hasFocus(); }
    void setFocus() override;
    bool isTableInContext() const override { return _property(QStringLiteral("bTableInContext")).toBool(); }
    bool isImageInContext() const override { return _property(QStringLiteral("bImageInContext")).toBool(); }
    // The link under the pointer while a context menu is up (read by the program itself).
    bool isLinkInContext() const override { return !m_sLinkInContext.isEmpty(); }
    bool canUndo() const override { return _property(QStringLiteral("bCanUndo")).toBool(); }
    bool canRedo() const override { return _property(QStringLiteral("bCanRedo")).toBool(); }
    void _undo() override;
    void _redo() override;
    // After a save: nothing before it is undone any more. The engine's own undo record
    // (the page's undo is its script's) goes with it.
    void clearUndoStack();
    void deleteSelection() override;
    bool _pasteHtml() override;
    bool _pasteUnformatted() override;
    void selectAll() override;
    void deselect() override;
    bool findText(const QString& sPhrase, const _CFindOptions& xOpts) override;
    bool replaceText(const QString& sPhrase, const QString& sReplaceWith,
                     const _CFindOptions& xOpts) override;
    int replaceAll(const QString& sPhrase, const QString& sReplaceWith, const _CFindOptions& xOpts) override;
    void moveToStartOfDoc() override;
    void moveToEndOfDoc() override;
    void moveToNextChar();
    void moveToPreviousChar();
    void moveToNextLine();
    void moveToPreviousLine();
    void reload();
    void goBack();
    void goForward();
    void _insertPlainText(const QString& sText);
    void _insertHtmlText(const QString& sHtml, bool bFixHtmlFragment, bool bAutoDownloadImages,
                         bool bPromptBeforeDownloadImages);
    void _insertHtmlText(const QString& sHtml, bool bFixHtmlFragment, bool bAutoDownloadImages);
    // The remote images of the fragment just inserted are fetched by the program (after the
    // question with bPrompt) and embedded as data URLs, together as one editing step once the
    // last download ended; the page itself reads nothing over the network. One paste has one
    // budget (s_xPasteDownloadLimits): a few downloads at once, each within its own deadline
    // and size, all of them within one total; a redirect is not followed. What was refused
    // keeps its web address, told in one message at the end.
    struct _CPasteDownloadLimits
    {
        int nAtOnce = 3;                    // downloads at one time
        qint64 nEach = 64LL * 1024 * 1024;  // bytes of one picture
        qint64 nTotal = 64LL * 1024 * 1024; // bytes of all the paste's pictures together
        int nDeadlineMs = 30000;            // from a download's start to its end
    };
    // The limits in force; tests lower them for their scope (docs/test-seams.md).
    static _CPasteDownloadLimits s_xPasteDownloadLimits;
    void downloadInsertedImages(const QString& sHtml, bool bPrompt);
    // Runs the tab plug-in with "nTabWidth" (the tab width rounded down to even).
    void insertTabChar();
    static int tabWidthForPlugin(int nTabWidth);
    // The phrases highlighted for a stored match phrase: the whole phrase with bWholeWords,
    // else its parts between runs of "|" and blanks.
    static QStringList matchPartsOf(const QString& sPhrase, bool bWholeWords);
    void beginContentEditing(const QString& sUndoName) override;
    void endContentEditing() override;

    // --- formatting, layout, view (QHtmlEditQwkFormat.cpp) ---
    void _setTextFormat(const QString& sCmd);
    void _setTextFormat(const QString& sCmd, const QString& sValue);
    QString fontFamily() const override;
    void setFontFamily(const QString& sFamily) override;
    double fontSize() const override;
    void setFontSize(double dPoints) override;
    QColor foreColor() const override;
    QColor backColor() const override;
    void setForeColor(const QColor& xColor) override;
    void setBackColor(const QColor& xColor) override;
    QFont textFont() const override;
    void setTextFont(const QFont& xFont) override;
    bool isBold() const override;
    void setBold(bool b) override;
    void toggleBold() override;
    bool isItalic() const override;
    void setItalic(bool b) override;
    void toggleItalic() override;
    bool isUnderline() const override;
    void setUnderline(bool b) override;
    void toggleUnderline() override;
    bool isStrikeout() const override;
    void setStrikeout(bool b) override;
    void toggleStrikeout() override;
    bool isSuperscript() const override;
    void setSuperscript(bool b) override;
    void toggleSuperscript() override;
    bool isSubscript() const override;
    void setSubscript(bool b) override;
    void toggleSubscript() override;
    bool isAlignLeft() const override;
    void setAlignLeft() override;
    bool isAlignCenter() const override;
    void setAlignCenter() override;
    bool isAlignRight() const override;
    void setAlignRight() override;
    bool isNumberedList() const override;
    bool isBulletedList() const override;
    void toggleNumberedList() override;
    void toggleBulletedList() override;
    void indent() override;
    void outdent() override;
    bool removeFormatting() override;
    QString getDocumentMargin(const QString& sSide) const override;
    bool setDocumentMargin(const QString& sTop, const QString& sRight, const QString& sBottom,
                           const QString& sLeft) override;
    bool setIndent(const QString& sTextIndent, const QString& sLeft, const QString& sRight) override;
    bool setLineHeight(const QString& sHeight) override;
    bool setParagraphSpacing(const QString& sBefore, const QString& sAfter) override;
    void setFormatBrushCursor() override;
    void unsetFormatBrushCursor() override;
    void zoomIn() override;
    void zoomOut() override;
    void zoomReset() override;
    QSize viewSize() const override;
    QPair<qlonglong, qlonglong> scrollBarValue() const override;
    bool _scrollTo(const QPair<qlonglong, qlonglong>& xPos);
    void printOut(QPrinter* pPrinter) const override;

    // --- tables, images, links, bookmarks (QHtmlEditQwkFormat.cpp) ---
    QString getSelectedHyperlink(bool bUnused) const override;
    QString getCurrentHyperlink(bool bUnused) const override;
    QString threadInContext() const override;
    bool isThreadInContext() const { return !threadInContext().isEmpty(); }
    void makeHyperlink(const QString& sUrl) override;
    void changeHyperlink(const QString& sUrl) override { makeHyperlink(sUrl); }
    void cancelHyperlink() override;
    void insertColumnBefore() override;
    void insertColumnAfter() override;
    void insertRowBefore() override;
    void insertRowAfter() override;
    void deleteColumn() override;
    void deleteRow() override;
    void deleteTable() override;
    QString getColumnWidth() const override;
    void setColumnWidth(const QString& sWidth) override;
    QColor getCellBackColor() const override;
    void setCellBackColor(const QColor& xColor) override;
    QSize getImageDimension(bool bNatural) const override;
    void setImageDimension(int nWidth, int nHeight) override;
    void setImageDimension(const QString& sWidth, const QString& sHeight) override;
    QString getImageUrl() const override;
    QString getDataUrlOfImageInContext() const override;
    bool rotateImage(double dDegrees) override;
    void resizeImage();
    bool replaceImageSrc(const QString& sOldUrl, const QString& sNewSrc) const;
    QString makeBookmarkAnchor() override;
    bool triggerBookmarkAnchor(const QString& sName) override;
    // The "width x height" text of the page as a size; (-1, -1) when it has fewer than two parts.
    static QSize sizeOfDimText(const QString& sDim);

    // --- elements under a point (QHtmlEditQwkInput.cpp) ---
    QWebElement _getElementAt(const QPoint& pt) const;
    QString _getElmPathAt(const QPoint& pt) const;
    QWebElement _getImgElmAt(const QPoint& pt) const;
    QString _getUriOfImgAt(const QPoint& pt) const;

    void setVisible(bool bVisible) override;

    // Whether the URL is one of the program's own pages: an app resource ("appres" host under
    // the "file" or "kvx" scheme), such as the format picker. Only such a page may run the
    // program's internal commands; a stored document never is one.
    static bool isProgramPageUrl(const QUrl& xUrl);
    // Whether the main-frame URL gets the window object "kvx" for the page scripts the program
    // injects: a program page, or an open database's entry or the local file the program
    // opened when the program renders its type as an HTML page under the content-security
    // policy (so the document's own scripts do not run there); not a raw file.
    bool isBridgedPageUrl(const QUrl& xUrl) const;

    // Whether a link the page reports now is the user's, within nMs of the user's gesture:
    // the link under the mouse button released over the editor, or, for Enter, the link at
    // the caret. The program reads each link itself at the gesture (the page's own events
    // never reach the widget). Each gesture is good for one link: the call uses it up.
    static constexpr int s_nUserInputMs = 1000;
    bool takeUserLinkGesture(const QUrl& xLink, int nMs = s_nUserInputMs);

public slots:
    void onAboutToThread(const QPoint& pt);
    void onCaretMoved() { emit selectionChanged(); }

signals:
    void readOnlyChanged(bool readOnly);
    void modifiedChanged(bool modified);
    void focusIn();
    void focusOut();
    void contextMenuRequest(const QPoint& pt, const _CContextMenuData& d);
    void setFocusForBackTab();
    void contentsChanged();
    void linkHover(const QUrl& xUrl);
    void linkLeave();
    void editorHotkeyPressed(int k, Qt::KeyboardModifiers m);
    void aboutToThread(QString& sThread, const QPoint& pt);

protected:
    // Input handling (QHtmlEditQwkInput.cpp).
    bool event(QEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void enterEvent(QEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dragLeaveEvent(QDragLeaveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    void onLoadStarted();
    void onLoadFinished(bool bOk);
    void onPageSelectionChanged();
    void onPageContentsChanged();
    void onWindowObjectCleared();
    void onContextMenuRequested(const QPoint& pt);
    // Marks the URL as the program's own navigation target before it is loaded; bRequested:
    // the main frame requests it as its document (else the program hands the document over).
    void allowNavigation(const QUrl& xUrl, bool bRequested = true);
    // The hit test at the caret when a link lies there (null otherwise).
    QWebHitTestResult linkHitAtCaret() const;
    // Whether the keyboard's editing keys are refused: logs the warning when so.
    bool refuseEditKey() const;

    QMap<QString, QVariant> m_mProperties;
    bool m_bDragDropEnabled = false;
    _CWindowObjectDomScriptable* m_pWindowObject = nullptr;
    mutable int m_nEvalDepth = 0;
    QElapsedTimer m_tLinkGesture; // the last mouse release or Enter of the widget
    QUrl m_xGestureLink;          // the link that gesture may follow (empty: none)
    QString m_sLinkInContext;     // the link under the pointer of the context menu up now
};
