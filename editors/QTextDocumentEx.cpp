// The extended text document: database and disk images, find, capture groups and the
// document-wide format operations.
#include "editors/QTextDocumentEx.h"

#include "core/ImageBounds.h"
#include "core/LocalFile.h"
#include "core/QueryItem.h"
#include "core/Url.h"
#include "model/DbItem.h"
#include "settings/AppSettings.h"
#include "widgets/Pixmap.h"

#include <QAbstractTextDocumentLayout>
#include <QDebug>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextLayout>
#include <QVector>
#include <QWidget>

#include <tuple>

namespace {

// The local path of a "file://" path after the database's relative-path variables.
QString evalRelativePath(const _CDbItem* pDbItem, const QString& sPath)
{
    // Without a database item the variables can't be resolved and the path is used as written.
    return pDbItem ? pDbItem->evalRelativePath(sPath) : sPath;
}

// The bytes a data URL carries ("data:[type][;base64],payload", percent-encoded or in
// base64); empty for anything else.
QByteArray dataUrlPayload(const QUrl& xUrl)
{
    const QByteArray s = xUrl.toEncoded();
    // The first comma ends the header; later ones belong to the payload.
    const int nComma = s.indexOf(',');
    if (!s.toLower().startsWith("data:") || nComma < 0)
        return QByteArray();
    // Percent decoding comes first for base64 too, since its plus, slash and equals signs may be
    // written as %2B, %2F and %3D. For "data:text/plain,a%20b" the header does not end in
    // ";base64" and the result is "a b". Lower case serves only the comparisons, as base64 itself
    // is case-sensitive.
    const QByteArray x = QByteArray::fromPercentEncoding(s.mid(nComma + 1));
    return s.left(nComma).toLower().endsWith(";base64") ? QByteArray::fromBase64(x) : x;
}

} // namespace

// The item may be null: database images are then not found, and file paths are used without
// variables. A widget given as parent also sets the width limit in autoShrinkImage.
QTextDocumentEx::QTextDocumentEx(_CDbItem* pDbItem, QObject* pParent)
    : QTextDocument(pParent), m_pDbItem(pDbItem)
{
}

void QTextDocumentEx::setCurDocPath(const QString& sDocPath)
{
    // Backslashes are unified first so that one search finds the last separator. "a\b\note.html"
    // gives the folder "a/b" and the name "note.html"; a bare name leaves the folder empty.
    // pixmapOf looks for plain image names in this folder, so it must be set before the images are
    // loaded.
    QString s = sDocPath;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int i = s.lastIndexOf(QLatin1Char('/'));
    m_sCurDocPath = i < 0 ? QString() : s.left(i);
    m_sCurDocName = i < 0 ? s : s.mid(i + 1);
}

void QTextDocumentEx::preferFixedPitchFont()
{
    // Starting from the current default font keeps its size and other settings. The fixed pitch
    // and the style hint guide Qt's choice of a substitute when the family is not installed.
    QFont xFont = defaultFont();
    xFont.setFixedPitch(true);
    xFont.setStyleHint(QFont::TypeWriter);
    const QString sFamily = g_xOpt.m_sAppTweakFixedPitchFontFamily.trimmed();
    xFont.setFamily(sFamily.isEmpty() ? QStringLiteral("Courier") : sFamily);
    setDefaultFont(xFont);
}

void QTextDocumentEx::setDefaultFontSize(double dPointSize)
{
    // Sizes below one point, zero and negative values included, leave the font unchanged.
    if (dPointSize < 1.0)
        return;
    QFont xFont = defaultFont();
    xFont.setPointSizeF(dPointSize);
    setDefaultFont(xFont);
}

QPixmap QTextDocumentEx::autoShrinkImage(const QPixmap& xPixmap) const
{
    const QWidget* pWidget = qobject_cast<const QWidget*>(parent());
    if (!pWidget || xPixmap.isNull())
        return xPixmap;
    // The limit follows the parent's width at the time of the call. At 1000 pixels it is 970, so
    // an image 1200 wide is scaled to 970 with its proportions kept, and one 800 wide is returned
    // as is. Limits of 150 or less are not applied, which spares images from being crushed while
    // the widget is still tiny.
    const int nLimit = int(pWidget->width() * 0.97);
    if (nLimit > 150 && xPixmap.width() > nLimit)
        return xPixmap.scaledToWidth(nLimit, Qt::SmoothTransformation);
    return xPixmap;
}

