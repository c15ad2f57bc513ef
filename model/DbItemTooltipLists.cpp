// The tooltip lists of an item's links, attachments and a label's items, and the HTML
// pieces the tooltips share (the marked text preview, the icon list).
#include "model/DbItem.h"

#include "core/ColorUtils.h"
#include "core/HtmlUtils.h"
#include "core/LocalFile.h"
#include "model/DbLayout.h"
#include "model/DbTableOps.h"
#include "model/LabelRoot.h"
#include "model/TooltipHtml.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "widgets/FileIconUtils.h"
#include "widgets/Pixmap.h"

#include <QRegularExpression>

namespace {
// Limits the rows drawn, not the count in the caption: 40 attachments with icons give a caption
// with 40, then 32 rows and a line of dots.
const int kMaxIconRows = 32;
const int kMaxLabelTitles = 33;

} // namespace

// ---- HTML pieces ----

QString _tooltipMsg(const char* pszKey, const char* pszDefault)
{
    return g_xOpt.msgOf(QLatin1String(pszKey), QLatin1String(pszDefault));
}

QString _tooltipEsc(const QString& s)
{
    return _CHtmlUtils::encode(s);
}

QString _pngBase64(const QPixmap& xPixmap)
{
    _CPixmap x(xPixmap);
    x._initBackColors();
    return x.toBase64(QStringLiteral("png"));
}

// The dots count towards the limit M: with M at 10, a text of 25 characters keeps 7 and gains
// three dots. A limit below 6 turns the preview off and gives an empty text.
QString _cutTextPreview(const QString& sText)
{
    const int M = g_xOpt.m_nAppTweakTooltipTextMaxLen;
    if (M < 6)
        return QString();
    return sText.size() > M ? sText.left(M - 3) + QStringLiteral("...") : sText;
}

// Without words, shows the start of the text, cut to the limit. With words, searches the whole
// text and shows only the lines that contain one, with the hits marked; when no line does, it
// falls back to the cut start. The result is a run of div elements, or empty.
QString _htmlOfTextPreview(const QString& sText, const QString& sWords)
{
    if (sText.isEmpty())
        return QString();
    QString sOut;
    if (sWords.trimmed().isEmpty()) {
        for (const QString& s : _cutTextPreview(sText).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!s.trimmed().isEmpty())
                sOut += QStringLiteral("<div>") + _tooltipEsc(s) + QStringLiteral("</div>");
        return sOut;
    }
    // The words are text, not patterns; "|" is the results pane's separator.
    static const QRegularExpression reSplit(QStringLiteral("[\\s|]+"));
    QStringList vWords;
    // Escaping makes c++ match literally. The words foo and bar then form the pattern (foo|bar),
    // which hits either one.
    for (const QString& s : sWords.split(reSplit, Qt::SkipEmptyParts))
        vWords << QRegularExpression::escape(s);
    const QRegularExpression reWords(QStringLiteral("(") + vWords.join(QLatin1Char('|')) +
                                         QStringLiteral(")"),
                                     QRegularExpression::CaseInsensitiveOption);
    QStringList vLines;
    for (const QString& s : sText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString t = s.trimmed();
        if (!t.isEmpty() && reWords.match(t).hasMatch())
            vLines << t;
    }
    if (vLines.isEmpty()) {
        const QString sCut = _cutTextPreview(sText);
        if (!sCut.isEmpty())
            vLines = sCut.split(QRegularExpression(QStringLiteral("[\\r\\n]+")));
    }
    const QColor clrFg = _CColorUtils::fromString(g_xOpt.m_sAppUITooltipHighlightedForeColor);
    const QColor clrBg = _CColorUtils::fromString(g_xOpt.m_sAppUITooltipHighlightedBackColor);
    QString sMark = QStringLiteral("<span style='color: %FgColor%; background-color: %BgColor%;'>\\1</span>");
    sMark.replace(QLatin1String("%FgColor%"),
                  clrFg.isValid() ? clrFg.name(QColor::HexArgb) : QStringLiteral("inherit"));
    sMark.replace(QLatin1String("%BgColor%"),
                  clrBg.isValid() ? clrBg.name(QColor::HexArgb) : QStringLiteral("lightblue"));
    // The cap counts the markup too and is tested after a whole line is added, so the output may
    // pass it by that line but is not cut inside a tag.
    const int nCap = 2 * g_xOpt.m_nAppTweakTooltipTextMaxLen;
    for (const QString& sLine : qAsConst(vLines)) {
        QString sHtml;
        int nAt = 0;
        QRegularExpressionMatchIterator it = reWords.globalMatch(sLine);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // Words made of separators only, such as a single |, leave the pattern (), which
            // matches the empty text everywhere. Skipping these hits shows the lines without
            // marks.
            if (m.capturedLength() == 0)
                continue;
            // Text is escaped piece by piece after matching, so the word amp cannot hit the inside
            // of an escaped ampersand. For the line "see foo now" and the word foo, the pieces are
            // the first 4 characters, the marked word, and the rest from position 7.
            sHtml += _tooltipEsc(sLine.mid(nAt, m.capturedStart() - nAt));
            sHtml += QString(sMark).replace(QLatin1String("\\1"), _tooltipEsc(m.captured()));
            nAt = m.capturedEnd();
        }
        sHtml += _tooltipEsc(sLine.mid(nAt));
        if (!sHtml.isEmpty())
            sOut += QStringLiteral("<div>") + sHtml + QStringLiteral("</div>");
        if (sOut.size() > nCap) {
            sOut += QStringLiteral("<div>....</div>");
            break;
        }
    }
    return sOut;
}

