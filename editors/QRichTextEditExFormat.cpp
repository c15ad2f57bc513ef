// The rich-text editor's format operations: character formatting, paragraph layout
// (alignment, lists, indent, margins, line height, spacing), bookmarks, hyperlinks,
// tables and images. Everything is kept in the toolkit's text formats, so it survives
// the HTML export.
#include "editors/QRichTextEditEx.h"

#include "core/Clock.h"
#include "core/ColorUtils.h"
#include "core/LocalFile.h"
#include "editors/QTextCursorEx.h"
#include "editors/QTextDocumentEx.h"
#include "settings/AppSettings.h"
#include "settings/UiMacros.h"
#include "widgets/Pixmap.h"

#include <QImageWriter>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextList>
#include <QTextTable>
#include <QTransform>

namespace {

// The 'g' format with six significant digits drops trailing zeros, so 12.50 becomes "12.5", while
// a value of a million or more turns to exponent form: 1234567 gives "1.23457e+06".
QString numberText(double d)
{
    return QString::number(d, 'g', 6);
}

// An invalid colour stands for "no plain colour set". The setters below write a Qt::NoBrush to
// clear a colour, and that reads back through here as invalid.
QColor solidColorOf(const QBrush& xBrush)
{
    return xBrush.style() == Qt::SolidPattern ? xBrush.color() : QColor();
}

// Every anchor name the document holds, on blocks and on text.
QSet<QString> anchorNamesOf(const QTextDocument* pDoc)
{
    QSet<QString> vNames;
    // Both places must be searched: an empty paragraph has no fragments, so makeBookmarkAnchor()
    // stores its name in the block's own character format.
    for (QTextBlock b = pDoc->begin(); b.isValid(); b = b.next()) {
        if (b.charFormat().isAnchor())
            for (const QString& s : b.charFormat().anchorNames())
                vNames.insert(s);
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isAnchor())
                for (const QString& s : f.anchorNames())
                    vNames.insert(s);
        }
    }
    return vNames;
}

} // namespace

// Returns a copy whose anchor is at the start and whose position is at the end, whichever way the
// user dragged. Callers rely on this twice: they walk blocks from anchor to position, and they
// read charFormat(), which describes the character before the position and so the last selected
// one. Without a selection both ends are equal.
QTextCursor QRichTextEditEx::normalisedCursor() const
{
    const QTextCursor c = textCursor();
    QTextCursor n(c);
    n.setPosition(c.selectionStart());
    n.setPosition(c.selectionEnd(), QTextCursor::KeepAnchor);
    return n;
}

// --- characters ---

QString QRichTextEditEx::fontFamily() const
{
    const QTextCharFormat f = textCursor().charFormat();
    const QString s = f.property(QTextFormat::FontFamilies).toStringList().value(0);
    return s.isEmpty() ? f.fontFamily() : s;
}

void QRichTextEditEx::setFontFamily(const QString& sFamily)
{
    QFont xFont = currentFont();
    // Family and family list are set together because fontFamily() reads the list first and falls
    // back to the single name only when the list is empty.
    xFont.setFamily(sFamily);
    xFont.setFamilies(QStringList{sFamily});
    setCurrentFont(xFont);
}

double QRichTextEditEx::fontSize() const
{
    return textCursor().charFormat().fontPointSize();
}

void QRichTextEditEx::setFontSize(double dPointSize)
{
    setFontPointSize(dPointSize);
}

bool QRichTextEditEx::isBold() const
{
    // Only the exact weight Bold counts, so a lighter or heavier weight reads as not bold.
    return textCursor().charFormat().fontWeight() == QFont::Bold;
}

void QRichTextEditEx::setBold(bool b)
{
    QTextCharFormat f;
    f.setFontWeight(b ? QFont::Bold : QFont::Normal);
    mergeCurrentCharFormat(f);
}

bool QRichTextEditEx::isItalic() const
{
    return textCursor().charFormat().fontItalic();
}

void QRichTextEditEx::setItalic(bool b)
{
    QTextCharFormat f;
    f.setFontItalic(b);
    mergeCurrentCharFormat(f);
}

bool QRichTextEditEx::isUnderline() const
{
    return textCursor().charFormat().fontUnderline();
}

void QRichTextEditEx::setUnderline(bool b)
{
    QTextCharFormat f;
    // makeHyperlink() writes this same underline property, so the two overwrite each other.
    // isUnderline() is true for the single style only.
    f.setUnderlineStyle(b ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline);
    mergeCurrentCharFormat(f);
}

bool QRichTextEditEx::isStrikeout() const
{
    return textCursor().charFormat().fontStrikeOut();
}

void QRichTextEditEx::setStrikeout(bool b)
{
    QTextCharFormat f;
    f.setFontStrikeOut(b);
    mergeCurrentCharFormat(f);
}

bool QRichTextEditEx::isSuperscript() const
{
    return textCursor().charFormat().verticalAlignment() == QTextCharFormat::AlignSuperScript;
}

