// The rich-text tooltips of info items and attachments: title, text preview with the
// searched words marked, image preview, dates, sizes and symbolic-link locations.
#include "model/DbItem.h"

#include "core/DateTimeSmart.h"
#include "core/FileSizeScale.h"
#include "core/HtmlUtils.h"
#include "core/ImageBounds.h"
#include "core/LocalFile.h"
#include "model/DbLayout.h"
#include "model/DbTableOps.h"
#include "model/TooltipHtml.h"
#include "settings/AppSettings.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>

namespace {
// Images of this size or more are not read for a preview.
const qint64 kMaxPreviewImageBytes = 52428799;
// Only the opening tag: whoever appends this must close the div. The pre style keeps runs of
// spaces and stops the line from wrapping.
const QString kItalicPre = QStringLiteral("<div style='font-style: italic; white-space: pre;'>");

QString smartDate(qint64 tSecs)
{
    return _CDateTimeSmart(QDateTime::fromSecsSinceEpoch(tSecs)).smartString();
}

QString sizeText(qint64 nSize)
{
    return _CFileSizeScale(nSize, QString(), true)._format();
}

// Lines at runs of CR and LF, empty ones dropped, joined by "\n".
QString joinedLines(const QString& sText)
{
    // A run counts as one break, so "a\r\n\r\nb" gives "a\nb"; empty parts can then arise only at
    // the start or end of the text.
    static const QRegularExpression reBreaks(QStringLiteral("[\\r\\n]+"));
    return sText.split(reBreaks, Qt::SkipEmptyParts).join(QLatin1Char('\n'));
}

// Gives two sibling divs without styling of their own; both callers place them inside an italic
// div that they open and close themselves.
QString dateAndSizeBlocks(const QString& sDate, const QString& sSize)
{
    return QStringLiteral("<div>") + _tooltipMsg("Info.Hint.DateModified", "Date Modified") +
           QStringLiteral(": ") + _tooltipEsc(sDate) + QStringLiteral("</div><div>") +
           _tooltipMsg("Info.Hint.FileSize", "File Size") + QStringLiteral(": ") + _tooltipEsc(sSize) +
           QStringLiteral("</div>");
}
} // namespace

// Resolves a link first, then reads note, dates, size and icons from the target, while the title
// and the first location shown come from the path asked for. An empty path or a target that does
// not exist gives an empty string.
QString _CDbItem::getTooltipForInfoItem(const QString& sPath, const QString& sWords) const
{
    if (sPath.isEmpty())
        return QString();
    // A path that resolves to something other than itself is taken as a link; only then is the
    // second lookup made for the target.
    const bool bLink = seekDstPath(sPath, false) != sPath;
    const QString sTarget = bLink ? seekDstPath(sPath, true) : sPath;
    if (sTarget.isEmpty() || !exists(sTarget))
        return QString();
    const QString sNoteName = getDefNoteFn(sTarget, true);
    const QString sNote = sNoteName.isEmpty() ? QString() : _CLocalFile::concatenate(sTarget, sNoteName);
    const QString sTitle =
        _CDbTableOps::getDisplayTitle(*this, sPath, int(g_xOpt.m_uNavOutlineCalDatePosition));

    QString sText;
    // Blank lines are dropped before the cut, so they use up none of the preview's length.
    if (!sNote.isEmpty())
        sText = _cutTextPreview(joinedLines(parseQsfEntry(sTarget, sNoteName, false).trimmed()));
    QString sDate, sSize;
    // The note file supplies both date and size. An item without one falls back to its folder's
    // date and leaves the size empty, which later drops the size line.
    if (!sNote.isEmpty() && isFile(sNote)) {
        sDate = smartDate(getModifyTime(sNote));
        sSize = sizeText(getFileSize(sNote));
    } else if (isFolder(sTarget)) {
        sDate = smartDate(getModifyTime(sTarget));
    }

    QString sBody;
    // Note text comes first, then the attachment icons, and the bracketed message below only when
    // both leave the body empty.
    if (!sText.isEmpty()) {
        sBody = _htmlOfTextPreview(sText, sWords);
    } else {
        _CIconList v;
        _listAttachmentIcons(sTarget, v);
        sBody = _htmlOfIconList(QString(), v);
    }
    if (sBody.isEmpty())
        sBody = QStringLiteral("<div>[%1]</div>")
                    .arg(_tooltipEsc(_tooltipMsg("Info.Hint.NoContents", "No contents")));

    QString s = QStringLiteral("<html><body style='margin: 6px;'>") +
                QStringLiteral("<div style='font-weight: bold; white-space: pre;'>") + _tooltipEsc(sTitle) +
                QStringLiteral("</div><hr />") + QStringLiteral("<div>") + sBody +
                QStringLiteral("</div><hr />");
    if (!sDate.isEmpty())
        s += kItalicPre + _tooltipMsg("Info.Hint.DateModified", "Date Modified") + QStringLiteral(": ") +
             _tooltipEsc(sDate) + QStringLiteral("</div>");
    if (bLink)
        s += kItalicPre + _tooltipMsg("Info.Hint.SymbolicLink", "Symbolic Link") + QStringLiteral(": ") +
             _tooltipEsc(getLocationText(sPath, QStringLiteral("/"))) + QStringLiteral("</div>") +
             QStringLiteral("<div style='font-style: italic; white-space: pre; color: blue;'>&#x2794; ") +
             _tooltipEsc(getLocationText(sTarget, QStringLiteral("/"))) + QStringLiteral("</div>");
    if (!sSize.isEmpty())
        s += kItalicPre + _tooltipMsg("Info.Hint.FileSize", "File Size") + QStringLiteral(": ") +
             _tooltipEsc(sSize) + QStringLiteral("</div>");
    return s + QStringLiteral("</body></html>");
}