// Entries without a name or a picture are skipped and do not use up a row. When all are skipped,
// the caption still appears alone, if there is one.
QString _htmlOfIconList(const QString& sCaption, const _CIconList& vIcons)
{
    if (vIcons.isEmpty())
        return QString();
    QString sBody;
    if (!sCaption.isEmpty())
        sBody += QStringLiteral("<div style=\"font-weight: bold;\">%1</div>").arg(_tooltipEsc(sCaption));
    const int L = _CDbItem::itemIconSize();
    int n = 0;
    for (const auto& x : vIcons) {
        // Tested before the next row is built, so the dots appear only when an entry follows the
        // 32nd row.
        if (n >= kMaxIconRows) {
            sBody += QStringLiteral("<div style='margin-left: 1em;'>... ...</div>");
            break;
        }
        const QIcon& xIcon = x.second;
        const QPixmap xPixmap = xIcon.pixmap(xIcon.actualSize(QSize(L, L)), QIcon::Normal, QIcon::Off);
        if (x.first.isEmpty() || xPixmap.isNull())
            continue;
        // The name goes through an arg() call of its own, after the image part is filled in, so a
        // %1 in a name is not taken as a place marker.
        sBody += QStringLiteral("<div><img src='data:image/%1;base64,%2' width=16 height=16 />")
                     .arg(QStringLiteral("png"), _pngBase64(xPixmap)) +
                 QStringLiteral("<span>&nbsp;%1</span></div>").arg(_tooltipEsc(x.first));
        ++n;
    }
    return sBody.isEmpty()
               ? QString()
               : QStringLiteral("<p style=\"white-space:pre;\">") + sBody + QStringLiteral("</p>");
}

// ---- list tooltips ----

QIcon _CDbItem::getAttachmentFileIcon(const QString& sPath) const
{
    if (sPath.isEmpty() || !getFile(sPath, false))
        return QIcon();
    QIcon xIcon = _CFileIconUtils::getFileIconBySuffix(_CLocalFile::extOf(sPath));
    _CShortcutInfo xInfo;
    // The file icon follows the attachment's own extension, not that of the shortcut's target in
    // xInfo. The badge also appears on a shortcut without a link, as retrieveShortcutInfo returns
    // true for it.
    if (retrieveShortcutInfo(sPath, xInfo)) {
        const int L = itemIconSize(), B = badgeIconSize();
        xIcon = _CFileIconUtils::pasteBadgeIcon(xIcon, commonIcons().m_icoBadgeShortcut, Qt::BottomLeftCorner,
                                                QSize(L, L), QSize(B, B));
    }
    return xIcon;
}

void _CDbItem::_listAttachmentIcons(const QString& sItemPath, _CIconList& vIcons) const
{
    if (sItemPath.isEmpty() || !exists(sItemPath))
        return;
    std::vector<_CQsfEntryEx> v;
    listFiles(sItemPath, v, false);
    for (const _CQsfEntryEx& x : v) {
        // A default note file hidden here is also left out of the count in the attachments
        // caption.
        if (isDefNoteFn(x.sName, true) && !g_xOpt.m_bAppTweakRevealDefNoteFn)
            continue;
        vIcons << qMakePair(x.sName, getAttachmentFileIcon(_CLocalFile::concatenate(sItemPath, x.sName)));
    }
}

QString _CDbItem::getTooltipForAttachments(const QString& sPath) const
{
    _CIconList v;
    _listAttachmentIcons(sPath, v);
    if (v.isEmpty())
        return QString();
    return _htmlOfIconList(_tooltipMsg("Info.Hint.Attachments", "Attachment(s)") + QStringLiteral(": ") +
                               QString::number(v.size()),
                           v);
}

QString _CDbItem::getTooltipForItemLinks(const QString& sPath) const
{
    if (sPath.isEmpty() || !exists(sPath))
        return QString();
    QStringList vLinked;
    selectItemLinks(sPath, vLinked, true);
    _CIconList v;
    for (const QString& s : qAsConst(vLinked))
        v << qMakePair(getHint(s, QStringLiteral("....")),
                       getItemIconSmart(s, true, g_xOpt.m_bNavOutlineIndicateNewItems, true));
    if (v.isEmpty())
        return QString();
    return _htmlOfIconList(_tooltipMsg("Info.Hint.RelatedItems", "Related items") + QStringLiteral(": ") +
                               QString::number(v.size()),
                           v);
}

// Gives the titles of the items under a label as a numbered list, or an empty text when the label
// is unknown or has no items. Unlike the icon lists, it neither shows a total nor marks where the
// list was cut.
QString _CDbItem::getTooltipForLabelItem(const QString& sLabelPath, bool bInclSub) const
{
    const _CLabelRoot* pRoot = _CDbTableOps::labels(*this);
    if (sLabelPath.isEmpty() || !pRoot || !pRoot->itemOf(sLabelPath))
        return QString();
    QStringList vPaths;
    listLabelledPaths(sLabelPath, vPaths, bInclSub);
    QString sItems;
    int n = 0;
    for (const QString& s : qAsConst(vPaths)) {
        sItems +=
            QStringLiteral("\n<li>") +
            _tooltipEsc(_CDbTableOps::getDisplayTitle(*this, s, int(g_xOpt.m_uNavOutlineCalDatePosition))) +
            QStringLiteral("</li>");
        // n is raised after the title is added, so up to 33 titles appear, the full
        // kMaxLabelTitles.
        if (++n >= kMaxLabelTitles)
            break;
    }
    if (sItems.isEmpty())
        return QString();
    return QStringLiteral("<html><body style='margin: 6px;'><div style='font-weight: bold;'>") +
           _tooltipEsc(sLabelPath) + QStringLiteral("</div><hr /><ol>") + sItems +
           QStringLiteral("</ol><hr /></body></html>");
}
