// The content editor of plain text, source code and Markdown source: a QPlainTextEdit
// driven through the editor interface, coloured by the code syntax highlighter of the
// document's extension. Its font and colours are the setting "PlainEdit.DefTxtFmt" and
// reach it through the application's style sheet.
#pragma once

#include "editors/EditInterface.h"

#include <QPlainTextEdit>
#include <QUrl>

class QCodeSyntaxHighlighter;

class QPlainTextEditEx : public QPlainTextEdit, public _CEditInterface
{
    Q_OBJECT

public:
    // pDbItem is not owned and must outlive the editor.
    QPlainTextEditEx(QWidget* pParent, _CDbItem* pDbItem, int nEditorType);
    ~QPlainTextEditEx() override;

    // Margin, tab stop and inactive selection colours from the settings; never marks the
    // document modified.
    void applySettings();
    // Asks the main window to reload the style sheets.
    void refreshInterface();
    QCodeSyntaxHighlighter* highlighter() const { return m_pHighlighter; }

    // --- the editor interface ---
    void _highlightMatchOccurrences() override;
    QString language() const override;
    bool isDirty() const override;
    void setDirty(bool bDirty) override;
    bool isEmpty() const override;
    bool isReadonly() const override;
    // Reported by readOnlyChanged 50 ms later.
    void setReadonly(bool bReadonly) override;
    bool isTextWrappable() const override;
    void setTextWrappable(bool bWrap) override;
    QString toHtmlText(const QString& sUnused = QString()) const override;
    QString toPlainText(const QString& sUnused = QString()) const override;
    QString getSelHtml() const override;
    QString getSelText() const override;
    void clearContents() override;
    QUrl docUrl() const override { return m_xDocUrl; }
    void setHtmlText(const QString& sHtml, const QUrl& xUrl) override;
    // Chooses the highlighting from the URL's extension (else the bound file's), loads the
    // text as a new undo history and restores the pending scroll target.
    void setPlainText(const QString& sText, const QUrl& xUrl) override;
    // Markdown documents get the HTML as GitHub Markdown, others as decoded plain text.
    bool insertHtmlText(const QString& sHtml) override;
    bool insertPlainText(const QString& sText) override;
    bool insertMimeData(const QMimeData* pData, const QString& sKind) override;
    QWidget* editorWidget() override { return this; }
    QObject* editorObject() override { return this; }
    bool hasSelection() const override;
    bool hasFocus() const override;
    void setFocus() override;
    bool canUndo() const override;
    bool canRedo() const override;
    void _undo() override;
    void _redo() override;
    void deleteSelection() override;
    bool _pasteRtf() override;
    void selectAll() override;
    void deselect() override;
    bool findText(const QString& sPhrase, const _CFindOptions& xOpts) override;
    bool replaceText(const QString& sPhrase, const QString& sReplaceWith,
                     const _CFindOptions& xOpts) override;
    // Every match from the document start, one undo step; the count replaced.
    int replaceAll(const QString& sPhrase, const QString& sReplaceWith, const _CFindOptions& xOpts) override;
    void syntaxHighlight(const QString& sLanguage) override;
    void moveToStartOfDoc() override;
    void moveToEndOfDoc() override;
    void beginContentEditing(const QString& sUndoName) override;
    void endContentEditing() override;
    QString fontFamily() const override;
    void setFontFamily(const QString& sFamily) override;
    double fontSize() const override;
    // 0 unsets the size (the defaults apply).
    void setFontSize(double dPointSize) override;
    QColor foreColor() const override;
    QColor backColor() const override;
    void setForeColor(const QColor& xColor) override;
    void setBackColor(const QColor& xColor) override;
    bool removeFormatting() override { return true; }
    QString getDocumentMargin(const QString& sSide) const override;
    bool setDocumentMargin(const QString& sTop, const QString& sRight, const QString& sBottom,
                           const QString& sLeft) override;
    void zoomIn() override;
    void zoomOut() override;
    void zoomReset() override;
    QSize viewSize() const override;
    // Bookmarks are character offsets.
    QString makeBookmarkAnchor() override;
    bool triggerBookmarkAnchor(const QString& sName) override;
    QPair<qlonglong, qlonglong> scrollBarValue() const override;
    QString getSelectedHyperlink(bool bDetect) const override;
    QString getCurrentHyperlink(bool bDetect) const override;
    void printOut(QPrinter* pPrinter) const override;
    void setTabWidth(int nPixels) override;

    // Sizes the zoom commands keep within.
    static constexpr double s_dMinFontSize = 6;
    static constexpr double s_dMaxFontSize = 288;

signals:
    void focusIn();
    void focusOut();
    void linkHover(const QUrl& xUrl);
    void linkLeave();
    void contextMenuRequest(const QPoint& pt, const _CContextMenuData& xData);
    void setFocusForBackTab();
    void editorHotkeyPressed(int nKey, const Qt::KeyboardModifiers& nModifiers);
    // The receiver writes the chosen thread name into sThread before returning.
    void aboutToThread(QString& sThread, const QPoint& ptGlobal);
    void readOnlyChanged(bool bReadonly);

protected:
    // Input handling (QPlainTextEditExInput.cpp).
    bool event(QEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    bool _scrollDownAccordingly();
    // Thread tags are looked for only in txt and md documents.
    bool isThreadDocument() const;
    // The Markdown links of dropped attachments, files and database links.
    QStringList markdownLinksOfDrop(const QMimeData* pData) const;
    // Changes the font size by the step when the result stays within the limits.
    bool stepFontSize(double dDelta);

    QUrl m_xDocUrl;
    QCodeSyntaxHighlighter* m_pHighlighter = nullptr; // owned; deleted first
};
