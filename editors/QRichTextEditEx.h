// The rich-text editor: a QTextEdit driven through the editor interface. Its documents are
// the toolkit's own HTML export (".qrich"), stored unchanged; images and other resources
// named relative to the document resolve against the item folder of its database entry.
#pragma once

#include "editors/EditInterface.h"

#include <QPoint>
#include <QTextEdit>
#include <QUrl>

class QCodeSyntaxHighlighter;
class QTextDocumentEx;
class QTextTable;
class QTextTableCell;

class QRichTextEditEx : public QTextEdit, public _CEditInterface
{
    Q_OBJECT

public:
    // pDbItem is not owned and must outlive the editor.
    QRichTextEditEx(QWidget* pParent, _CDbItem* pDbItem, int nEditorType);
    ~QRichTextEditEx() override;

    // Document margin, tab stop distance and inactive selection colours from the
    // settings; never changes the modified flag.
    void applySettings();
    // Gives the links of the current document the theme's link colour. A document with
    // undo steps keeps its colours until its next load, so the user's undo history stays.
    void refreshInterface();
    QCodeSyntaxHighlighter* highlighter() const { return m_pHighlighter; }
    QTextDocumentEx* documentEx() const { return m_pDocument; }

    // --- the editor interface: state, loading, find (QRichTextEditEx.cpp) ---
    void _highlightMatchOccurrences() override;
    bool isDirty() const override;
    void setDirty(bool bDirty) override;
    bool isEmpty() const override;
    bool isReadonly() const override;
    // Reported by readOnlyChanged 50 ms later.
    void setReadonly(bool bReadonly) override;
    bool isTextWrappable() const override;
    void setTextWrappable(bool bWrap) override;
    // The document's HTML export in UTF-8, unchanged.
    QString toHtmlText(const QString& sUnused = QString()) const override;
    QString toPlainText(const QString& sUnused = QString()) const override;
    QString getSelHtml() const override;
    QString getSelText() const override;
    void clearContents() override;
    QUrl docUrl() const override { return m_xDocUrl; }
    // Both configure the highlighter from the URL's extension, bind the document to the
    // entry the URL names, load and restore the pending bookmark or scroll position.
    void setHtmlText(const QString& sHtml, const QUrl& xUrl) override;
    void setPlainText(const QString& sText, const QUrl& xUrl) override;
    bool insertHtmlText(const QString& sHtml) override;
    bool insertPlainText(const QString& sText) override;
    QWidget* editorWidget() override { return this; }
    QObject* editorObject() override { return this; }
    bool hasSelection() const override;
    bool hasFocus() const override;
    void setFocus() override;
    bool isTableInContext() const override;
    bool isImageInContext() const override { return m_bImageInContext; }
    bool isLinkInContext() const override;
    bool canUndo() const override;
    bool canRedo() const override;
    void _undo() override;
    void _redo() override;
    void deleteSelection() override;
    void selectAll() override;
    void deselect() override;
    bool findText(const QString& sPhrase, const _CFindOptions& xOpts) override;
    bool replaceText(const QString& sPhrase, const QString& sReplaceWith,
                     const _CFindOptions& xOpts) override;
    // Every match from the document start in one undo step; the count replaced.
    int replaceAll(const QString& sPhrase, const QString& sReplaceWith, const _CFindOptions& xOpts) override;
    void moveToStartOfDoc() override;
    void moveToEndOfDoc() override;
    void beginContentEditing(const QString& sUndoName) override;
    void endContentEditing() override;
    void setFormatBrushCursor() override;
    void unsetFormatBrushCursor() override;
    // Zoom rewrites the stored point sizes of every fragment (a change of the document).
    void zoomIn() override;
    void zoomOut() override;
    void zoomReset() override {}
    QSize viewSize() const override;
    QPair<qlonglong, qlonglong> scrollBarValue() const override;
    void printOut(QPrinter* pPrinter) const override;
    void setTabWidth(int nPixels) override;