// Collects an image, a message or parsed text, then builds one body from it. A shortcut is
// previewed from the file it points to, other attachments from the database.
QString _CDbItem::getTooltipForAttachment(const QString& sPath, const QString& sWords) const
{
    if (sPath.isEmpty() || !exists(sPath))
        return QString();
    const QString sFolder = _CLocalFile::parentOf(sPath);
    const QString sFileName = _CLocalFile::leafOf(sPath);
    QString sDispName = sFileName;
    const QString sComment = getHint(sPath);
    QString sExt = _CLocalFile::extOf(sFileName).toLower();
    QString sDate = smartDate(getModifyTime(sPath));
    QString sSize = sizeText(getFileSize(sPath));
    // A default note such as "_~_~_notes.html" is shown under its folder's hint instead of its
    // file name.
    if (isDefNoteFn(sFileName, true))
        sDispName = getHint(sFolder, QStringLiteral("...."));

    const QString sTooLarge =
        QStringLiteral("[%1]").arg(_tooltipMsg("Info.Hint.TooLargeToPreview", "Too large to preview"));
    QString sMsg;
    QImage xImage;
    _CShortcutInfo xInfo;
    if (!retrieveShortcutInfo(sPath, xInfo)) {
        if (g_xOpt.m_vExtsImages.contains(sExt)) {
            // The size is checked before loading: 52428799 bytes are still read, 52428800 give the
            // message.
            if (getFileSize(sPath) > kMaxPreviewImageBytes) {
                sMsg = sTooLarge;
            } else {
                QByteArray x;
                // A failed or empty read leaves the image null with no message, so the text
                // preview further down is tried instead.
                if (catchFileToMem(sPath, x) > 0)
                    xImage = _CImageBounds::decode(x);
            }
        }
    } else {
        // For a shortcut, the link text replaces any name chosen above, and the target's extension
        // decides whether an image is tried.
        sDispName = QString(QChar(0x2794)) + QLatin1Char(' ') + xInfo.m_sUnescapedLink;
        sExt = xInfo.m_sExt.toLower();
        const QFileInfo xTarget(xInfo.m_sEvalPath);
        // Only an existing regular file is read (never a FIFO or a device).
        if (xInfo.m_sEvalPath.isEmpty() || !xTarget.isFile()) {
            // The date and size already taken from the shortcut entry stay in place here.
            sMsg = QStringLiteral("[%1]").arg(_tooltipMsg("Info.Hint.FileNotFound", "File not found"));
        } else {
            // Shows the shortcut entry's own size, an arrow and the target's size; the date is
            // replaced by the target's.
            sSize += QStringLiteral(" ") + QChar(0x2794) + QStringLiteral(" ") + sizeText(xTarget.size());
            sDate = _CDateTimeSmart(xTarget.lastModified()).smartString();
            if (g_xOpt.m_vExtsImages.contains(sExt)) {
                if (xTarget.size() > kMaxPreviewImageBytes) {
                    sMsg = sTooLarge;
                } else {
                    QFile f(xTarget.filePath());
                    if (f.open(QIODevice::ReadOnly)) {
                        // Asks for one byte over the limit, so a file that grew after the size
                        // check is noticed and rejected below, and memory use stays bounded.
                        const QByteArray x = f.read(kMaxPreviewImageBytes + 1);
                        if (!x.isEmpty() && x.size() <= kMaxPreviewImageBytes)
                            xImage = _CImageBounds::decode(x);
                    }
                }
            }
        }
    }

    QString sText = sMsg;
    // Parsing is skipped when an image or a message is already there. An image that failed to
    // decode still gets its text tried.
    if (xImage.isNull() && sMsg.isEmpty())
        sText = parseQsfEntry(sFolder, sFileName, false);
    // Emptiness is tested before trimming: text of nothing but whitespace gets no placeholder and
    // ends up empty.
    sText = sText.isEmpty()
                ? QStringLiteral("[%1]").arg(_tooltipMsg("Info.Hint.NoPreview", "No contents to preview"))
                : joinedLines(sText.trimmed());

    QString sBody;
    if (!xImage.isNull()) {
        // The original dimensions are kept for the caption, which does not show the scaled ones.
        const int w = xImage.width(), h = xImage.height();
        const int S = g_xOpt.m_nAppTweakMaxImgSizeInTooltip;
        QImage xShown = xImage;
        // Limits the longer side to S and never enlarges. With S = 400, 1600 x 1000 becomes 400 x
        // 250 and 1000 x 2000 becomes 200 x 400; a square takes the second branch. The double
        // keeps S / h from being cut to zero by integer division.
        if (w < h && h > S)
            xShown =
                xImage.scaled(int(double(S) / h * w), S, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        else if (w >= h && w > S)
            xShown =
                xImage.scaled(S, int(double(S) / w * h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The picture is embedded as PNG whatever its source format, so the tooltip refers to no
        // outside file.
        sBody = QStringLiteral("<div style=''><img src='data:image/%1;base64,%2'/></div>")
                    .arg(QStringLiteral("png"), _pngBase64(QPixmap::fromImage(xShown))) +
                QStringLiteral("<hr /><div style='font-style: italic;'><div>") +
                _tooltipMsg("Info.Hint.ImageDim", "Dimension") +
                QStringLiteral(": %1 x %2</div>").arg(w).arg(h) + dateAndSizeBlocks(sDate, sSize) +
                QStringLiteral("</div>");
    } else if (!sText.isEmpty()) {
        sBody = _htmlOfTextPreview(sText, sWords) +
                QStringLiteral("<hr /><div style='font-style: italic;'>") + dateAndSizeBlocks(sDate, sSize) +
                QStringLiteral("</div>");
    }
    // Whitespace-only text leads here: the result is then the bare display name, without markup or
    // comment.
    if (sBody.isEmpty())
        return sDispName;
    QString s = QStringLiteral("<html><body style='margin: 6px;'><div style='font-weight: bold;'>") +
                _tooltipEsc(sDispName) + QStringLiteral("</div>");
    if (!sComment.isEmpty())
        s += QStringLiteral("<div style='font-style: italic;'>") + _tooltipEsc(sComment) +
             QStringLiteral("</div>");
    return s + QStringLiteral("<hr />") + sBody + QStringLiteral("</body></html>");
}
