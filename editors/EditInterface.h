// The one interface through which the program drives a document editor: the binding to a
// database document, the editing operations in a fixed order with harmless defaults, and
// shared bodies for pasting, inserting links and images, highlighting code, fonts and
// text styles, the format brush and match highlighting.
#pragma once

#include "editors/FindOptions.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QUrl>

class QMimeData;
class QObject;
class QPrinter;
class QWidget;
class _CDbItem;
class _CTextCharFormat;
class _CTextStyle;

// What an editor passes with its context-menu request.
struct _CContextMenuData
{
    bool bReadonly = false;
    bool bImageInContext = false;
    bool bTableInContext = false;
    QString sLinkInContext;   // the hyperlink under the pointer; empty for none
    QString sThreadInContext; // the thread text under the pointer; empty for none
};
Q_DECLARE_METATYPE(_CContextMenuData)

class _CEditInterface
{
public:
    enum : int { AutoEdit = 0, HtmlEdit = 1, RichEdit = 2, PlainEdit = 3, ErrorEdit = -1 };

    // pDbItem is not owned and must outlive the editor.
    _CEditInterface(_CDbItem* pDbItem, int nEditorType);
    _CEditInterface(const _CEditInterface&) = delete;
    _CEditInterface& operator=(const _CEditInterface&) = delete;

