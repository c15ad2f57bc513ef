// The HTML editor's formatting (character states, fonts, colours, alignment, lists, layout),
// view (zoom, scrolling, printing) and structure commands (links, tables, images,
// bookmarks). States come from the caret properties the page publishes; changes are
// page scripts.
#include "htmledit/QHtmlEditQwk.h"

#include "core/HtmlUtils.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "settings/TextCharFormat.h"
#include "widgets/FontUtils.h"
#include "widgets/QMainWndBase.h"

#include <QApplication>
#include <QDebug>
#include <QJSValue>
#include <QRegularExpression>
#include <QWebFrame>

namespace {
// The leading space lets this be joined straight onto a command. It closes the edit that
// dom.beginEdit() opens in bracketed(), so the two must stay a pair.
const char* const s_pszEditEnd = " dom.endEdit(300);";

// Makes one edit of a page command. The call must bring its own semicolon: "dom.removeLink();"
// becomes "dom.beginEdit(); dom.removeLink(); dom.endEdit(300);". The value of the whole script is
// that of dom.endEdit, so a command whose result is needed can't go through here.
QString bracketed(const QString& sCall)
{
    return QStringLiteral("dom.beginEdit(); ") + sCall + QLatin1String(s_pszEditEnd);
}

// Gives the bare script literal, to be pasted into a call without quotes.
QString jsBool(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// An empty string gives an invalid colour, which callers must test with isValid() before use.
QColor colorOf(const QString& s)
{
    QColor c;
    if (!s.isEmpty())
        c.setNamedColor(s);
    return c;
}

// "{key: 'k', val: 'v'}" items of the non-empty values, joined by ",".
QString cssItems(const QList<QPair<const char*, QString>>& vItems)
{
    // Values that are empty mean "leave as it is". For example, margin-top "1em" with an empty
    // margin-right gives only {key: 'margin-top', val: '1em'}, and a list of empty values gives an
    // empty string, which the callers take as nothing to send. Both arguments go into one arg()
    // call, so a percent sign in a value is not taken for a placeholder.
    QStringList v;
    for (const auto& x : vItems)
        if (!x.second.isEmpty())
            v << QStringLiteral("{key: '%1', val: '%2'}")
                     .arg(QLatin1String(x.first), _escapeJsString(x.second));
    return v.join(QLatin1Char(','));
}
} // namespace

// The command goes between the quotes as it stands, so it must be a plain command name such as
// "Bold". Anything else belongs in the overload with a value, which escapes both parts.
void QHtmlEditQwk::_setTextFormat(const QString& sCmd)
{
    jsEval(QStringLiteral("dom.setTextFormat('%1', null);").arg(sCmd));
}

void QHtmlEditQwk::_setTextFormat(const QString& sCmd, const QString& sValue)
{
    // The placeholders have no quotes here because _escapeJsString is called with true. Where it
    // is called with one argument, the script text carries the quotes itself. Keep the two forms
    // apart when copying a line.
    jsEval(QStringLiteral("dom.setTextFormat(%1, %2);")
               .arg(_escapeJsString(sCmd, true), _escapeJsString(sValue, true)));
}

QString QHtmlEditQwk::fontFamily() const
{
    return _property(QStringLiteral("fontname")).toString();
}

void QHtmlEditQwk::setFontFamily(const QString& sFamily)
{
    // An empty family sends nothing, so the text keeps the font it has.
    if (!sFamily.isEmpty())
        _setTextFormat(QStringLiteral("FontName"), sFamily);
}

double QHtmlEditQwk::fontSize() const
{
    // The page publishes a whole number on the HTML size scale, not points, and a missing property
    // reads as 0. textFont() takes the converted size only when it is above 0.001.
    return _CFontUtils::cssPointSizeOf(_property(QStringLiteral("fontsize")).toInt(), -1);
}

void QHtmlEditQwk::setFontSize(double dPoints)
{
    if (dPoints <= 0)
        return;
    // The way back from points to the HTML size number. A result below 1 is no usable size and is
    // dropped without a message.
    const int n = _CFontUtils::htmlFontSizeOf(dPoints, -1);
    if (n >= 1)
        _setTextFormat(QStringLiteral("FontSize"), QString::number(n));
}

QColor QHtmlEditQwk::foreColor() const
{
    return colorOf(_property(QStringLiteral("forecolor")).toString());
}

QColor QHtmlEditQwk::backColor() const
{
    return colorOf(_property(QStringLiteral("backcolor")).toString());
}

void QHtmlEditQwk::setForeColor(const QColor& c)
{
    // An invalid colour sends nothing, so it can't be used to take a colour away.
    if (c.isValid())
        _setTextFormat(
            QStringLiteral("ForeColor"),
            QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()));
}