QVariant QTextDocumentEx::loadResource(int nType, const QUrl& xUrl)
{
    // Other resource types, such as style sheets, are left to the base class.
    if (nType != QTextDocument::ImageResource)
        return QTextDocument::loadResource(nType, xUrl);
    QPixmap xPixmap = pixmapOf(xUrl.toString());
    if (xPixmap.isNull()) {
        // The base class decodes whatever bytes it finds, with no bound: a data URL of any
        // form, any local file (a device or a pipe too), a name relative to the working
        // folder. Only the program's own resources go there; a data URL of another form
        // is decoded within the bounds, anything else shows as missing.
        const QString sScheme = xUrl.scheme().toLower();
        if (sScheme == QLatin1String("qrc") || xUrl.toString().startsWith(QLatin1Char(':')))
            return QTextDocument::loadResource(nType, xUrl);
        if (sScheme == QLatin1String("data"))
            xPixmap = QPixmap::fromImage(_CImageBounds::decode(dataUrlPayload(xUrl)));
    }
    // Kept also when null: an image refused or missing is not looked for again at every
    // paint; the document's resources go with its content.
    addResource(nType, xUrl, xPixmap);
    return xPixmap;
}

QPixmap QTextDocumentEx::pixmapOf(const QString& sSrc) const
{
    if (sSrc.isEmpty())
        return QPixmap();
    // Image data URLs are handled before the unescaping and path rules below, which are meant for
    // names and would alter the payload.
    if (_CPixmap::isImageDataUrl(sSrc)) {
        QString sFormat;
        return _CPixmap::pixmapFromDataUrl(sSrc, sFormat);
    }
    // Names written as in a URL are turned back into file names, so "my%20pic.png" is looked up as
    // "my pic.png".
    QString s = sSrc.contains(QLatin1Char('%')) ? _CUrl::unescape(sSrc) : sSrc;
    static const QRegularExpression s_reAbsolute(QStringLiteral("^/(.+)$"));
    static const QRegularExpression s_reVariable(QStringLiteral("^(\\$\\{[\\w\\d]{1,64}\\})(.+)$"));
    if (s_reAbsolute.match(s).hasMatch())
        s.prepend(QStringLiteral("file://"));
    else if (s_reVariable.match(s).hasMatch())
        s.prepend(QStringLiteral("file:///"));

    static const QLatin1String s_sFileScheme("file://");
    if (s.startsWith(s_sFileScheme, Qt::CaseInsensitive)) {
        const QString sPath = evalRelativePath(m_pDbItem, s.mid(s_sFileScheme.size()));
        return QPixmap::fromImage(_CImageBounds::decodeFile(sPath));
    }
    // What remains must be a bare name in the note's folder. Any other scheme, a web address
    // included, or a relative path gives a null pixmap, so nothing is fetched from the network
    // here.
    if (s.contains(QLatin1Char(':')) || s.contains(QLatin1Char('/')) || s.contains(QLatin1Char('\\')) ||
        !m_pDbItem)
        return QPixmap();
    const QString sEntry = _CLocalFile::concatenate(m_sCurDocPath, s, QStringLiteral("/"));
    if (!m_pDbItem->exists(sEntry))
        return QPixmap();
    QByteArray xData;
    // Zero or less covers both a failed read and an empty entry; neither leaves anything to
    // decode.
    if (m_pDbItem->catchFileToMem(sEntry, xData) <= 0)
        return QPixmap();
    return QPixmap::fromImage(_CImageBounds::decode(xData));
}