    // --- virtual operations (this order is the interface's layout) ---
    virtual void _highlightMatchOccurrences() = 0;
    virtual QString language() const { return QString(); }
    virtual bool isDirty() const = 0;
    virtual void setDirty(bool bDirty) = 0;
    virtual bool isEmpty() const = 0;
    virtual bool isReadonly() const = 0;
    virtual void setReadonly(bool bReadonly) = 0;
    virtual bool isTextWrappable() const { return true; }
    virtual void setTextWrappable(bool) {}
    virtual QString toHtmlText(const QString& sUnused = QString()) const = 0;
    virtual QString toPlainText(const QString& sUnused = QString()) const = 0;
    virtual QString getSelHtml() const = 0;
    virtual QString getSelText() const = 0;
    // Every editor clears its own widget first, then runs this body.
    virtual void clearContents();
    virtual QUrl docUrl() const = 0;
    virtual void setHtmlText(const QString&, const QUrl&) {}
    virtual void setPlainText(const QString&, const QUrl&) {}
    // Both insert at the caret, replacing the selection; false (nothing changed) when the
    // editor is read-only.
    virtual bool insertHtmlText(const QString& sHtml) = 0;
    virtual bool insertPlainText(const QString& sText) = 0;
    // Kinds "img", "htm"/"html", "txt"/"text", "url" (any case); false without the data.
    virtual bool insertMimeData(const QMimeData* pData, const QString& sKind);
    virtual QWidget* editorWidget() = 0;
    virtual QObject* editorObject() = 0;
    virtual bool hasSelection() const = 0;
    virtual bool hasFocus() const = 0;
    virtual void setFocus() = 0;
    virtual bool isTableInContext() const { return false; }
    virtual bool isImageInContext() const { return false; }
    virtual bool isLinkInContext() const { return false; }
    virtual bool canUndo() const = 0;
    virtual bool canRedo() const = 0;
    virtual void _undo() = 0;
    virtual void _redo() = 0;
    virtual void deleteSelection() = 0;
    virtual bool _pasteHtml();
    virtual bool _pasteImage();
    virtual bool _pasteUrls();
    virtual bool _pasteRtf();
    virtual bool _pasteUnformatted();
    virtual void selectAll() = 0;
    virtual void deselect() = 0;
    virtual bool findText(const QString& sPhrase, const _CFindOptions& xOpts) = 0;
    virtual bool replaceText(const QString& sPhrase, const QString& sReplaceWith,
                             const _CFindOptions& xOpts) = 0;
    virtual int replaceAll(const QString& sPhrase, const QString& sReplaceWith,
                           const _CFindOptions& xOpts) = 0;
    virtual bool highlightMatchOccurrences(const QString& sPhrase, const _CFindOptions& xOpts);
    virtual bool clearMatchOccurrences();
    virtual void syntaxHighlight(const QString& sLanguage);
    virtual void moveToStartOfDoc() = 0;
    virtual void moveToEndOfDoc() = 0;
    virtual void beginContentEditing(const QString& sUndoName) = 0;
    virtual void endContentEditing() = 0;
    virtual void setFormatBrushCursor() {}
    virtual void unsetFormatBrushCursor() {}
    virtual QFont textFont() const;
    virtual void setTextFont(const QFont& xFont);
    virtual QString fontFamily() const { return QString(); }
    virtual void setFontFamily(const QString&) {}
    virtual double fontSize() const { return -1.0; }
    virtual void setFontSize(double) {}
    virtual bool isBold() const { return false; }
    virtual void setBold(bool) {}
    virtual void toggleBold() { setBold(!isBold()); }
    virtual bool isItalic() const { return false; }
    virtual void setItalic(bool) {}
    virtual void toggleItalic() { setItalic(!isItalic()); }
    virtual bool isUnderline() const { return false; }
    virtual void setUnderline(bool) {}
    virtual void toggleUnderline() { setUnderline(!isUnderline()); }
    virtual bool isStrikeout() const { return false; }
    virtual void setStrikeout(bool) {}
    virtual void toggleStrikeout() { setStrikeout(!isStrikeout()); }
    virtual bool isSuperscript() const { return false; }
    virtual void setSuperscript(bool) {}
    virtual void toggleSuperscript() { setSuperscript(!isSuperscript()); }
    virtual bool isSubscript() const { return false; }
    virtual void setSubscript(bool) {}
    virtual void toggleSubscript() { setSubscript(!isSubscript()); }
    virtual QColor foreColor() const { return QColor(); }
    virtual QColor backColor() const { return QColor(); }
    virtual void setForeColor(const QColor&) {}
    virtual void setBackColor(const QColor&) {}
    virtual bool isAlignLeft() const { return false; }
    virtual void setAlignLeft() {}
    virtual bool isAlignCenter() const { return false; }
    virtual void setAlignCenter() {}
    virtual bool isAlignRight() const { return false; }
    virtual void setAlignRight() {}
    virtual bool isAlignJustify() const { return false; }
    virtual void setAlignJustify() {}
    virtual bool isNumberedList() const { return false; }
    virtual bool isBulletedList() const { return false; }
    virtual void toggleNumberedList() {}
    virtual void toggleBulletedList() {}
    virtual void indent() {}
    virtual void outdent() {}
    // The capture step of the format brush: the eight attributes at the caret.
    virtual bool getTextFormatAtCursor(_CTextCharFormat& xFmt) const;
    // Sets all eight attributes in one editing step.
    virtual bool applyTextFormatAtCursor(const _CTextCharFormat& xFmt);
    virtual bool removeFormatting() = 0;
    virtual QString getDocumentMargin(const QString& sSide) const = 0;
    virtual bool setDocumentMargin(const QString& sTop, const QString& sRight, const QString& sBottom,
                                   const QString& sLeft) = 0;
    virtual QString getIndent(const QString&) const { return QString(); }
    virtual bool setIndent(const QString&, const QString&, const QString&) { return false; }
    virtual QString getLineHeight() const { return QString(); }
    virtual bool setLineHeight(const QString&) { return false; }
    virtual QString getParagraphSpacing(const QString&) const { return QString(); }
    virtual bool setParagraphSpacing(const QString&, const QString&) { return false; }
    virtual void zoomIn() {}
    virtual void zoomOut() {}
    virtual void zoomReset() {}
    virtual QSize viewSize() const = 0;
    virtual QString makeBookmarkAnchor() = 0;
    virtual bool triggerBookmarkAnchor(const QString& sName) = 0;
    // Horizontal and vertical scroll position (the unit of m_xPosToScroll).
    virtual QPair<qlonglong, qlonglong> scrollBarValue() const = 0;
    virtual QString getSelectedHyperlink(bool) const { return QString(); }
    virtual QString getCurrentHyperlink(bool) const { return QString(); }
    virtual QString threadInContext() const { return QString(); }
    virtual void makeHyperlink(const QString&) {}
    virtual void changeHyperlink(const QString&) {}
    virtual void cancelHyperlink() {}
    virtual bool insertHyperlink(const QString& sUrl, const QString& sLabel)
    {
        return _insertUrl(sUrl, sLabel);
    }
    virtual void insertColumnBefore() {}
    virtual void insertColumnAfter() {}
    virtual void insertRowBefore() {}
    virtual void insertRowAfter() {}
    virtual void deleteColumn() {}
    virtual void deleteRow() {}
    virtual void deleteTable() {}
    virtual QString getColumnWidth() const { return QString(); }
    virtual void setColumnWidth(const QString&) {}
    virtual QColor getCellBackColor() const { return QColor(); }
    virtual void setCellBackColor(const QColor&) {}
    virtual QSize getImageDimension(bool) const { return QSize(-1, -1); }
    virtual void setImageDimension(int, int) {}
    virtual void setImageDimension(const QString&, const QString&) {}
    virtual QString getImageUrl() const { return QString(); }
    virtual QString getDataUrlOfImageInContext() const { return QString(); }
    virtual bool rotateImage(double) { return false; }
    virtual void printOut(QPrinter*) const {}
    virtual void setTabWidth(int) {}