void QHtmlEditQwk::setBackColor(const QColor& c)
{
    if (c.isValid())
        _setTextFormat(
            QStringLiteral("BackColor"),
            QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()));
}

// Builds the font at the caret from the published properties. A missing family or size leaves that
// part at the application's default font, so the result is always usable in a font dialog.
QFont QHtmlEditQwk::textFont() const
{
    QFont f;
    const QString sFamily = fontFamily();
    if (!sFamily.isEmpty())
        f.setFamily(sFamily);
    const double dSize = fontSize();
    if (dSize > 0.001)
        f.setPointSizeF(dSize);
    // In Qt 5 weights, 75 is bold and 50 is normal; the page tells only these two apart.
    f.setWeight(isBold() ? 75 : 50);
    f.setItalic(isItalic());
    f.setUnderline(isUnderline());
    f.setStrikeOut(isStrikeout());
    return f;
}

void QHtmlEditQwk::setTextFont(const QFont& f)
{
    // Sends the whole font in one script instead of one command for each attribute, so the toggles
    // and their state tests are not involved. A weight above 57 counts as bold: demi-bold (63)
    // does, medium (57) does not. Oblique counts as italic, since only StyleNormal is excluded.
    jsEval(QStringLiteral("dom.setTextFont('%1', %2, %3, %4, %5, %6)")
               .arg(_escapeJsString(f.family()))
               .arg(_CFontUtils::htmlFontSizeOf(f.pointSizeF(), 0))
               .arg(jsBool(f.weight() > 57), jsBool(f.style() != QFont::StyleNormal), jsBool(f.underline()),
                    jsBool(f.strikeOut())));
}

namespace {
// The "paragraph" property is a list of words that describe the text at the caret. The match is on
// a whole word and minds the case; a missing property is an empty list and gives false.
bool paragraphHas(const QHtmlEditQwk& x, const char* psz)
{
    return x._property(QStringLiteral("paragraph")).toStringList().contains(QLatin1String(psz));
}
} // namespace