void QRichTextEditEx::setSuperscript(bool b)
{
    QTextCharFormat f;
    // Superscript and subscript share one property, vertical alignment. Switching one on replaces
    // the other, and switching either off returns the text to the normal baseline.
    f.setVerticalAlignment(b ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
    mergeCurrentCharFormat(f);
}

bool QRichTextEditEx::isSubscript() const
{
    return textCursor().charFormat().verticalAlignment() == QTextCharFormat::AlignSubScript;
}

void QRichTextEditEx::setSubscript(bool b)
{
    QTextCharFormat f;
    f.setVerticalAlignment(b ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
    mergeCurrentCharFormat(f);
}

QColor QRichTextEditEx::foreColor() const
{
    return solidColorOf(textCursor().charFormat().foreground());
}

QColor QRichTextEditEx::backColor() const
{
    return solidColorOf(textCursor().charFormat().background());
}

// Three cases: an invalid colour changes nothing, a visible one is applied, and a fully
// transparent one (alpha 0) clears the colour.
void QRichTextEditEx::setForeColor(const QColor& xColor)
{
    if (!xColor.isValid())
        return;
    if (xColor.alpha() > 0) {
        setTextColor(xColor);
        return;
    }
    QTextCharFormat f;
    // A merge can only write properties, not remove them, so "no colour" is written as an explicit
    // empty brush.
    f.setForeground(QBrush(Qt::NoBrush));
    mergeCurrentCharFormat(f);
}

void QRichTextEditEx::setBackColor(const QColor& xColor)
{
    if (!xColor.isValid())
        return;
    if (xColor.alpha() > 0) {
        setTextBackgroundColor(xColor);
        return;
    }
    QTextCharFormat f;
    f.setBackground(QBrush(Qt::NoBrush));
    mergeCurrentCharFormat(f);
}

bool QRichTextEditEx::removeFormatting()
{
    // Nothing may return between this call and endContentEditing(), or the pair is left open.
    beginContentEditing(QString());
    // The text is brought to the configured defaults by a merge, not by replacing its format.
    // Properties that are not named here, such as anchor names, therefore stay on the text.
    const _CTextCharFormat& xDef = g_xOpt.m_xRichEditDefTxtFmt;
    QTextCharFormat f;
    if (!xDef.m_sFontFamily.isEmpty())
        f.setFontFamily(xDef.m_sFontFamily);
    // A size below 1 means that no default is configured, and the text keeps the sizes it has.
    if (xDef.m_dFontSize >= 1.0)
        f.setFontPointSize(xDef.m_dFontSize);
    f.setFontWeight(xDef.m_bBold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(xDef.m_bItalic);
    f.setUnderlineStyle(xDef.m_bUnderline ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline);
    f.setFontStrikeOut(xDef.m_bStrikeout);
    // An invalid default colour leaves the text colours alone. A fully transparent one is replaced
    // by black, since text painted with it could not be seen.
    if (xDef.m_clrForeground.isValid())
        f.setForeground(QBrush(xDef.m_clrForeground.alpha() == 0 ? QColor(Qt::black) : xDef.m_clrForeground,
                               Qt::SolidPattern));
    f.setBackground(QBrush(Qt::NoBrush));
    QTextCursor c = textCursor();
    // With nothing selected the whole document is treated. The selection is made on a copy of the
    // cursor, so the user's own cursor does not move.
    if (!c.hasSelection())
        c.select(QTextCursor::Document);
    c.mergeCharFormat(f);
    endContentEditing();
    return true;
}

// --- paragraphs ---

void QRichTextEditEx::mergeIntoSelectedParagraphs(const QTextBlockFormat& xFmt)
{
    // A merge writes just the properties set in xFmt to each selected paragraph, or to the current
    // one if nothing is selected. That is why setAlignment() can pass a format holding the
    // alignment alone.
    textCursor().mergeBlockFormat(xFmt);
}

void QRichTextEditEx::setAlignment(Qt::Alignment nAlign)
{
    QTextBlockFormat f;
    f.setAlignment(nAlign);
    mergeIntoSelectedParagraphs(f);
}

bool QRichTextEditEx::isAlignLeft() const
{
    const Qt::Alignment n = textCursor().blockFormat().alignment();
    // An alignment without any horizontal flag counts as left, the default layout.
    return (n & Qt::AlignLeft) || !(n & Qt::AlignHorizontal_Mask);
}

void QRichTextEditEx::setAlignLeft()
{
    // The alignment commands work as toggles: left, centre and right fall back to justified when
    // already active, and justified falls back to left. A paragraph thus always ends up with an
    // explicit alignment.
    setAlignment(isAlignLeft() ? Qt::AlignJustify : Qt::AlignLeft);
}

bool QRichTextEditEx::isAlignCenter() const
{
    return textCursor().blockFormat().alignment() & Qt::AlignHCenter;
}

void QRichTextEditEx::setAlignCenter()
{
    setAlignment(isAlignCenter() ? Qt::AlignJustify : Qt::AlignHCenter);
}

bool QRichTextEditEx::isAlignRight() const
{
    return textCursor().blockFormat().alignment() & Qt::AlignRight;
}

void QRichTextEditEx::setAlignRight()
{
    setAlignment(isAlignRight() ? Qt::AlignJustify : Qt::AlignRight);
}

bool QRichTextEditEx::isAlignJustify() const
{
    return textCursor().blockFormat().alignment() & Qt::AlignJustify;
}

void QRichTextEditEx::setAlignJustify()
{
    setAlignment(isAlignJustify() ? Qt::AlignLeft : Qt::AlignJustify);
}

// Returns the one list style shared by all selected paragraphs, or 0 if a paragraph is in no list
// or the styles differ. The toolkit's real styles are negative (disc is -1, decimal is -4), so 0
// can also mark "no style seen yet" inside the loop. Disc, disc, decimal gives 0 at the third
// paragraph.
int QRichTextEditEx::listStyleOfSelection() const
{
    const QTextCursor n = normalisedCursor();
    const QTextBlock bLast = document()->findBlock(n.position());
    int nStyle = 0;
    for (QTextBlock b = document()->findBlock(n.anchor()); b.isValid(); b = b.next()) {
        const QTextList* pList = b.textList();
        if (!pList)
            return 0;
        const int nThis = pList->format().style();
        if (nStyle == 0)
            nStyle = nThis;
        else if (nThis != nStyle)
            return 0;
        // The test comes after the paragraph has been handled, so the last selected one is
        // included and the walk does not run on to the end of the document.
        if (b == bLast)
            break;
    }
    return nStyle;
}

bool QRichTextEditEx::isNumberedList() const
{
    return listStyleOfSelection() == QTextListFormat::ListDecimal;
}

bool QRichTextEditEx::isBulletedList() const
{
    return listStyleOfSelection() == QTextListFormat::ListDisc;
}

// Takes each selected paragraph out of its list; paragraphs that are in none are passed over
// unchanged.
void QRichTextEditEx::cancelListsOfSelection()
{
    beginContentEditing(QString());
    const QTextCursor n = normalisedCursor();
    const QTextBlock bLast = document()->findBlock(n.position());
    for (QTextBlock b = document()->findBlock(n.anchor()); b.isValid(); b = b.next()) {
        if (QTextList* pList = b.textList()) {
            pList->remove(b);
            // The format must be read after remove(), because the toolkit then adds the list's
            // indent to the paragraph. For a list made by toggleList(), that indent is 1: a
            // paragraph at 0 is at 1 after remove(), and the step below brings it back to 0.
            QTextBlockFormat f = b.blockFormat();
            if (f.indent() > 0) {
                QTextBlockFormat xIndent;
                xIndent.setIndent(f.indent() - 1);
                QTextCursor(b).mergeBlockFormat(xIndent);
            }
        }
        if (b == bLast)
            break;
    }
    endContentEditing();
}

void QRichTextEditEx::toggleList(int nStyle)
{
    // Only a selection that is wholly in this style is taken out of its lists. A mixed selection
    // reports 0, so it is turned into one list of the requested style.
    if (listStyleOfSelection() == nStyle)
        cancelListsOfSelection();
    else
        textCursor().createList(QTextListFormat::Style(nStyle));
}

void QRichTextEditEx::toggleNumberedList()
{
    toggleList(QTextListFormat::ListDecimal);
}

void QRichTextEditEx::toggleBulletedList()
{
    toggleList(QTextListFormat::ListDisc);
}

// Moves each selected paragraph relative to its own indent, so differences between them are kept
// until they reach 0. With nDelta -1, indents of 0, 1 and 2 become 0, 0 and 1. One merge for the
// whole selection could not do this, as it would give every paragraph the same value.
void QRichTextEditEx::stepIndent(int nDelta)
{
    beginContentEditing(QString());
    const QTextCursor n = normalisedCursor();
    const QTextBlock bLast = document()->findBlock(n.position());
    for (QTextBlock b = document()->findBlock(n.anchor()); b.isValid(); b = b.next()) {
        const int nIndent = b.blockFormat().indent();
        // A paragraph already at 0 is skipped on the way out, so it is not given an indent
        // property for nothing.
        if (nDelta > 0 || nIndent > 0) {
            QTextBlockFormat f;
            f.setIndent(qMax(0, nIndent + nDelta));
            QTextCursor(b).mergeBlockFormat(f);
        }
        if (b == bLast)
            break;
    }
    endContentEditing();
}

void QRichTextEditEx::indent()
{
    stepIndent(1);
}

void QRichTextEditEx::outdent()
{
    stepIndent(-1);
}

QString QRichTextEditEx::getDocumentMargin(const QString&) const
{
    // The document has a single margin for all four sides, so the requested side does not matter.
    return numberText(document()->documentMargin());
}

bool QRichTextEditEx::setDocumentMargin(const QString& sTop, const QString&, const QString&, const QString&)
{
    const double d = sTop.toDouble(); // text that is no number reads as 0
    // Only the first argument is used, for all sides. A negative number leaves the margin as it
    // is, and the result is true in that case too.
    if (d >= 0)
        document()->setDocumentMargin(d);
    return true;
}

QString QRichTextEditEx::getIndent(const QString& sWhich) const
{
    const QString s = sWhich.trimmed().toLower();
    const QTextBlockFormat f = textCursor().blockFormat();
    // Three names lead to the first-line indent; "left" and "right" give the paragraph margins.
    // Case and outer blanks do not matter, and an unknown name yields an empty string.
    if (s == QLatin1String("indent") || s == QLatin1String("first") || s == QLatin1String("firstline"))
        return numberText(f.textIndent());
    if (s == QLatin1String("left"))
        return numberText(f.leftMargin());
    if (s == QLatin1String("right"))
        return numberText(f.rightMargin());
    return QString();
}

bool QRichTextEditEx::setIndent(const QString& sFirst, const QString& sLeft, const QString& sRight)
{
    QTextBlockFormat f = textCursor().blockFormat();
    // An empty or blank argument means "keep this value". Text that is not a number reads as 0 and
    // so sets the value to 0.
    if (!sFirst.trimmed().isEmpty())
        f.setTextIndent(sFirst.trimmed().toDouble());
    if (!sLeft.trimmed().isEmpty())
        f.setLeftMargin(sLeft.trimmed().toDouble());
    if (!sRight.trimmed().isEmpty())
        f.setRightMargin(sRight.trimmed().toDouble());
    mergeIntoSelectedParagraphs(f);
    return true;
}

QString QRichTextEditEx::getLineHeight() const
{
    // The bare number carries no unit: "150" may be a percentage or pixels.
    // lineHeightProportional() tells the percentage case apart.
    return numberText(textCursor().blockFormat().lineHeight());
}

// Accepts whole numbers in three notations: "150%" is proportional to the font, "20px" is a fixed
// height, and "+4px" adds space between lines. Anything else returns false and leaves the
// paragraphs untouched.
bool QRichTextEditEx::setLineHeight(const QString& sHeight)
{
    if (sHeight.isEmpty())
        return false;
    static const QRegularExpression s_reSpace(QStringLiteral("\\s+"));
    static const QRegularExpression s_rePercent(QStringLiteral("^[0-9]+%$"));
    static const QRegularExpression s_rePixels(QStringLiteral("^[0-9]+px$"));
    static const QRegularExpression s_reDistance(QStringLiteral("^[+-][0-9]+px$"));
    // Inner blanks are removed and case is folded before matching, so "150 %" and "20 PX" are
    // accepted.
    const QString s = sHeight.trimmed().remove(s_reSpace).toLower();
    double dValue = 0;
    int nType = 0;
    if (s_rePercent.match(s).hasMatch()) {
        dValue = s.chopped(1).toDouble();
        nType = QTextBlockFormat::ProportionalHeight;
    } else if (s_rePixels.match(s).hasMatch()) {
        dValue = s.chopped(2).toDouble();
        nType = QTextBlockFormat::FixedHeight;
    } else if (s_reDistance.match(s).hasMatch()) {
        dValue = s.chopped(2).toDouble();
        nType = QTextBlockFormat::LineDistanceHeight;
    } else {
        return false;
    }
    // Zero and negative values are refused here, although the patterns let them through: "0%" and
    // "-4px" both end with false.
    if (dValue <= 0)
        return false;
    QTextBlockFormat f = textCursor().blockFormat();
    f.setLineHeight(dValue, nType);
    mergeIntoSelectedParagraphs(f);
    return true;
}

QString QRichTextEditEx::getParagraphSpacing(const QString& sWhich) const
{
    const QString s = sWhich.trimmed().toLower();
    const QTextBlockFormat f = textCursor().blockFormat();
    // "before" and "top" are the same margin, as are "after" and "bottom"; other names give an
    // empty string.
    if (s == QLatin1String("before") || s == QLatin1String("top"))
        return numberText(f.topMargin());
    if (s == QLatin1String("after") || s == QLatin1String("bottom"))
        return numberText(f.bottomMargin());
    return QString();
}

bool QRichTextEditEx::setParagraphSpacing(const QString& sBefore, const QString& sAfter)
{
    QTextBlockFormat f = textCursor().blockFormat();
    // As in setIndent(), a blank argument keeps the value and text that is not a number sets 0.
    if (!sBefore.trimmed().isEmpty())
        f.setTopMargin(sBefore.trimmed().toDouble());
    if (!sAfter.trimmed().isEmpty())
        f.setBottomMargin(sAfter.trimmed().toDouble());
    mergeIntoSelectedParagraphs(f);
    return true;
}

double QRichTextEditEx::lineHeightProportional() const
{
    const QTextBlockFormat f = textCursor().blockFormat();
    // -1 means that the line height is not a percentage, so that a fixed height of 20 pixels is
    // not taken for 20%.
    return f.lineHeightType() == QTextBlockFormat::ProportionalHeight ? f.lineHeight() : -1;
}

void QRichTextEditEx::setLineSpacingProportional(double dPercent)
{
    QTextBlockFormat f = textCursor().blockFormat();
    f.setLineHeight(dPercent, QTextBlockFormat::ProportionalHeight);
    mergeIntoSelectedParagraphs(f);
}

// --- bookmarks and hyperlinks ---

QString QRichTextEditEx::makeBookmarkAnchor()
{
    if (document()->isEmpty())
        return QString();
    // The names are collected once, before the loop, so each try costs only a set lookup.
    const QSet<QString> vUsed = anchorNamesOf(document());
    // A name taken in this second moves on to the next free number instead of waiting
    // for the clock.
    qint64 nTime = _CClock::now().toSecsSinceEpoch();
    QString sName;
    do {
        // The seconds are written in hexadecimal: 1700000000 gives "kvx_6553f100", and if that
        // name is taken the next try is "kvx_6553f101". The increment comes after the conversion,
        // so the current second is tried first.
        sName = QStringLiteral("kvx_") + QString::number(nTime++, 16).toLower();
    } while (vUsed.contains(sName));

    // The bookmark goes into the paragraph where the selection starts, or where the cursor stands.
    const QTextBlock b = document()->findBlock(normalisedCursor().anchor());
    if (!b.isValid())
        return QString();
    // The HTML export writes one anchor name per run of text, so each bookmark of a
    // paragraph takes a character of its own: the first one that carries no name yet.
    // The paragraph keeps the bookmarks it has.
    int nPos = -1;
    QStringList vNames;
    // Naming one character splits it off as a fragment of its own, so the next call finds the rest
    // of the run one place further on. If "abc" starts at position 10, three bookmarks land on 10,
    // 11 and 12. A link without a name counts as free, and the merge below keeps its address.
    for (QTextBlock::iterator it = b.begin(); !it.atEnd() && nPos < 0; ++it) {
        const QTextFragment fr = it.fragment();
        const QTextCharFormat f = fr.charFormat();
        if (!f.isAnchor() || f.anchorNames().isEmpty())
            nPos = fr.position();
    }
    QTextCursor c(b);
    // A block's length includes its paragraph separator, so a length of 1 means an empty
    // paragraph, for which nPos stays -1.
    if (nPos < 0 && b.length() > 1) {
        // Every character is named: the last one holds one more name.
        nPos = b.position() + b.length() - 2;
        // charFormat() describes the character before the cursor, so the cursor has to stand just
        // behind the last one to read its names.
        c.setPosition(nPos + 1);
        vNames = c.charFormat().anchorNames();
    }
    vNames << sName;
    QTextCharFormat xFmt;
    xFmt.setAnchor(true);
    // The merge replaces the whole list of names, so the names the character already holds must be
    // in vNames, or those bookmarks would be lost.
    xFmt.setAnchorNames(vNames);
    c.beginEditBlock();
    if (nPos < 0) {
        // There is no character to carry the name, so it goes on the block's character format,
        // where anchorNamesOf() also looks.
        c.mergeBlockCharFormat(xFmt); // an empty paragraph
    } else {
        c.setPosition(nPos);
        c.setPosition(nPos + 1, QTextCursor::KeepAnchor);
        c.mergeCharFormat(xFmt);
    }
    c.endEditBlock();
    return sName;
}

bool QRichTextEditEx::triggerBookmarkAnchor(const QString& sName)
{
    const QString sAnchor = sName.trimmed();
    // An unknown name is refused before anything scrolls or takes the focus.
    if (sAnchor.isEmpty() || !anchorNamesOf(document()).contains(sAnchor))
        return false;
    scrollToAnchor(sAnchor);
    m_sAnchorToScroll.clear();
    // The text cursor follows the scroll: it is placed at the text found near the top left corner
    // of the view, in viewport coordinates. This has to come after scrollToAnchor().
    const QTextCursor c = cursorForPosition(QPoint(1, 2));
    if (!c.isNull())
        setTextCursor(c);
    ensureCursorVisible();
    QWidget::setFocus();
    return true;
}

// Looks for a link in up to three steps: on the last selected character, then with bDeep in any
// run the selection touches, and finally in the plain text through detectUrl(). Without bDeep the
// result is empty when nothing is selected.
QString QRichTextEditEx::getSelectedHyperlink(bool bDeep) const
{
    const QTextCursor c = textCursor();
    QString sLink;
    if (c.hasSelection()) {
        const QTextCharFormat f = normalisedCursor().charFormat();
        if (f.isAnchor())
            sLink = f.anchorHref();
    }
    if (!sLink.isEmpty() || !bDeep)
        return sLink;
    if (c.hasSelection()) {
        const int nStart = c.selectionStart(), nEnd = c.selectionEnd();
        for (QTextBlock b = document()->findBlock(nStart); b.isValid() && b.position() <= nEnd;
             b = b.next()) {
            for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment fr = it.fragment();
                // For a selection from 5 to 8, a run at 2 with length 3 ends at 5 and is left out,
                // while a run that starts exactly at 8 still counts.
                if (fr.position() <= nEnd && fr.position() + fr.length() > nStart &&
                    fr.charFormat().isAnchor() && !fr.charFormat().anchorHref().isEmpty())
                    return fr.charFormat().anchorHref();
            }
        }
    }
    return QTextCursorEx(c).detectUrl().first;
}

QString QRichTextEditEx::getCurrentHyperlink(bool bDeep) const
{
    const QTextCursor c = textCursor();
    // Gives the link of the character before nPos, since that is the one charFormat() describes. A
    // cursor right behind a link therefore still reports it.
    auto linkBefore = [this](int nPos) {
        QTextCursor x(document());
        x.setPosition(nPos);
        const QTextCharFormat f = x.charFormat();
        return f.isAnchor() ? f.anchorHref() : QString();
    };
    QString sLink;
    if (c.hasSelection()) {
        sLink = linkBefore(c.selectionEnd());
        // The + 1 moves past the first selected character, so that the link of that character is
        // read and not that of its left neighbour.
        if (sLink.isEmpty())
            sLink = linkBefore(c.selectionStart() + 1);
    } else {
        sLink = linkBefore(c.position());
    }
    if (sLink.isEmpty() && bDeep)
        sLink = QTextCursorEx(c).detectUrl().first;
    return sLink;
}

void QRichTextEditEx::makeHyperlink(const QString& sUrl)
{
    // The link is put on existing text; with nothing selected there is no text to carry it.
    if (!textCursor().hasSelection())
        return;
    QTextCharFormat f;
    // An empty address removes the link: the anchor flag, underline and colour are all written
    // back to "none", because a merge would leave any of them that is not named. Otherwise the
    // same properties give the text its link look.
    f.setAnchor(!sUrl.isEmpty());
    f.setAnchorHref(sUrl);
    f.setUnderlineStyle(sUrl.isEmpty() ? QTextCharFormat::NoUnderline : QTextCharFormat::SingleUnderline);
    if (sUrl.isEmpty()) {
        f.setForeground(QBrush(Qt::NoBrush));
    } else {
        QColor xColor = linkColorOfTheme();
        if (!xColor.isValid())
            xColor = QColor(QStringLiteral("steelBlue"));
        f.setForeground(QBrush(xColor, Qt::SolidPattern));
    }
    mergeCurrentCharFormat(f);
}

// --- tables ---

bool QRichTextEditEx::selectedCellRect(int& nRow, int& nRows, int& nCol, int& nCols) const
{
    // Tells the callers which cells to work on: the selected rectangle, or the one cell around the
    // cursor. The outputs are set only when the result is true, which also means that
    // currentTable() is not null. A complex selection may still yield negative values, so callers
    // check the ranges they use.
    const QTextCursor c = textCursor();
    QTextTable* pTable = c.currentTable();
    if (!pTable)
        return false;
    if (c.hasComplexSelection()) {
        c.selectedTableCells(&nRow, &nRows, &nCol, &nCols);
    } else {
        const QTextTableCell xCell = pTable->cellAt(c);
        nRow = xCell.row();
        nCol = xCell.column();
        nRows = nCols = 1;
    }
    return true;
}

namespace {

void insertColumnsAt(QTextTable* pTable, int nIndex)
{
    if (nIndex < 0)
        return;
    // insertColumns() puts the new column in front of an existing one, so a place behind the last
    // must be appended. In a table of three columns, index 3 appends and index 1 inserts before
    // the second.
    if (nIndex >= pTable->columns())
        pTable->appendColumns(1);
    else
        pTable->insertColumns(nIndex, 1);
}

void insertRowsAt(QTextTable* pTable, int nIndex)
{
    if (nIndex < 0)
        return;
    // The same rule as for columns: an index equal to the row count lies behind the last row and
    // is appended.
    if (nIndex >= pTable->rows())
        pTable->appendRows(1);
    else
        pTable->insertRows(nIndex, 1);
}

} // namespace

void QRichTextEditEx::insertColumnBefore()
{
    const QTextCursor c = textCursor();
    if (QTextTable* pTable = c.currentTable()) {
        // The start of the selection decides, whichever way it was dragged; the "after" commands
        // use its end instead.
        const QTextTableCell xCell = pTable->cellAt(c.selectionStart());
        if (xCell.isValid())
            insertColumnsAt(pTable, xCell.column());
    }
}

void QRichTextEditEx::insertColumnAfter()
{
    const QTextCursor c = textCursor();
    if (QTextTable* pTable = c.currentTable()) {
        const QTextTableCell xCell = pTable->cellAt(c.selectionEnd());
        // The span is added so that the new column goes behind a merged cell and not into it:
        // column 1 with span 2 gives index 3.
        if (xCell.isValid())
            insertColumnsAt(pTable, xCell.column() + xCell.columnSpan());
    }
}

void QRichTextEditEx::insertRowBefore()
{
    const QTextCursor c = textCursor();
    if (QTextTable* pTable = c.currentTable()) {
        const QTextTableCell xCell = pTable->cellAt(c.selectionStart());
        if (xCell.isValid())
            insertRowsAt(pTable, xCell.row());
    }
}

void QRichTextEditEx::insertRowAfter()
{
    const QTextCursor c = textCursor();
    if (QTextTable* pTable = c.currentTable()) {
        const QTextTableCell xCell = pTable->cellAt(c.selectionEnd());
        // As with columns, the row span is skipped: a cell in row 0 that covers two rows gives
        // index 2.
        if (xCell.isValid())
            insertRowsAt(pTable, xCell.row() + xCell.rowSpan());
    }
}

void QRichTextEditEx::deleteColumn()
{
    int nRow, nRows, nCol, nCols;
    // removeColumns() counts from nCol, so all columns of the selected rectangle go in one call.
    if (selectedCellRect(nRow, nRows, nCol, nCols) && nCol >= 0 && nCols > 0)
        textCursor().currentTable()->removeColumns(nCol, nCols);
}

void QRichTextEditEx::deleteRow()
{
    int nRow, nRows, nCol, nCols;
    if (selectedCellRect(nRow, nRows, nCol, nCols) && nRow >= 0 && nRows > 0)
        textCursor().currentTable()->removeRows(nRow, nRows);
}

void QRichTextEditEx::deleteTable()
{
    // A table cannot exist without columns, so the toolkit removes the table itself along with the
    // last of them.
    if (QTextTable* pTable = textCursor().currentTable())
        pTable->removeColumns(0, pTable->columns());
}

QString QRichTextEditEx::getColumnWidth() const
{
    int nRow, nRows, nCol, nCols;
    if (!selectedCellRect(nRow, nRows, nCol, nCols) || nCols <= 0 || nCol < 0)
        return QString();
    // The list may be shorter than the table has columns, or empty if no widths were ever set,
    // hence value() below and not at().
    const QVector<QTextLength> vWidths = textCursor().currentTable()->format().columnWidthConstraints();
    QString sResult;
    for (int i = nCol; i < nCol + nCols; ++i) {
        // A column without a constraint of its own is not fixed.
        const QTextLength x = vWidths.value(i);
        const QString s = x.type() == QTextLength::FixedLength ? numberText(x.rawValue()) : QString();
        if (!sResult.isEmpty())
            sResult += QStringLiteral(", ");
        sResult += s;
    }
    return sResult;
}

void QRichTextEditEx::setColumnWidth(const QString& sWidths)
{
    int nRow, nRows, nCol, nCols;
    if (!selectedCellRect(nRow, nRows, nCol, nCols) || nCol < 0 || nCols < 1)
        return;
    QTextTable* pTable = textCursor().currentTable();
    QTextTableFormat xFmt = pTable->format();
    QVector<QTextLength> vWidths = xFmt.columnWidthConstraints();
    // The list is filled up with variable widths first, so that the index nCol + i below is always
    // within it and the columns outside the selection keep their layout.
    while (vWidths.size() < qMax(pTable->columns(), nCol + nCols))
        vWidths.append(QTextLength(QTextLength::VariableLength, 0));
    static const QRegularExpression s_reUnit(QStringLiteral("[a-zA-Z]+$"));
    const QStringList vParts = sWidths.split(QLatin1Char(','));
    // The value lives outside the loop so that the last given width repeats for the remaining
    // columns: "100,50" over three columns sets 100, 50 and 50.
    double dValue = 0;
    for (int i = 0; i < nCols; ++i) {
        // A unit of letters is cut off, not converted, so "120px" and "120" mean the same.
        if (i < vParts.size())
            dValue = vParts.at(i).trimmed().remove(s_reUnit).toDouble();
        vWidths[nCol + i] = QTextLength(QTextLength::FixedLength, dValue);
    }
    xFmt.setColumnWidthConstraints(vWidths);
    // format() returned a copy, so the change takes effect only when it is set back.
    pTable->setFormat(xFmt);
}

QColor QRichTextEditEx::getCellBackColor() const
{
    int nRow, nRows, nCol, nCols;
    if (!selectedCellRect(nRow, nRows, nCol, nCols) || nRow < 0 || nCol < 0)
        return QColor();
    // For a larger selection the top left cell speaks for all.
    const QTextTableCell xCell = textCursor().currentTable()->cellAt(nRow, nCol);
    return xCell.isValid() ? solidColorOf(xCell.format().background()) : QColor();
}

void QRichTextEditEx::setCellBackColor(const QColor& xColor)
{
    int nRow, nRows, nCol, nCols;
    if (!selectedCellRect(nRow, nRows, nCol, nCols))
        return;
    QTextTable* pTable = textCursor().currentTable();
    for (int c = nCol; c < nCol + nCols; ++c) {
        for (int r = nRow; r < nRow + nRows; ++r) {
            // In a merged area cellAt() returns the same cell for each place it covers. Formatting
            // it again gives the same result.
            QTextTableCell xCell = pTable->cellAt(r, c);
            if (!xCell.isValid())
                continue;
            QTextCharFormat f = xCell.format();
            if (xColor.isValid() && xColor.alpha() > 0)
                f.setBackground(QBrush(xColor, Qt::SolidPattern));
            else
                f.clearBackground();
            // The cell's format is replaced, not merged, because a merge could not take the
            // cleared background away.
            xCell.setFormat(f);
        }
    }
}

// --- images ---

bool QRichTextEditEx::selectedImage(QTextImageFormat& xFmt) const
{
    const QTextCursor n = normalisedCursor();
    // An image takes up exactly one character in the document, so any other selection length,
    // including none, cannot be a single image. xFmt is left untouched when the result is false.
    if (n.position() - n.anchor() != 1)
        return false;
    const QTextCharFormat f = n.charFormat();
    if (!f.isImageFormat())
        return false;
    xFmt = f.toImageFormat();
    return true;
}

QString QRichTextEditEx::getImageUrl() const
{
    QTextImageFormat f;
    if (document()->isEmpty() || !selectedImage(f))
        return QString();
    return f.name();
}

// With bNatural the picture's own size is preferred; otherwise the size stored in the format.
QSize QRichTextEditEx::getImageDimension(bool bNatural) const
{
    QTextImageFormat f;
    if (!selectedImage(f) || f.name().isEmpty())
        return QSize(0, 0);
    const QPixmap xPixmap = m_pDocument->pixmapOf(f.name());
    if (bNatural && xPixmap.width() > 0 && xPixmap.height() > 0)
        return xPixmap.size();
    const int w = int(f.width()), h = int(f.height());
    // One missing side is enough to fall back to the picture's size for both: a stored width of
    // 200 without a height does not give 200. Without a picture the stored values are returned as
    // they are.
    if ((w <= 0 || h <= 0) && !xPixmap.isNull())
        return xPixmap.size();
    return QSize(w, h);
}

void QRichTextEditEx::setImageDimension(int nWidth, int nHeight)
{
    QTextImageFormat f;
    if (!selectedImage(f) || f.name().isEmpty())
        return;
    // A value of 0 or less removes the explicit size on that side instead of storing it, so the
    // layout no longer takes it from the format.
    if (nWidth > 0)
        f.setWidth(nWidth);
    else
        f.clearProperty(QTextFormat::ImageWidth);
    if (nHeight > 0)
        f.setHeight(nHeight);
    else
        f.clearProperty(QTextFormat::ImageHeight);
    // This must be setCharFormat(): a merge would leave the removed width or height in place.
    normalisedCursor().setCharFormat(f);
}

void QRichTextEditEx::setImageDimension(const QString& sWidth, const QString& sHeight)
{
    // Text that is not a whole number, "120px" included, converts to 0 and so clears that side.
    setImageDimension(sWidth.toInt(), sHeight.toInt());
}

namespace {

QString extensionOfImageName(const QString& sName)
{
    // Going through QUrl cuts off a query or fragment: "pics/a.png?v=2" is reduced to "pics/a.png"
    // before the extension is taken.
    return _CLocalFile::extOf(QUrl(sName).path(QUrl::FullyDecoded));
}

} // namespace

QString QRichTextEditEx::getDataUrlOfImageInContext() const
{
    QTextImageFormat f;
    if (!selectedImage(f))
        return QString();
    // An image that is already embedded is handed out as it is, which avoids encoding it a second
    // time.
    if (_CPixmap::isImageDataUrl(f.name()))
        return f.name();
    const QPixmap xPixmap = m_pDocument->pixmapOf(f.name());
    return xPixmap.isNull() ? QString()
                            : _CPixmap::dataUrlFromPixmap(xPixmap, extensionOfImageName(f.name()));
}

bool QRichTextEditEx::rotateImage(double dDegrees)
{
    if (dDegrees == 0)
        return false;
    QTextImageFormat f;
    if (!selectedImage(f) || f.name().isEmpty())
        return false;
    const QPixmap xPixmap = m_pDocument->pixmapOf(f.name());
    if (xPixmap.isNull())
        return false;
    // The result is large enough to hold the whole turned picture: 100 x 50 turned by 90 degrees
    // becomes 50 x 100, and slanted angles give a larger box.
    const QPixmap xRotated = xPixmap.transformed(QTransform().rotate(dDegrees), Qt::SmoothTransformation);
    if (xRotated.isNull())
        return false;
    // A format that cannot be written (svg, gif ...) is embedded as PNG.
    QString sExt = extensionOfImageName(f.name()).toLower();
    if (!QImageWriter::supportedImageFormats().contains(sExt.toLatin1()))
        sExt = QStringLiteral("png");
    const QString sDataUrl = _CPixmap::dataUrlFromPixmap(xRotated, sExt);
    if (sDataUrl.isEmpty())
        return false;
    // The new format holds only the name, so the merge swaps the picture and leaves other
    // properties, such as a link on it, alone. The rotated picture is now embedded in the
    // document, and a later call starts from it.
    QTextImageFormat xNew;
    xNew.setName(sDataUrl);
    normalisedCursor().mergeCharFormat(xNew);
    return true;
}