    // --- non-virtual members ---
    // "AutoEdit", "HtmlEdit", "RichEdit", "PlainEdit", "Error" for -1, "" for any other.
    static QString editNameOf(int nEditorType);
    bool isHtmlEdit() const { return m_nEditorType == HtmlEdit; }
    bool isRichEdit() const { return m_nEditorType == RichEdit; }
    bool isPlainEdit() const { return m_nEditorType == PlainEdit; }
    // The bound file name's extension is "md" in any letter case.
    bool isMarkdown() const;

    // Binds folder sPath (trailing separators reduced to one "/") and file sFile.
    void setCurDocPath(const QString& sPath, const QString& sFile);
    // Binds a full storage path; an empty one unbinds.
    void setCurDocFile(const QString& sDocFile);
    // The folder without trailing "/", one "/", the name; empty without a file name.
    QString docFile() const;
    // The bound entry's modify time into m_tModifyTime (0 when missing); returns it.
    qint64 _syncModifyTime();
    // The stored entry still has the modify time recorded at the last synchronisation.
    bool isSynced() const;
    // Rebinds when the document's folder (compared as equivalent paths) moved.
    void onInfoItemMoved(const QString& sOldPath, const QString& sNewPath);
    // Rebinds when the bound file itself was renamed.
    void onAttachmentRenamed(const QString& sOldFile, const QString& sNewFile);

    // Calls only the setters the style enables, in one editing step "Set text style".
    void setTextStyle(const _CTextStyle& xStyle);
    // Kinds "img", "htm"/"html", "rtf", "txt"/"text", "url" (trimmed, any case); false
    // for another kind or when the clipboard lacks that content.
    bool pasteSpecial(const QString& sKind);
    // The pixmap as an embedded data URL image; false for a null pixmap.
    bool _insertImageData(const QPixmap& xPixmap, const QString& sFormat);
    // One hyperlink (the URL as label when there is none); false when read-only or the URL
    // is empty, else the insertion's result. Markdown: "[label](url)".
    bool _insertUrl(const QString& sUrl, const QString& sLabel);
    // The URLs as links (HTML and rich text) or as text lines (plain text).
    bool _insertUrls(const QList<QUrl>& vUrls);

    // --- state ---
    _CDbItem* m_pDbItem = nullptr;
    QString m_sCurDocPath; // empty, or ending with exactly one "/"
    QString m_sCurDocName;
    int m_nEditorType = ErrorEdit;
    qint64 m_tModifyTime = 0;
    bool m_bContentsChanged = false; // set and cleared by the database view
    QString m_sMatchPhrase;
    _CFindOptions m_xMatchOptions;
    QString m_sAnchorToScroll;                        // bookmark to reveal after the next load
    QPair<qlonglong, qlonglong> m_xPosToScroll{0, 0}; // scroll position to restore after it

    // The HTML and rich-text form of one link; the Markdown form (URL blanks, "(" and ")"
    // percent-encoded, "[" and "]" dropped from the label).
    static QString htmlLinkOf(const QString& sUrl, const QString& sLabel);
    // A URL as a Markdown link target: blanks and parentheses percent-encoded, so that
    // they cannot end the target early.
    static QString markdownTarget(const QString& sUrl);
    static QString markdownLinkOf(const QString& sUrl, const QString& sLabel);

protected:
    // An editor is destroyed as its widget; the interface is never deleted through.
    ~_CEditInterface();
};