void QTextDocumentEx::applyAdditionalFormats()
{
    // Collected first: merging formats makes an attached highlighter run again.
    QVector<std::tuple<int, int, QTextCharFormat>> vRanges;
    // Layout formats, such as those a syntax highlighter sets, are display-only and not part of
    // the content; this method writes them into the text as real character formats. Range starts
    // count from the block: start 4, length 6 in a block at 100 becomes 104 to 110. Merging
    // changes no text, so the collected positions stay valid.
    for (QTextBlock b = begin(); b.isValid(); b = b.next()) {
        const QTextLayout* pLayout = b.layout();
        if (!pLayout)
            continue;
        for (const QTextLayout::FormatRange& r : pLayout->formats())
            vRanges.append(std::make_tuple(b.position() + r.start, r.length, r.format));
    }
    if (vRanges.isEmpty())
        return;
    QTextCursor c(this);
    // One edit block makes the whole change a single undo step. Merging keeps the properties a
    // range doesn't set, and where ranges overlap the later one wins.
    c.beginEditBlock();
    for (const auto& r : vRanges) {
        c.setPosition(std::get<0>(r));
        c.setPosition(std::get<0>(r) + std::get<1>(r), QTextCursor::KeepAnchor);
        c.mergeCharFormat(std::get<2>(r));
    }
    c.endEditBlock();
}

int QTextDocumentEx::adjustHyperlinkColor(const QColor& xColor)
{
    if (!xColor.isValid())
        return 0;
    const bool bWasModified = isModified();
    // Positions are collected before any change, because merging a format can split or join
    // fragments under a running iterator.
    QVector<QPair<int, int>> vFragments;
    for (QTextBlock b = begin(); b.isValid(); b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid() && f.charFormat().isAnchor())
                vFragments.append(qMakePair(f.position(), f.length()));
        }
    }
    QTextCharFormat xFmt;
    xFmt.setForeground(QBrush(xColor, Qt::SolidPattern));
    QTextCursor c(this);
    for (const auto& f : vFragments) {
        c.setPosition(f.first);
        c.setPosition(f.first + f.second, QTextCursor::KeepAnchor);
        c.mergeCharFormat(xFmt);
    }
    if (!vFragments.isEmpty()) {
        // Recolouring is a matter of display, so a document that was unmodified stays so, while
        // one with unsaved edits keeps its flag.
        if (!bWasModified)
            setModified(false);
        // The recolouring can't be undone afterwards, but the entire history goes with it, earlier
        // edits included. Call this when that history may be lost, for example right after
        // loading.
        clearUndoRedoStacks();
    }
    // This counts fragments, not links: a link with a bold part in the middle counts as 3.
    return vFragments.size();
}

QTextCursor QTextDocumentEx::findMatchOccurrence(const QString& sPhrase, _CFindOptions xOpts,
                                                 const QTextDocument* pDoc, const QTextCursor& xCursor)
{
    // The options are a copy, so forcing the wrap and the later switch to a regular expression
    // don't reach the caller.
    xOpts.bWrapAround = true;
    QTextCursor c = find(sPhrase, xOpts, pDoc, xCursor);
    // When the phrase as a whole is not found, any one of its words will do. If stripping leaves
    // "a.b c", the words are escaped and joined to "a\.b|c", so the dot matches only a dot. A
    // caller's own regular expression is not split, as that would change its meaning.
    if (c.isNull() && !xOpts.bRegExp) {
        xOpts.bRegExp = true;
        static const QRegularExpression s_reSpace(QStringLiteral("[\\s]+"));
        QStringList vWords =
            _CQueryItem::findPhraseStripped(sPhrase, false).trimmed().split(s_reSpace, Qt::SkipEmptyParts);
        for (QString& s : vWords)
            s = QRegularExpression::escape(s);
        if (!vWords.isEmpty())
            c = find(vWords.join(QLatin1Char('|')), xOpts, pDoc, xCursor);
    }
    return c;
}

