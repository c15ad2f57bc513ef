// The editor interface's shared bodies: document binding, clipboard and MIME insertion,
// links, images, code highlighting, fonts, text styles and the format brush.
#include "editors/EditInterface.h"

#include "core/Html2Text.h"
#include "core/HtmlUtils.h"
#include "core/ImageBounds.h"
#include "core/LocalFile.h"
#include "core/Rtf2Html.h"
#include "editors/QCodeSyntaxHighlighter.h"
#include "model/DbItem.h"
#include "settings/AppSettings.h"
#include "settings/TextStyle.h"
#include "widgets/Pixmap.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>

namespace {

// Holds the behaviour that concrete editors share, built on primitives such as insertHtmlText,
// insertPlainText and setBold. One part binds the editor to a database entry and remembers its
// modification time, so that a later change can be noticed. Another turns clipboard or MIME data,
// links, images and highlighted code into either HTML or plain text, depending on the editor type,
// and hands it to the matching insert primitive. Formatting calls are bracketed by
// beginContentEditing and endContentEditing, which must stay paired.
const char* const s_lpszRtfMime = "application/x-qt-windows-mime;value=\"Rich Text Format\"";

// Returns null when there is no clipboard or it offers no data, so callers check the pointer
// first. The clipboard keeps ownership of the data.
const QMimeData* clipboardData()
{
    QClipboard* pClipboard = QGuiApplication::clipboard();
    return pClipboard ? pClipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

QPixmap pixmapOfImageData(const QMimeData* pData)
{
    return QPixmap::fromImage(_CImageBounds::imageOfMimeData(pData));
}

} // namespace

_CEditInterface::_CEditInterface(_CDbItem* pDbItem, int nEditorType)
    : m_pDbItem(pDbItem), m_nEditorType(nEditorType)
{
}

_CEditInterface::~_CEditInterface() = default;

// ErrorEdit yields "Error" rather than its own identifier, and an unknown type yields a null
// string.
QString _CEditInterface::editNameOf(int nEditorType)
{
    switch (nEditorType) {
    case AutoEdit:
        return QStringLiteral("AutoEdit");
    case HtmlEdit:
        return QStringLiteral("HtmlEdit");
    case RichEdit:
        return QStringLiteral("RichEdit");
    case PlainEdit:
        return QStringLiteral("PlainEdit");
    case ErrorEdit:
        return QStringLiteral("Error");
    default:
        return QString();
    }
}

// Decided by the file name alone, ignoring case, so README.MD counts as Markdown whatever it
// contains.
bool _CEditInterface::isMarkdown() const
{
    return _CLocalFile::extOf(m_sCurDocName).toLower() == QLatin1String("md");
}

// --- document binding ---

void _CEditInterface::setCurDocPath(const QString& sPath, const QString& sFile)
{
    static const QRegularExpression s_reTrailing(QStringLiteral("[/\\\\]+$"));
    // Trailing slashes of either kind are reduced to a single forward slash, so "/a/b//" becomes
    // "/a/b/". An empty path stays empty and does not turn into the root.
    m_sCurDocPath = sPath.isEmpty() ? QString() : QString(sPath).remove(s_reTrailing) + QLatin1Char('/');
    m_sCurDocName = sFile;
    _syncModifyTime();
}

void _CEditInterface::setCurDocFile(const QString& sDocFile)
{
    if (sDocFile.isEmpty()) {
        m_sCurDocPath.clear();
        m_sCurDocName.clear();
    } else {
        m_sCurDocPath = _CLocalFile::dirOf(sDocFile, true);
        m_sCurDocName = _CLocalFile::leafOf(sDocFile);
    }
    _syncModifyTime();
}

// Without a file name there is no document, so the result is empty even while a folder is bound.
QString _CEditInterface::docFile() const
{
    if (m_sCurDocName.isEmpty())
        return QString();
    return _CLocalFile::concatenate(m_sCurDocPath, m_sCurDocName, QStringLiteral("/"));
}

// Stores the modification time that isSynced later compares against. Without a database the time
// is 0. Code that changes the bound path or name must call this, or the stored time would belong
// to the previous entry.
qint64 _CEditInterface::_syncModifyTime()
{
    const QString sEntry = _CLocalFile::concatenate(m_sCurDocPath, m_sCurDocName, QStringLiteral("/"));
    m_tModifyTime = m_pDbItem ? m_pDbItem->getModifyTime(sEntry) : 0;
    return m_tModifyTime;
}

bool _CEditInterface::isSynced() const
{
    const QString sEntry = _CLocalFile::concatenate(m_sCurDocPath, m_sCurDocName, QStringLiteral("/"));
    const qint64 tNow = m_pDbItem ? m_pDbItem->getModifyTime(sEntry) : 0;
    // Any difference counts as out of sync, including an earlier time. Without a database both
    // sides are 0, provided the stored time came from _syncModifyTime.
    return tNow == m_tModifyTime;
}

// Follows a folder move only when the bound folder is the one that moved. The file name is kept,
// and rebinding records the time found at the new path.
void _CEditInterface::onInfoItemMoved(const QString& sOldPath, const QString& sNewPath)
{
    if (_CLocalFile::isEquivalent(m_sCurDocPath, sOldPath))
        setCurDocPath(sNewPath, m_sCurDocName);
}

void _CEditInterface::onAttachmentRenamed(const QString& sOldFile, const QString& sNewFile)
{
    // This is an exact string comparison, so the old name has to be spelled the way docFile()
    // builds it, folder included.
    if (docFile() == sOldFile)
        setCurDocFile(sNewFile);
}

void _CEditInterface::clearContents()
{
    // Unbinding comes first, so the hint set below is not taken for the text of the former
    // document.
    setCurDocPath(QString(), QString());
    setReadonly(true);
    // Only rich and plain editors receive the hint here; for other types the contents are left as
    // they are.
    if (isRichEdit() || isPlainEdit()) {
        const QString sHint = g_xOpt.msgOf(QStringLiteral("Info.Hint.NoContentAvail"),
                                           QStringLiteral("No content available to view/edit."));
        setPlainText(QLatin1Char('\n') + sHint + QLatin1Char('\n'), QUrl());
    }
    _syncModifyTime();
}

// --- match highlighting ---

bool _CEditInterface::highlightMatchOccurrences(const QString& sPhrase, const _CFindOptions& xOpts)
{
    // The highlighting hook takes no arguments, so the phrase and options reach it through these
    // members and must be set before the call.
    m_sMatchPhrase = sPhrase;
    m_xMatchOptions = xOpts;
    _highlightMatchOccurrences();
    return true;
}

bool _CEditInterface::clearMatchOccurrences()
{
    m_sMatchPhrase.clear();
    m_xMatchOptions = _CFindOptions();
    // Clearing goes through the same hook, with an empty phrase and default options except that
    // all occurrences are asked for.
    m_xMatchOptions.bAllOccurrences = true;
    _highlightMatchOccurrences();
    return true;
}

// --- fonts, styles and the format brush ---

QFont _CEditInterface::textFont() const
{
    QFont xFont;
    const QString sFamily = fontFamily();
    // A missing family or a size below 1 leaves the default of QFont in place; setPointSizeF
    // requires a size above zero.
    if (!sFamily.isEmpty())
        xFont.setFamily(sFamily);
    const double dSize = fontSize();
    if (dSize >= 1.0)
        xFont.setPointSizeF(dSize);
    xFont.setWeight(isBold() ? QFont::Bold : QFont::Normal);
    xFont.setItalic(isItalic());
    xFont.setUnderline(isUnderline());
    xFont.setStrikeOut(isStrikeout());
    return xFont;
}

void _CEditInterface::setTextFont(const QFont& xFont)
{
    beginContentEditing(QStringLiteral("Set text font"));
    setFontFamily(xFont.family());
    setFontSize(xFont.pointSizeF());
    // On the QFont scale where Normal is 50, Medium is 57, so only heavier weights such as
    // DemiBold at 63 count as bold.
    setBold(xFont.weight() > 57);
    // Oblique fonts count as italic too.
    setItalic(xFont.style() != QFont::StyleNormal);
    setUnderline(xFont.underline());
    setStrikeout(xFont.strikeOut());
    endContentEditing();
}

// Applies only the parts marked as set, so a style that defines just a colour leaves family and
// size alone.
void _CEditInterface::setTextStyle(const _CTextStyle& xStyle)
{
    beginContentEditing(QStringLiteral("Set text style"));
    if (xStyle.m_bFamilySet)
        setFontFamily(xStyle.m_sFontFamily);
    if (xStyle.m_bSizeSet)
        setFontSize(xStyle.m_dFontSize);
    // Four attributes share one flag: once it is set, a false value actively removes bold, italic,
    // underline or strikeout.
    if (xStyle.m_bStyleSet) {
        setBold(xStyle.m_bBold);
        setItalic(xStyle.m_bItalic);
        setUnderline(xStyle.m_bUnderline);
        setStrikeout(xStyle.m_bStrikeout);
    }
    if (xStyle.m_bForegroundSet)
        setForeColor(xStyle.m_clrForeground);
    if (xStyle.m_bBackgroundSet)
        setBackColor(xStyle.m_clrBackground);
    endContentEditing();
}

// Picks up the eight attributes that applyTextFormatAtCursor writes back; an attribute added to
// one belongs in the other as well.
bool _CEditInterface::getTextFormatAtCursor(_CTextCharFormat& xFmt) const
{
    xFmt.m_sFontFamily = fontFamily();
    xFmt.m_dFontSize = fontSize();
    xFmt.m_bBold = isBold();
    xFmt.m_bItalic = isItalic();
    xFmt.m_bUnderline = isUnderline();
    xFmt.m_bStrikeout = isStrikeout();
    xFmt.m_clrForeground = foreColor();
    xFmt.m_clrBackground = backColor();
    return true;
}

// Unlike setTextStyle this has no per-part flags. Every attribute is written, so a plain source
// format also clears bold or underline at the target.
bool _CEditInterface::applyTextFormatAtCursor(const _CTextCharFormat& xFmt)
{
    beginContentEditing(QStringLiteral("Format brush"));
    setFontFamily(xFmt.m_sFontFamily);
    setFontSize(xFmt.m_dFontSize);
    setBold(xFmt.m_bBold);
    setItalic(xFmt.m_bItalic);
    setUnderline(xFmt.m_bUnderline);
    setStrikeout(xFmt.m_bStrikeout);
    setForeColor(xFmt.m_clrForeground);
    setBackColor(xFmt.m_clrBackground);
    endContentEditing();
    return true;
}

// --- code highlighting ---

void _CEditInterface::syntaxHighlight(const QString& sLanguage)
{
    const QString sCode = getSelText();
    if (sCode.isEmpty() || isReadonly())
        return;
    double dSize = fontSize();
    // A size below 1 means that no usable size was reported, so the default size for rich text
    // stands in.
    if (dSize < 1.0)
        dSize = g_xOpt.m_xRichEditDefTxtFmt.m_dFontSize;
    QString sHtml = QCodeSyntaxHighlighter::highlight(sCode, sLanguage, dSize);
    if (isHtmlEdit()) {
        static const QRegularExpression s_reBodyStart(QStringLiteral("<body [^>]+>[\\r\\n]+"),
                                                      QRegularExpression::CaseInsensitiveOption);
        // The toolkit's export puts no line break before the body end tag.
        static const QRegularExpression s_reBodyEnd(QStringLiteral("[\\r\\n]*</body>"),
                                                    QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression s_reParaOpen(QStringLiteral("<p\\b[^>]+>"),
                                                     QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression s_reParaClose(QStringLiteral("</p>"),
                                                      QRegularExpression::CaseInsensitiveOption);
        // The highlighter's output is a whole document, but an HTML editor needs a fragment, so
        // only the inside of the body is kept. If no body start matches, the output is inserted
        // unchanged.
        const QRegularExpressionMatch mStart = s_reBodyStart.match(sHtml);
        if (mStart.hasMatch()) {
            QString sBody = sHtml.mid(mStart.capturedEnd());
            // The end tag is searched in the text after the body start, so its offset applies to
            // sBody and not to sHtml.
            const QRegularExpressionMatch mEnd = s_reBodyEnd.match(sBody);
            if (mEnd.hasMatch()) {
                sBody = sBody.left(mEnd.capturedStart());
                // Inside a pre element the line breaks alone separate the lines, so paragraph tags
                // would add unwanted spacing. The word boundary in the pattern keeps it from
                // matching a pre tag.
                sBody.remove(s_reParaOpen);
                sBody.remove(s_reParaClose);
                sBody = QStringLiteral("<pre style='padding: 8px;'><code>") + sBody +
                        QStringLiteral("</code></pre>");
            }
            sHtml = sBody;
        }
    }
    // With nothing to insert, the method returns before touching the selected code.
    if (sHtml.isEmpty()) {
        qWarning().noquote() << "Failed to syntax-highlight the currently selected source code.";
        return;
    }
    insertHtmlText(sHtml);
}

// --- links and images ---

QString _CEditInterface::htmlLinkOf(const QString& sUrl, const QString& sLabel)
{
    // Both values go into a single arg() call, which fills the markers in one pass. With chained
    // calls, a sequence such as %20 inside the URL could be taken for a marker.
    return QStringLiteral("<a href='%1'>%2</a>")
        .arg(_CHtmlUtils::escapeAttribute(sUrl), _CHtmlUtils::encode(sLabel));
}

// Blanks and round brackets would end or break the target part of a Markdown link, so they are
// percent-encoded: "a (1).pdf" becomes "a%20%281%29.pdf". Other characters pass through.
QString _CEditInterface::markdownTarget(const QString& sUrl)
{
    QString s = sUrl;
    s.replace(QLatin1Char(' '), QStringLiteral("%20"));
    s.replace(QLatin1Char('('), QStringLiteral("%28"));
    s.replace(QLatin1Char(')'), QStringLiteral("%29"));
    return s;
}

QString _CEditInterface::markdownLinkOf(const QString& sUrl, const QString& sLabel)
{
    QString sText = sLabel;
    // Square brackets delimit the label in Markdown, so they are dropped from the text: "[1]
    // notes" becomes "1 notes".
    sText.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    return QStringLiteral("[%1](%2)").arg(sText, markdownTarget(sUrl));
}

bool _CEditInterface::_insertUrl(const QString& sUrl, const QString& sLabel)
{
    const QString sText = sLabel.isEmpty() ? sUrl : sLabel;
    if (isReadonly() || sUrl.isEmpty())
        return false;
    // A plain editor gets a Markdown link only for a Markdown document. Otherwise it gets the bare
    // URL and the label is lost.
    if (isPlainEdit())
        return insertPlainText(isMarkdown() ? markdownLinkOf(sUrl, sText) : sUrl);
    return insertHtmlText(QStringLiteral("<span>&nbsp;</span>") + htmlLinkOf(sUrl, sText) +
                          QStringLiteral("<span>&nbsp;</span>"));
}

bool _CEditInterface::_insertUrls(const QList<QUrl>& vUrls)
{
    if (isReadonly() || vUrls.isEmpty())
        return false;
    QStringList vTexts;
    for (const QUrl& xUrl : vUrls)
        vTexts << xUrl.toString();
    if (vTexts.size() == 1) {
        // Only the first line is kept, in case the text of a single URL contains a line break.
        const QString sUrl = vTexts.first().section(QLatin1Char('\n'), 0, 0);
        if (isPlainEdit())
            insertPlainText(sUrl);
        else
            insertHtmlText(QStringLiteral("<span>&nbsp;</span>") + htmlLinkOf(sUrl, sUrl) +
                           QStringLiteral("<span>&nbsp;</span>"));
        // Reports success once the insertion was requested, whatever the insert call returned.
        // _insertUrl passes that result on instead.
        return true;
    }
    if (isPlainEdit()) {
        insertPlainText(vTexts.join(QLatin1Char('\n')));
    } else {
        QStringList vDivs;
        // Several URLs are inserted together, each in its own div with the address as its label.
        // Plain editors get one address per line.
        for (const QString& s : qAsConst(vTexts))
            vDivs << QStringLiteral("<div>") + htmlLinkOf(s, s) + QStringLiteral("</div>");
        insertHtmlText(vDivs.join(QLatin1Char('\n')));
    }
    return true;
}

// Embeds the image in the markup as a data URL, so the document needs no separate image file. A
// null pixmap is refused.
bool _CEditInterface::_insertImageData(const QPixmap& xPixmap, const QString& sFormat)
{
    if (xPixmap.isNull())
        return false;
    const QString sDataUrl = _CPixmap::dataUrlFromPixmap(xPixmap, sFormat);
    return insertHtmlText(_CHtmlUtils::imageLink(sDataUrl, QString(), QString(), false));
}

// --- clipboard ---

bool _CEditInterface::_pasteHtml()
{
    const QMimeData* pData = clipboardData();
    if (!pData || !pData->hasHtml())
        return false;
    const QString sHtml = pData->html();
    if (sHtml.isEmpty())
        return false;
    insertHtmlText(sHtml);
    return true;
}

bool _CEditInterface::_pasteImage()
{
    const QMimeData* pData = clipboardData();
    if (!pData || !pData->hasImage())
        return false;
    const QPixmap xPixmap = pixmapOfImageData(pData);
    if (xPixmap.isNull()) {
        // The clipboard announced an image that could not be read. A note goes into the text, yet
        // the result is false, so a caller that tries another format on false adds to that note.
        insertPlainText(QStringLiteral("[Unsupported image format]"));
        return false;
    }
    return _insertImageData(xPixmap, QStringLiteral("png"));
}

bool _CEditInterface::_pasteUrls()
{
    const QMimeData* pData = clipboardData();
    if (!pData || !pData->hasUrls())
        return false;
    return _insertUrls(pData->urls());
}

bool _CEditInterface::_pasteRtf()
{
    const QMimeData* pData = clipboardData();
    const QString sRtfMime = QLatin1String(s_lpszRtfMime);
    if (!pData || !pData->hasFormat(sRtfMime))
        return false;
    QByteArray xRtf = pData->data(sRtfMime);
    // Clipboard data may carry a terminating NUL and bytes after it, so everything from the first
    // NUL on is cut away before parsing.
    const int nNul = xRtf.indexOf('\0');
    if (nNul >= 0)
        xRtf.truncate(nNul);
    _CRtf2Html xConverter;
    xConverter.m_sStyle = "span{margin: 0px; padding: 0px;}\ntr,td{border: 1px solid gray;}\n";
    // Latin-1 maps each byte to one character, so bytes above 127 become valid UTF-8: 0xE9 turns
    // into 0xC3 0xA9.
    QByteArray xHtml = xConverter.convert(QString::fromLatin1(xRtf).toUtf8());
    if (xHtml.startsWith("<!DOCTYPE")) {
        const int nEnd = xHtml.indexOf('>');
        // Removes the document type up to and including its closing bracket. If there is none,
        // indexOf gives -1 and nothing is removed.
        xHtml.remove(0, nEnd + 1);
    }
    return insertHtmlText(QString::fromUtf8(xHtml));
}

bool _CEditInterface::_pasteUnformatted()
{
    QClipboard* pClipboard = QGuiApplication::clipboard();
    if (!pClipboard || !pClipboard->mimeData(QClipboard::Clipboard))
        return false;
    QString sSubtype;
    // An empty subtype lets Qt choose the text format and report its choice back in sSubtype. The
    // markup is reduced to text only when that choice was HTML.
    QString sText = pClipboard->text(sSubtype, QClipboard::Clipboard);
    if (sSubtype == QLatin1String("html"))
        sText = _CHtmlUtils::decode(QString::fromUtf8(html2Text(sText.toUtf8(), 7)));
    sText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (sText.isEmpty())
        return false;
    insertPlainText(sText);
    return true;
}

// Routes a kind name, trimmed and in any letter case, to the matching paste method. The result is
// false for an unknown kind or when the clipboard lacks that format.
bool _CEditInterface::pasteSpecial(const QString& sKind)
{
    const QMimeData* pData = clipboardData();
    if (!pData)
        return false;
    const QString s = sKind.trimmed().toLower();
    if (s == QLatin1String("img"))
        return pData->hasImage() && _pasteImage();
    if (s == QLatin1String("htm") || s == QLatin1String("html"))
        return pData->hasHtml() && _pasteHtml();
    if (s == QLatin1String("rtf"))
        return pData->hasFormat(QLatin1String(s_lpszRtfMime)) && _pasteRtf();
    if (s == QLatin1String("txt") || s == QLatin1String("text"))
        return pData->hasText() && _pasteUnformatted();
    if (s == QLatin1String("url"))
        return pData->hasUrls() && _pasteUrls();
    return false;
}

// Does for data handed in by the caller what pasteSpecial does for the clipboard, with two
// differences: the kind is not trimmed, and RTF is not handled.
bool _CEditInterface::insertMimeData(const QMimeData* pData, const QString& sKind)
{
    if (!pData)
        return false;
    const QString s = sKind.toLower();
    if (s == QLatin1String("img")) {
        if (!pData->hasImage())
            return false;
        const QPixmap xPixmap = pixmapOfImageData(pData);
        if (xPixmap.isNull()) {
            insertPlainText(QStringLiteral("[Image not supported]"));
            return false;
        }
        // The format is left empty here, while pasting from the clipboard asks for png.
        return _insertImageData(xPixmap, QString());
    }
    if (s == QLatin1String("txt") || s == QLatin1String("text")) {
        if (!pData->hasText())
            return false;
        QString sText = pData->text();
        if (sText.isEmpty())
            return false;
        // Every carriage return goes, including one without a line feed; _pasteUnformatted
        // replaces only the pairs.
        sText.remove(QLatin1Char('\r'));
        return insertPlainText(sText);
    }
    if (s == QLatin1String("htm") || s == QLatin1String("html"))
        return pData->hasHtml() && insertHtmlText(pData->html());
    if (s == QLatin1String("url"))
        return pData->hasUrls() && _insertUrls(pData->urls());
    return false;
}
