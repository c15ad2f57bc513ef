// The text document of the rich-text editor and of short-lived conversions: images from
// the item's folder in the database, from disk or from data URLs; find with the program's
// find options and wrap-around; capture groups in regular-expression replacements.
#pragma once

#include "editors/FindOptions.h"

#include <QPair>
#include <QPixmap>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

class _CDbItem;

class QTextDocumentEx : public QTextDocument
{
    Q_OBJECT

public:
    // pDbItem may be null (no database images then); it is not owned and must outlive the
    // document.
    QTextDocumentEx(_CDbItem* pDbItem, QObject* pParent);

    // Splits a storage path into folder (no trailing "/") and file name.
    void setCurDocPath(const QString& sDocPath);
    // A fixed-pitch default font: "App.Tweak.FixedPitchFontFamily", else "Courier" (which
    // the font configuration maps to a monospaced family).
    void preferFixedPitchFont();
    // Sizes below 1 point change nothing.
    void setDefaultFontSize(double dPointSize);
    // The pixmap scaled down to 0.97 of the parent widget's width when that limit is above
    // 150 pixels and the pixmap is wider; otherwise unchanged.
    QPixmap autoShrinkImage(const QPixmap& xPixmap) const;
    // The image an image source names: a data URL, an absolute path or "file://" URL (a
    // leading relative-path variable expanded through the database), or a bare file name
    // in the document's own folder of the database. Null on any failure.
    QPixmap pixmapOf(const QString& sSrc) const;
    // Merges the highlighter's additional formats of every block into the text, so that
    // the colouring survives an HTML export.
    void applyAdditionalFormats();
    // Gives every hyperlink fragment the colour; the number of fragments changed. The
    // recolouring is neither an edit (the modified state is kept) nor undoable. An invalid
    // colour changes nothing.
    int adjustHyperlinkColor(const QColor& xColor);

    // The next match of the phrase from the cursor (a regular expression with bRegExp,
    // case-insensitive unless bCaseSensitive; whole words, backward, wrap-around as the
    // options say); a null cursor when there is none. A backward search starts before the
    // cursor's selection, so repeated searches walk from match to match.
    static QTextCursor find(const QString& sPhrase, const _CFindOptions& xOpts, const QTextDocument* pDoc,
                            const QTextCursor& xCursor);
    // Where the editors put the cursor when they mark a phrase's occurrences: its first
    // match from the cursor on, wrapping around; failing that (a plain phrase), the first
    // match of any of its plain words.
    static QTextCursor findMatchOccurrence(const QString& sPhrase, _CFindOptions xOpts,
                                           const QTextDocument* pDoc, const QTextCursor& xCursor);
    // Whether a selection is a match of sFind (for a regular expression: a match starting
    // at its first character) and the replacement with "\n" and "\nn" group references
    // filled in.
    static QPair<bool, QString> applyCapturingGroups(const QString& sSelected, const QString& sFind,
                                                     const _CFindOptions& xOpts, const QString& sReplaceWith);

    _CDbItem* m_pDbItem = nullptr;
    QString m_sCurDocPath; // storage folder of the document, without a trailing "/"
    QString m_sCurDocName;

protected:
    QVariant loadResource(int nType, const QUrl& xUrl) override;
};