QTextCursor QTextDocumentEx::find(const QString& sPhrase, const _CFindOptions& xOpts,
                                  const QTextDocument* pDoc, const QTextCursor& xCursor)
{
    if (!pDoc || pDoc->isEmpty() || sPhrase.isEmpty())
        return QTextCursor();
    QTextDocument::FindFlags nFlags;
    if (xOpts.bCaseSensitive)
        nFlags |= QTextDocument::FindCaseSensitively;
    if (xOpts.bWholeWords)
        nFlags |= QTextDocument::FindWholeWords;
    if (xOpts.bBackward)
        nFlags |= QTextDocument::FindBackward;

    QTextCursor xStart = xCursor;
    if (xStart.isNull())
        xStart = QTextCursor(const_cast<QTextDocument*>(pDoc));
    if (xOpts.bBackward) {
        // The character just before the caret (or the selection) is the first one a
        // backward search looks at, so a selected match is not found again.
        xStart.setPosition(xStart.selectionStart());
    }

    QRegularExpression re;
    if (xOpts.bRegExp) {
        // The case choice goes into the pattern as well as the flags, so both agree whichever one
        // QTextDocument::find obeys.
        re = QRegularExpression(sPhrase, xOpts.bCaseSensitive ? QRegularExpression::NoPatternOption
                                                              : QRegularExpression::CaseInsensitiveOption);
        if (!re.isValid())
            return QTextCursor();
    }
    auto run = [&](const QTextCursor& xFrom) {
        return xOpts.bRegExp ? pDoc->find(re, xFrom, nFlags) : pDoc->find(sPhrase, xFrom, nFlags);
    };
    QTextCursor xFound = run(xStart);
    if (xFound.isNull() && xOpts.bWrapAround) {
        // The second run starts from the far end and covers the whole document, so a sole match
        // that is already selected is found again. Both runs failing gives a null cursor.
        xStart.movePosition(xOpts.bBackward ? QTextCursor::End : QTextCursor::Start);
        xFound = run(xStart);
    }
    return xFound;
}

QPair<bool, QString> QTextDocumentEx::applyCapturingGroups(const QString& sSelected, const QString& sFind,
                                                           const _CFindOptions& xOpts,
                                                           const QString& sReplaceWith)
{
    if (sSelected.isEmpty())
        return qMakePair(false, sReplaceWith);
    if (!xOpts.bRegExp) {
        const Qt::CaseSensitivity nCase = xOpts.bCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // The first value tells whether the selection is a match that may be replaced; for plain
        // text it must equal the search text in full.
        return qMakePair(sSelected.compare(sFind, nCase) == 0, sReplaceWith);
    }
    const QRegularExpression re(sFind, xOpts.bCaseSensitive ? QRegularExpression::NoPatternOption
                                                            : QRegularExpression::CaseInsensitiveOption);
    if (!re.isValid())
        return qMakePair(false, sReplaceWith);
    const QRegularExpressionMatch m = re.match(sSelected);
    // The match has to begin at the first character of the selection; one further in counts as no
    // match.
    if (!m.hasMatch() || m.capturedStart(0) != 0)
        return qMakePair(false, sReplaceWith);

    // One pass over the replacement as written: each reference is replaced once, and the
    // inserted group texts are never scanned for references again.
    static const QRegularExpression s_reRef(QStringLiteral("[\\\\][\\d]{1,2}"));
    QString sOut;
    int nDone = 0;
    QRegularExpressionMatchIterator it = s_reRef.globalMatch(sReplaceWith);
    while (it.hasNext()) {
        const QRegularExpressionMatch r = it.next();
        sOut += sReplaceWith.midRef(nDone, r.capturedStart() - nDone);
        const QString sToken = r.captured();
        // The digits after the backslash form the group number, and 0 stands for the whole match.
        // With "(\w+)-(\w+)" on "ab-cd", the replacement "\2-\1" gives "cd-ab". Two digits are
        // read together, so "\12" means group 12; a number beyond the last captured group is
        // logged and adds nothing.
        const int n = sToken.midRef(1).toInt();
        if (n <= m.lastCapturedIndex())
            sOut += m.captured(n);
        else
            qWarning().noquote() << "Undefined capturing group:" << sToken;
        nDone = r.capturedEnd();
    }
    // This adds the text after the last reference, or the entire replacement when it holds none.
    sOut += sReplaceWith.midRef(nDone);
    return qMakePair(true, sOut);
}