    // --- formatting, paragraphs, bookmarks, links, tables, images (QRichTextEditExFormat.cpp) ---
    QString fontFamily() const override;
    void setFontFamily(const QString& sFamily) override;
    double fontSize() const override;
    void setFontSize(double dPointSize) override;
    bool isBold() const override;
    void setBold(bool b) override;
    bool isItalic() const override;
    void setItalic(bool b) override;
    bool isUnderline() const override;
    void setUnderline(bool b) override;
    bool isStrikeout() const override;
    void setStrikeout(bool b) override;
    bool isSuperscript() const override;
    void setSuperscript(bool b) override;
    bool isSubscript() const override;
    void setSubscript(bool b) override;
    QColor foreColor() const override;
    QColor backColor() const override;
    void setForeColor(const QColor& xColor) override;
    void setBackColor(const QColor& xColor) override;
    bool removeFormatting() override;
    bool isAlignLeft() const override;
    void setAlignLeft() override;
    bool isAlignCenter() const override;
    void setAlignCenter() override;
    bool isAlignRight() const override;
    void setAlignRight() override;
    bool isAlignJustify() const override;
    void setAlignJustify() override;
    bool isNumberedList() const override;
    bool isBulletedList() const override;
    void toggleNumberedList() override;
    void toggleBulletedList() override;
    void indent() override;
    void outdent() override;
    QString getDocumentMargin(const QString& sSide) const override;
    bool setDocumentMargin(const QString& sTop, const QString& sRight, const QString& sBottom,
                           const QString& sLeft) override;
    QString getIndent(const QString& sWhich) const override;
    bool setIndent(const QString& sFirst, const QString& sLeft, const QString& sRight) override;
    QString getLineHeight() const override;
    // "150%" proportional, "12px" fixed, "+4px" line distance; anything else, or a value
    // not above 0, is refused.
    bool setLineHeight(const QString& sHeight) override;
    QString getParagraphSpacing(const QString& sWhich) const override;
    bool setParagraphSpacing(const QString& sBefore, const QString& sAfter) override;
    // The line-spacing commands of the view: the proportional height, else -1.
    double lineHeightProportional() const;
    void setLineSpacingProportional(double dPercent);
    // A new anchor "kvx_<hex time>" added to the paragraph at the selection start; empty
    // for an empty document.
    QString makeBookmarkAnchor() override;
    // Scrolls to the anchor; whether the document has it.
    bool triggerBookmarkAnchor(const QString& sName) override;
    QString getSelectedHyperlink(bool bDeep) const override;
    QString getCurrentHyperlink(bool bDeep) const override;
    // With a selection: a link in the theme's link colour; an empty URL removes the
    // link, its underline and any text colour.
    void makeHyperlink(const QString& sUrl) override;
    void changeHyperlink(const QString& sUrl) override { makeHyperlink(sUrl); }
    void cancelHyperlink() override { makeHyperlink(QString()); }
    void insertColumnBefore() override;
    void insertColumnAfter() override;
    void insertRowBefore() override;
    void insertRowAfter() override;
    void deleteColumn() override;
    void deleteRow() override;
    void deleteTable() override;
    QString getColumnWidth() const override;
    // "100px, 50": fixed widths for the selected columns; a missing value repeats the
    // previous one.
    void setColumnWidth(const QString& sWidths) override;
    QColor getCellBackColor() const override;
    void setCellBackColor(const QColor& xColor) override;
    QSize getImageDimension(bool bNatural) const override;
    void setImageDimension(int nWidth, int nHeight) override;
    void setImageDimension(const QString& sWidth, const QString& sHeight) override;
    QString getImageUrl() const override;
    QString getDataUrlOfImageInContext() const override;
    // Embeds the rotated picture as a data URL; false (the image stays) when there is no
    // picture or it cannot be encoded.
    bool rotateImage(double dDegrees) override;

public slots:
    void onSelectionChanged();

signals:
    void focusIn();
    void focusOut();
    void linkHover(const QUrl& xUrl);
    void linkLeave();
    void linkClicked(const QUrl& xUrl);
    void contextMenuRequest(const QPoint& pt, const _CContextMenuData& xData);
    void setFocusForBackTab();
    void editorHotkeyPressed(int nKey, const Qt::KeyboardModifiers& nModifiers);
    // The receiver writes the chosen thread name into sThread before returning.
    void aboutToThread(QString& sThread, const QPoint& ptGlobal);
    void readOnlyChanged(bool bReadonly);

protected:
    // Input handling (QRichTextEditExInput.cpp).
    bool event(QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void enterEvent(QEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
    bool canInsertFromMimeData(const QMimeData* pSource) const override;
    void insertFromMimeData(const QMimeData* pSource) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    // The theme's macro "DocumentHyperlinkColor"; invalid when it names no colour.
    static QColor linkColorOfTheme();
    void loadContent(const QString& sText, const QUrl& xUrl, bool bHtml);
    void restoreReadingPosition();
    void applySelectionPalette();
    // Sets the point size of every fragment to its size plus nDelta where the result
    // stays within the preset sizes.
    void stepFragmentSizes(int nDelta);
    // The HTML pieces a drop of attachments or URLs inserts.
    QStringList htmlOfDrop(const QMimeData* pData) const;

    // Formatting helpers (QRichTextEditExFormat.cpp).
    QTextCursor normalisedCursor() const;
    void mergeIntoSelectedParagraphs(const QTextBlockFormat& xFmt);
    void setAlignment(Qt::Alignment nAlign);
    int listStyleOfSelection() const;
    void cancelListsOfSelection();
    void toggleList(int nStyle);
    void stepIndent(int nDelta);
    bool selectedCellRect(int& nRow, int& nRows, int& nCol, int& nCols) const;
    bool selectedImage(QTextImageFormat& xFmt) const;

    QUrl m_xDocUrl;
    QTextDocumentEx* m_pDocument = nullptr;
    bool m_bImageInContext = false;
    QString m_sCurrentLink;
    QPoint m_ptPress{-1, -1};
    QCodeSyntaxHighlighter* m_pHighlighter = nullptr; // owned; deleted first
};