// Defines the getter, setter and toggle of one character state. The page command only toggles, so
// the setter first compares with the published state: setBold(true) on bold text sends nothing.
// The setter is therefore as current as the last state the page published.
#define KVX_TOGGLE_TRIPLE(Name, Getter, Cmd)                                                                 \
    bool QHtmlEditQwk::is##Name() const                                                                      \
    {                                                                                                        \
        return Getter;                                                                                       \
    }                                                                                                        \
    void QHtmlEditQwk::set##Name(bool b)                                                                     \
    {                                                                                                        \
        if (is##Name() != b)                                                                                 \
            toggle##Name();                                                                                  \
    }                                                                                                        \
    void QHtmlEditQwk::toggle##Name()                                                                        \
    {                                                                                                        \
        _setTextFormat(QStringLiteral(Cmd));                                                                 \
    }

// The first four read a boolean property of their own, while superscript and subscript are words
// in the paragraph list. The command must be a string literal, because the macro hands it to
// QStringLiteral.
KVX_TOGGLE_TRIPLE(Bold, _property(QStringLiteral("bold")).toBool(), "Bold")
KVX_TOGGLE_TRIPLE(Italic, _property(QStringLiteral("italic")).toBool(), "Italic")
KVX_TOGGLE_TRIPLE(Underline, _property(QStringLiteral("underline")).toBool(), "Underline")
KVX_TOGGLE_TRIPLE(Strikeout, _property(QStringLiteral("strikethrough")).toBool(), "StrikeThrough")
KVX_TOGGLE_TRIPLE(Superscript, paragraphHas(*this, "super"), "SuperScript")
KVX_TOGGLE_TRIPLE(Subscript, paragraphHas(*this, "sub"), "SubScript")
#undef KVX_TOGGLE_TRIPLE

bool QHtmlEditQwk::isAlignLeft() const
{
    // With no alignment word in the list, the left, center and right getters are all false, so a
    // caller must not assume that one of them is set.
    return paragraphHas(*this, "left");
}
void QHtmlEditQwk::setAlignLeft()
{
    // Sent without comparing with the current state, unlike the setters made by the macro above.
    _setTextFormat(QStringLiteral("JustifyLeft"));
}
bool QHtmlEditQwk::isAlignCenter() const
{
    return paragraphHas(*this, "center");
}
void QHtmlEditQwk::setAlignCenter()
{
    _setTextFormat(QStringLiteral("JustifyCenter"));
}
bool QHtmlEditQwk::isAlignRight() const
{
    return paragraphHas(*this, "right");
}
void QHtmlEditQwk::setAlignRight()
{
    _setTextFormat(QStringLiteral("JustifyRight"));
}
bool QHtmlEditQwk::isNumberedList() const
{
    return paragraphHas(*this, "number");
}
bool QHtmlEditQwk::isBulletedList() const
{
    return paragraphHas(*this, "bullet");
}
void QHtmlEditQwk::toggleNumberedList()
{
    // There is no setter for a list state. A caller that wants a definite one tests
    // isNumberedList() or isBulletedList() before toggling.
    _setTextFormat(QStringLiteral("InsertOrderedList"));
}
void QHtmlEditQwk::toggleBulletedList()
{
    _setTextFormat(QStringLiteral("InsertUnorderedList"));
}
void QHtmlEditQwk::indent()
{
    // Has no read-only test of its own; the Tab handling in event() asks refuseEditKey() before it
    // calls this.
    _setTextFormat(QStringLiteral("Indent"));
}
void QHtmlEditQwk::outdent()
{
    _setTextFormat(QStringLiteral("Outdent"));
}

bool QHtmlEditQwk::removeFormatting()
{
    // The result tells whether the script was sent, not whether the page had any formatting to
    // remove.
    if (isReadonly())
        return false;
    jsEval(QStringLiteral("dom.removeFormat();"));
    return true;
}

QString QHtmlEditQwk::getDocumentMargin(const QString& sSide) const
{
    // The side is appended to "doc/" as given, and a property that was not published comes back as
    // an empty string.
    return _property(QStringLiteral("doc/") + sSide).toString();
}

bool QHtmlEditQwk::setDocumentMargin(const QString& sTop, const QString& sRight, const QString& sBottom,
                                     const QString& sLeft)
{
    if (isReadonly())
        return false;
    const QString s = cssItems(
        {{"margin-top", sTop}, {"margin-right", sRight}, {"margin-bottom", sBottom}, {"margin-left", sLeft}});
    // With all four sides empty there is nothing to change, and no empty edit is opened. With only
    // sTop set to "10px", the page gets dom.cssUtil(document.body, [{key: 'margin-top', val:
    // '10px'}]) and the other margins stay.
    if (s.isEmpty())
        return false;
    jsEval(bracketed(QStringLiteral("dom.cssUtil(document.body, [%1]);").arg(s)));
    return true;
}

namespace {
// The common end of the paragraph setters below: it refuses a read-only document and an empty item
// list, and otherwise sends the items as one edit. True means sent.
bool sendParCss(QHtmlEditQwk& x, const QString& sItems)
{
    if (x.isReadonly() || sItems.isEmpty())
        return false;
    x.jsEval(bracketed(QStringLiteral("dom.parCssUtil([") + sItems + QStringLiteral("]);")));
    return true;
}
} // namespace

bool QHtmlEditQwk::setIndent(const QString& sTextIndent, const QString& sLeft, const QString& sRight)
{
    // The read-only test comes first so that no items are built in vain. An empty argument leaves
    // its property alone: setIndent("2em", "", "") changes only text-indent.
    return !isReadonly() &&
           sendParCss(
               *this,
               cssItems({{"text-indent", sTextIndent}, {"margin-left", sLeft}, {"margin-right", sRight}}));
}

bool QHtmlEditQwk::setLineHeight(const QString& sHeight)
{
    // An empty height yields no item and so returns false; it does not reset the line height.
    return !isReadonly() && sendParCss(*this, cssItems({{"line-height", sHeight}}));
}

bool QHtmlEditQwk::setParagraphSpacing(const QString& sBefore, const QString& sAfter)
{
    // The spacing before and after a paragraph is its top and bottom margin, so this writes the
    // same kind of property as setIndent() does for left and right.
    return !isReadonly() && sendParCss(*this, cssItems({{"margin-top", sBefore}, {"margin-bottom", sAfter}}));
}

void QHtmlEditQwk::setFormatBrushCursor()
{
    setCursor(commonIcons().m_curFormatBrush);
}

void QHtmlEditQwk::unsetFormatBrushCursor()
{
    // Qt keeps override cursors on a stack for the whole application, and one restore takes off
    // only the top one, hence the loop. It also removes override cursors that other code has set,
    // so don't call it while one of those is needed.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

namespace {
// The factor goes to the view and to the shared settings together, so the two stay in step. Range
// tests are left to the callers.
void applyZoom(QHtmlEditQwk& x, double dFactor, const char* pszLabel)
{
    x.setZoomFactor(dFactor);
    g_xOpt.m_dHtmlEditZoomFactor = dFactor;
    qDebug() << pszLabel << "zoomFactor=" << dFactor;
}
} // namespace

void QHtmlEditQwk::zoomIn()
{
    const double d = zoomFactor() + 0.1;
    // A step that leaves the range is dropped rather than clamped, so the factor stays where it
    // was.
    if (d > 0.01 && d < 100)
        applyZoom(*this, d, "QHtmlEditQwk::zoomIn;");
}

void QHtmlEditQwk::zoomOut()
{
    const double d = zoomFactor() - 0.1;
    // The lower limit matters here: from 0.2 a step gives 0.1, but from 0.1 it would give about 0,
    // which is refused.
    if (d > 0.01 && d < 100)
        applyZoom(*this, d, "QHtmlEditQwk::zoomOut;");
}

void QHtmlEditQwk::zoomReset()
{
    applyZoom(*this, 1.0, "QHtmlEditQwk::zoomReset;");
}

QSize QHtmlEditQwk::viewSize() const
{
    return page() ? page()->viewportSize() : size();
}

// Gives the scroll position in thousandths of the scroll range, so that it still fits when the
// page is laid out at another size. Value 250 with maximum 2000 gives 125. _scrollTo() takes the
// same unit.
QPair<qlonglong, qlonglong> QHtmlEditQwk::scrollBarValue() const
{
    const QWebFrame* pFrame = page() ? page()->mainFrame() : nullptr;
    if (!pFrame)
        return qMakePair(qlonglong(0), qlonglong(0));
    auto part = [pFrame](Qt::Orientation o) {
        const qlonglong nMax = pFrame->scrollBarMaximum(o);
        // A page that fits its view has a maximum of 0, and the test keeps that from being a
        // divisor. The value is widened before the multiplication so that it can't overflow an
        // int.
        return nMax < 1 ? qlonglong(0) : qlonglong(pFrame->scrollBarValue(o)) * 1000 / nMax;
    };
    return qMakePair(part(Qt::Horizontal), part(Qt::Vertical));
}

bool QHtmlEditQwk::_scrollTo(const QPair<qlonglong, qlonglong>& xPos)
{
    QWebFrame* pFrame = page() ? page()->mainFrame() : nullptr;
    if (!pFrame || xPos.first < 0 || xPos.second < 0)
        return false;
    const qlonglong nMaxV = pFrame->scrollBarMaximum(Qt::Vertical);
    // Without a vertical range there is nowhere to scroll to yet, perhaps because the page has no
    // layout. The false makes _scrollDownAccordingly() keep the position for a later try.
    if (nMaxV <= 0)
        return false;
    const qlonglong nH = qlonglong(pFrame->scrollBarMaximum(Qt::Horizontal)) * xPos.first / 1000;
    // The reverse of scrollBarValue(): 125 with maximum 2000 gives 250. Both divisions round down,
    // so a round trip can end slightly above the old place, never below it.
    const qlonglong nV = nMaxV * xPos.second / 1000;
    if (nH >= 0)
        pFrame->setScrollBarValue(Qt::Horizontal, int(nH));
    if (nV >= 0)
        pFrame->setScrollBarValue(Qt::Vertical, int(nV));
    return true;
}

void QHtmlEditQwk::printOut(QPrinter* pPrinter) const
{
    if (!pPrinter)
        return;
    // On screen the page wears the theme's colours: the preset style, the theme's own
    // copies of the document style sheets and the application colours in the default text
    // format. Paper gets the document's colours: those sheets are off while the page
    // prints, and the default text format stands in without the application colours.
    _CTextCharFormat xUi = g_xOpt.m_xAppUI;
    // This is a copy, so clearing the colours leaves the settings untouched.
    xUi.m_clrForeground = QColor();
    xUi.m_clrBackground = QColor();
    _CTextCharFormat xFmt = g_xOpt.m_xHtmlEditDefTxtFmt;
    xFmt.applyDefaults(xUi);
    xFmt.applyDefaults(g_xOpt.m_xUIFont);
    const QString sDecl = xFmt._CTextCharFormat::toQssString();
    // With no declarations the text stays empty, and the script then adds no print style at all.
    const QString sCss = sDecl.isEmpty() ? QString() : QStringLiteral("body, table{%1}").arg(sDecl);
    // One script serves both ways, since bPrint is assigned to the disabled state: true turns the
    // sheets off, false turns them on again. It removes an earlier print style before it adds one,
    // so there is at most one in the page, and the second run only removes. The CSS is fetched
    // with dom.arg() instead of being written into the script, so it needs no escaping.
    static const QString s_sSwap = QStringLiteral(
        "(function (bPrint, sCss) {"
        " var v = document.querySelectorAll('style#ID_KVX_PRESET_CSS, link[data-kvx-temp]');"
        " for (var i = 0; i < v.length; ++i) {"
        "  var e = v[i], h = e.getAttribute('href') || '';"
        "  if (e.tagName === 'STYLE' || /curtheme|default-charformat-css-for-html/i.test(h)) {"
        "   e.disabled = bPrint; if (e.sheet) e.sheet.disabled = bPrint; } }"
        " var p = document.getElementById('ID_KVX_PRINT_CSS'); if (p) p.parentNode.removeChild(p);"
        " if (bPrint && sCss) { p = document.createElement('style'); p.id = 'ID_KVX_PRINT_CSS';"
        "  p.setAttribute('data-kvx-temp', '1'); p.textContent = sCss;"
        "  (document.head || document.documentElement).appendChild(p); }"
        "})(%1, dom.arg('sPrintCss'));");
    (void)jsEval(s_sSwap.arg(QStringLiteral("true")), qMakePair(QStringLiteral("sPrintCss"), sCss), true);
    // Must stay between the two swaps. Without the second one the page on screen would be left
    // with its theme sheets off.
    print(pPrinter);
    (void)jsEval(s_sSwap.arg(QStringLiteral("false")), qMakePair(QStringLiteral("sPrintCss"), QString()),
                 true);
}

// --- links, tables, images, bookmarks ---

QString QHtmlEditQwk::getSelectedHyperlink(bool) const
{
    // The commands open, copy and edit this link: it is read from the page by the program,
    // never taken from a property the page writes. The link at the caret, else the first
    // link of the selection as the engine writes the selection out.
    const QWebElement xAtCaret = linkHitAtCaret().linkElement();
    if (!xAtCaret.isNull())
        return xAtCaret.attribute(QStringLiteral("href"));
    if (!page()->hasSelection())
        return QString();
    // The three groups are a double-quoted, a single-quoted and a bare value. Only one of them can
    // be filled in a match, so joining them gives the value: for href='a.htm' the second holds
    // a.htm and the others are empty.
    static const QRegularExpression reHref(
        QStringLiteral("<a\\s[^>]*?\\bhref\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = reHref.match(page()->selectedHtml());
    if (!m.hasMatch())
        return QString();
    // The selection is markup, so its entities must be decoded: "?x=1&amp;y=2" becomes "?x=1&y=2".
    // The attribute read from the element above needs no such step.
    return _CHtmlUtils::decode(m.captured(1) + m.captured(2) + m.captured(3));
}

QString QHtmlEditQwk::getCurrentHyperlink(bool) const
{
    // The stored link of the current context wins; the caret and the selection are asked only when
    // there is none.
    return m_sLinkInContext.isEmpty() ? getSelectedHyperlink(false) : m_sLinkInContext;
}

QString QHtmlEditQwk::threadInContext() const
{
    return _property(QStringLiteral("sThreadInContext")).toString();
}

void QHtmlEditQwk::makeHyperlink(const QString& sUrl)
{
    jsEval(bracketed(QStringLiteral("dom.createLink('%1');").arg(_escapeJsString(sUrl))));
}

void QHtmlEditQwk::cancelHyperlink()
{
    jsEval(bracketed(QStringLiteral("dom.removeLink();")));
}

void QHtmlEditQwk::insertColumnBefore()
{
    // This and the row, column and table commands below pass no position; the page script picks
    // the cell they work on.
    jsEval(bracketed(QStringLiteral("dom.insertColumnBefore();")));
}
void QHtmlEditQwk::insertColumnAfter()
{
    jsEval(bracketed(QStringLiteral("dom.insertColumnAfter();")));
}
void QHtmlEditQwk::insertRowBefore()
{
    jsEval(bracketed(QStringLiteral("dom.insertRowBefore();")));
}
void QHtmlEditQwk::insertRowAfter()
{
    jsEval(bracketed(QStringLiteral("dom.insertRowAfter();")));
}
void QHtmlEditQwk::deleteColumn()
{
    jsEval(bracketed(QStringLiteral("dom.deleteColumn();")));
}
void QHtmlEditQwk::deleteRow()
{
    jsEval(bracketed(QStringLiteral("dom.deleteRow();")));
}
void QHtmlEditQwk::deleteTable()
{
    jsEval(bracketed(QStringLiteral("dom.deleteTable();")));
}

QString QHtmlEditQwk::getColumnWidth() const
{
    // With one argument dom.columnCssUtil reads, with two it writes. Reading changes nothing, so
    // it is not wrapped as an edit.
    return jsEval(QStringLiteral("dom.columnCssUtil('width');")).toString();
}

void QHtmlEditQwk::setColumnWidth(const QString& sWidth)
{
    jsEval(bracketed(QStringLiteral("dom.columnCssUtil('width', %1);").arg(_escapeJsString(sWidth, true))));
}

QColor QHtmlEditQwk::getCellBackColor() const
{
    if (!isTableInContext())
        return QColor();
    // The script's || falls back to the table's colour when the cell gives an empty one.
    return colorOf(
        jsEval(QStringLiteral("dom.cellCssUtil('background-color') || dom.tableCssUtil('background-color');"))
            .toString());
}

void QHtmlEditQwk::setCellBackColor(const QColor& c)
{
    if (!isTableInContext())
        return;
    QString s = bracketed(QStringLiteral("dom.cellCssUtil('background-color', '%COLOR%');"));
    // An invalid or fully transparent colour clears the background. Any other loses its alpha,
    // because name() gives only #rrggbb: half-transparent red is written as #ff0000.
    s.replace(QLatin1String("%COLOR%"),
              c.isValid() && c.alpha() != 0 ? c.name() : QStringLiteral("transparent"));
    jsEval(s);
}

QSize QHtmlEditQwk::sizeOfDimText(const QString& sDim)
{
    // "640x480" gives 640 by 480. Fewer than two parts, as in "640" or "x480", gives (-1, -1), the
    // sign for no size; a part that is not a number reads as 0.
    const QStringList v = sDim.split(QLatin1Char('x'), Qt::SkipEmptyParts);
    if (v.size() < 2)
        return QSize(-1, -1);
    return QSize(v[0].toInt(), v[1].toInt());
}

QSize QHtmlEditQwk::getImageDimension(bool bNatural) const
{
    if (!isImageInContext())
        return QSize(-1, -1);
    return sizeOfDimText(
        jsEval(QStringLiteral("dom.dimOfImage(null, %1);").arg(jsBool(bNatural))).toString());
}

void QHtmlEditQwk::setImageDimension(int nWidth, int nHeight)
{
    // Numbers are pasted bare, while the overload below sends quoted text and so can carry a unit,
    // as in "50%".
    if (isImageInContext())
        jsEval(bracketed(QStringLiteral("dom.resizeImage(null, %1, %2);").arg(nWidth).arg(nHeight)));
}

void QHtmlEditQwk::setImageDimension(const QString& sWidth, const QString& sHeight)
{
    if (isImageInContext())
        jsEval(bracketed(QStringLiteral("dom.resizeImage(null, '%1', '%2');")
                             .arg(_escapeJsString(sWidth), _escapeJsString(sHeight))));
}

QString QHtmlEditQwk::getImageUrl() const
{
    return _property(QStringLiteral("sSrcAttrOfImgInContext")).toString();
}

QString QHtmlEditQwk::getDataUrlOfImageInContext() const
{
    return _property(QStringLiteral("sDataUrlOfImgInContext")).toString();
}

bool QHtmlEditQwk::rotateImage(double dDegrees)
{
    // QString::number ignores the locale, so the script gets a decimal point and never a comma: 90
    // is sent as 90, 22.5 as 22.5. The result is true whatever the page does.
    jsEval(bracketed(QStringLiteral("dom.rotateImage(null, %1);").arg(QString::number(dDegrees, 'g', 6))));
    return true;
}

void QHtmlEditQwk::resizeImage()
{
    if (!isImageInContext()) {
        qWarning() << "QHtmlEditQwk::resizeImage: no images selected.";
        return;
    }
    // The resizing is left to a plugin script run by the main window; without a main window
    // nothing happens.
    if (QMainWndBase::s_pMainWnd)
        QMainWndBase::s_pMainWnd->runPluginScriptByID(QStringLiteral("p.Image.Resize"), QJSValue(), false);
}

bool QHtmlEditQwk::replaceImageSrc(const QString& sOldUrl, const QString& sNewSrc) const
{
    // Only the old address is written into the script. The new source travels beside it as an
    // argument, so it needs no escaping however long it is.
    return jsEval(QStringLiteral("dom.replaceImageSrc(%1, '', false);").arg(_escapeJsString(sOldUrl, true)),
                  qMakePair(QStringLiteral("sNewSrc"), sNewSrc))
        .toBool();
}

QString QHtmlEditQwk::makeBookmarkAnchor()
{
    // Written out instead of using bracketed(), because a script's value is that of its last
    // statement. The anchor is kept in sRes and named after dom.endEdit, which would otherwise
    // supply the result.
    return jsEval(
               QStringLiteral("dom.beginEdit(); let sRes=dom.makeBookmarkAnchor(); dom.endEdit(300); sRes;"))
        .toString();
}

bool QHtmlEditQwk::triggerBookmarkAnchor(const QString& sName)
{
    // A blank name is refused without asking the page. _scrollDownAccordingly() relies on the
    // result: on false it keeps the anchor for another try.
    const QString s = sName.trimmed();
    if (s.isEmpty())
        return false;
    return jsEval(QStringLiteral("dom.triggerBookmarkAnchor('%1');").arg(_escapeJsString(s))).toBool();
}
