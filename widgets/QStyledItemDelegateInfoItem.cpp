// Painting, sizing and editor placement of the outline tree's rows.
#include "widgets/QStyledItemDelegateInfoItem.h"

#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "widgets/CalendarItem.h"
#include "widgets/DelegatePaint_p.h"
#include "widgets/QStyleTreeWidgetBranchLines.h"
#include "widgets/QTreeWidgetEx.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

#include <algorithm>

using namespace delegate_paint;

namespace {

// Draws, measures and edits the rows of the outline tree. Painting first measures the title and
// the optional date, divides the row's width between icon, date, reminder badge and title, and
// then draws from back to front. The size hint and the editor placement repeat this arithmetic in
// shortened form, so a changed offset in one has to be carried over to the others. The three share
// the font and date-text helpers, which keeps measured and drawn text the same. What appears
// depends on the global settings and on data roles read from the row.
bool calendarOf(const QVariant& v, _CCalendarItem& xCal)
{
    // A row without the role yields an invalid variant; xCal then stays as the caller built it.
    if (!v.isValid() || !v.canConvert<_CCalendarItem>())
        return false;
    xCal = v.value<_CCalendarItem>();
    return true;
}

QString shortDate(const QDate& d)
{
    return QLocale().toString(d, QLocale::ShortFormat);
}

// The calendar date position of the settings: 1 before the title, 2 after, else none.
int calendarPosition()
{
    const unsigned int n = g_xOpt.m_uNavOutlineCalDatePosition;
    return (n == 1 || n == 2) ? int(n) : 0;
}

} // namespace

QStyledItemDelegateInfoItem::QStyledItemDelegateInfoItem(QTreeWidgetEx* pTree)
    : QStyledItemDelegate(pTree), m_pTreeWidget(pTree)
{
}

QString QStyledItemDelegateInfoItem::textOfCalendar(const _CCalendarItem& xCal) const
{
    if (!xCal.m_dStart.isValid())
        return QString();
    QString sStart;
    QString sEnd;
    auto fmt = [](const QDate& d, const QString& sPattern) {
        return d.isValid() ? d.toString(sPattern) : QString();
    };
    // The repeat kind sets the precision: a yearly repeat shows bare years, a monthly one year and
    // month, and a weekly one puts the weekday in front. Months and days carry no leading zero.
    switch (xCal.m_nRepeat) {
    case _CCalendarItem::RepeatDaily:
        sStart = shortDate(xCal.m_dStart);
        sEnd = xCal.m_dEnd.isValid() ? shortDate(xCal.m_dEnd) : QString();
        break;
    case _CCalendarItem::RepeatWeekly:
        sStart = fmt(xCal.m_dStart, QStringLiteral("ddd,yyyy/M/d"));
        sEnd = fmt(xCal.m_dEnd, QStringLiteral("ddd,yyyy/M/d"));
        break;
    case _CCalendarItem::RepeatMonthly:
        sStart = fmt(xCal.m_dStart, QStringLiteral("yyyy/M"));
        sEnd = fmt(xCal.m_dEnd, QStringLiteral("yyyy/M"));
        break;
    case _CCalendarItem::RepeatYearly:
        sStart = fmt(xCal.m_dStart, QStringLiteral("yyyy"));
        sEnd = fmt(xCal.m_dEnd, QStringLiteral("yyyy"));
        break;
    default: // no repetition: the start date alone
        sStart = shortDate(xCal.m_dStart);
        break;
    }
    // An invalid end date leaves sEnd empty, so an open-ended repeat shows its start without a
    // dash.
    if (!sEnd.isEmpty())
        sStart += QStringLiteral(" - ") + sEnd;
    return sStart;
}

QFont QStyledItemDelegateInfoItem::selectFontForTitleText(const QModelIndex& xIndex) const
{
    const QVariant v = xIndex.data(Qt::FontRole);
    if (v.isValid() && v.canConvert<QFont>())
        return v.value<QFont>();
    return m_pTreeWidget ? m_pTreeWidget->font() : QFont();
}

QFont QStyledItemDelegateInfoItem::selectCalendarFontSize(const QFont& xTitleFont,
                                                          const QFont& xBaseFont) const
{
    QFont f(xBaseFont);
    const double dTitle = xTitleFont.pointSizeF();
    // With a 10 pt title, a base font of 10 or 12 pt becomes 8 pt, while one of 9 pt stays. A
    // title font sized in pixels reports -1 as its point size; the second test then keeps a
    // negative size from being set.
    if (xBaseFont.pointSizeF() >= dTitle && 0.8 * dTitle > 0)
        f.setPointSizeF(0.8 * dTitle);
    return f;
}

// All rectangles are settled before the first drawing call, because the date and the badge decide
// how much width the title keeps. The base paint is not called, so whatever the row shows is drawn
// here.
void QStyledItemDelegateInfoItem::paint(QPainter* pPainter, const QStyleOptionViewItem& xOption,
                                        const QModelIndex& xIndex) const
{
    QTreeWidgetEx* pTree = treeOf(xOption);
    if (!pTree)
        return;
    QStyleOptionViewItem opt(xOption);
    initStyleOption(&opt, xIndex);
    if (!xIndex.isValid() || !xIndex.model())
        return;
    const QRect R = opt.rect;
    const int L = R.left(), T = R.top(), RR = R.right(), B = R.bottom();
    // The item is looked up by position, as itemAt expects viewport coordinates. It is needed
    // beside the index because the elision flag is written back to it.
    QTreeWidgetItem* pItem = pTree->itemAt(R.center());
    if (!pItem)
        return;
    QStyle* pStyle = pTree->style();
    const _CCommonIcons& xIcons = commonIcons();
    const bool bSelected = opt.state & QStyle::State_Selected;
    const QPalette::ColorGroup cgSel = selectionGroupOf(pTree);

    // 2-3: icon column and attachment indicator widths
    const int I = g_xOpt.m_bNavOutlineShowCustomIcons ? pTree->iconSize().width() : 0;
    int A = 0;
    if (g_xOpt.m_bNavOutlineIndicateAttachments && pItem->data(0, RoleAttachments).toInt() > 0)
        A = firstAvailableSize(xIcons.m_icoIndicatorAttachment).width();
    const int A2 = A > 0 ? A + 2 : 0;

    // 4: title
    const QFont Ft = selectFontForTitleText(xIndex);
    const QString sTitle = opt.text;
    const int tw = boundingSizeOfText(Ft, sTitle).width();

    // 5: calendar part
    const int nCalPos = calendarPosition();
    _CCalendarItem xCal;
    bool bCal = false, bReminder = false;
    QString ct;
    QFont Fc;
    int cw = 0, ch = 0, rw = 0, rh = 0;
    // The position is tested first, so the calendar data is not unpacked when dates are switched
    // off.
    if (nCalPos != 0 && calendarOf(pItem->data(0, RoleCalendar), xCal) && xCal.m_dStart.isValid()) {
        bCal = true;
        ct = textOfCalendar(xCal);
        Fc = selectCalendarFontSize(Ft, pTree->font());
        const QSize szc = boundingSizeOfText(Fc, ct);
        // The extra 4 and 2 pixels are the room between the date text and its frame.
        cw = szc.width() + 4;
        ch = szc.height() + 2;
        if (xCal.m_nReminder == 1) {
            bReminder = true;
            const QSize szr = firstAvailableSize(xIcons.m_icoIndicatorReminder);
            rw = szr.width();
            rh = szr.height();
        }
    }
    Q_UNUSED(rh);

    // 6-7: layout
    const int W = tw + 7 + A2;
    // QRect's right() is the last pixel inside, so a title using all of nAvail ends at RR - 1.
    const int nAvail = RR - L - I - 7;
    int titleW = std::min(W, nAvail);
    int textLeft = L + I + 7;
    int textRight = textLeft + titleW - 1;
    const QRect rcIcon(QPoint(I > 0 ? L + 1 : L, T), QPoint(L + I + 1, B - 1));
    QRect rcCal, rcReminder;
    int calRight = 0;
    if (bCal && !ct.isEmpty()) {
        // The date and badge keep their full width and the title gives way. With L = 0, RR = 199,
        // I = 16, a title needing 157 and cw = 60, nAvail is 176 and titleW drops to 114. For a
        // date behind the title, the title spans 23 to 136 and the date 138 to 197. In a very
        // narrow row titleW can fall below 1; textRight then lies before textLeft and step 12 is
        // skipped.
        titleW = std::min(titleW, nAvail - cw - 2 - (bReminder ? rw + 3 : 0));
        if (nCalPos == 1) {
            calRight = L + I + 6 + cw;
            rcCal = QRect(QPoint(L + I + 7, T), QPoint(calRight, B));
            if (bReminder) {
                rcReminder = QRect(QPoint(calRight + 3, T), QPoint(calRight + rw + 2, B - 1));
                textLeft = calRight + rw + 4;
            } else {
                textLeft = calRight + 2;
            }
            textRight = textLeft + titleW - 1;
        } else {
            textRight = textLeft + titleW - 1;
            calRight = textRight + 1 + cw;
            rcCal = QRect(QPoint(textRight + 2, T), QPoint(calRight, B));
            if (bReminder)
                rcReminder = QRect(QPoint(calRight + 3, T), QPoint(calRight + rw + 2, B - 1));
        }
    }

    // 8: row background
    paintRowHighlight(pPainter, opt, pTree, pItem);

    // 9: icon
    if (I > 0 && !opt.icon.isNull()) {
        const QPixmap pm = opt.icon.pixmap(pTree->iconSize(), iconModeOf(opt), QIcon::Off);
        pPainter->save();
        pPainter->setClipRect(rcIcon);
        pPainter->drawPixmap(pStyle->itemPixmapRect(rcIcon, Qt::AlignLeft | Qt::AlignVCenter, pm), pm);
        pPainter->restore();
    }

    // 10: back-colour box
    bool bBox = false;
    const QColor clBack = colorOf(pItem->data(0, RoleBackColor));
    if (clBack.isValid() && clBack != QColor(Qt::transparent)) {
        // The box has to follow the title, so a leading date and its badge push it right by about
        // the same offsets as textLeft.
        int x = I > 0 ? I + 7 : 6;
        if (nCalPos == 1 && bCal) {
            x += cw + 2;
            if (bReminder)
                x += rw + 3;
        }
        const QRectF rcBox(L + x, T + 1, titleW - 1, B - T - 2);
        pPainter->save();
        pPainter->setRenderHint(QPainter::Antialiasing, false);
        // A selected row gets only a white outline, so the selection highlight shows through the
        // box.
        if (bSelected) {
            pPainter->setPen(QPen(Qt::white));
            pPainter->setBrush(Qt::NoBrush);
        } else {
            QColor clFill(clBack);
            clFill.setAlpha(g_xOpt.m_nAppUIBackgroundOpacity);
            pPainter->setPen(QPen(clBack));
            pPainter->setBrush(QBrush(clFill, Qt::SolidPattern));
        }
        pPainter->drawRoundedRect(rcBox, 2, 2);
        pPainter->restore();
        bBox = true;
    }

    // 11: text colour
    QColor clText;
    if (bSelected) {
        clText = opt.palette.color(cgSel, QPalette::HighlightedText);
    } else {
        // The row's own colour wins, then the outline's foreground, then the application's. If
        // none is valid, the painter's current pen is kept.
        clText = colorOf(pItem->data(0, RoleTextColor));
        if (clText.isValid() && clText != QColor(Qt::transparent))
            clText.setAlpha(g_xOpt.m_nAppUIForegroundOpacity);
        if (!clText.isValid())
            clText = g_xOpt.m_xNavOutline.m_clrForeground;
        if (!clText.isValid())
            clText = g_xOpt.m_xAppUI.m_clrForeground;
    }

    // 12: title and attachment indicator
    if (T <= B && textLeft <= textRight) {
        const QFontMetrics fm(Ft, pTree);
        const int nSpan = textRight - textLeft + 1;
        const QString sElided = fm.elidedText(sTitle, Qt::ElideRight, nSpan - A2);
        // QTreeWidgetItem ignores a value equal to the stored one, so setting the flag again on
        // later paints does not signal a change and cause another repaint.
        if (sElided != sTitle)
            pItem->setData(0, RoleTitleElided, true);
        if (nSpan > 0) {
            const QRect rcText(QPoint(bBox ? textLeft + 3 : textLeft, T), QPoint(textRight, B));
            pPainter->save();
            if (clText.isValid())
                pPainter->setPen(clText);
            pPainter->setClipRect(rcText);
            pPainter->setFont(Ft);
            pPainter->drawText(rcText, Qt::AlignLeft | Qt::AlignVCenter, sElided);
            pPainter->restore();
        }
        if (A > 0) {
            // The indicator takes exactly A pixels near the end of the title span, in the space
            // that A2 kept free of the elided text.
            const QRect rcInd(QPoint(textRight - A - 2, T), QPoint(textRight - 3, B - 1));
            const QPixmap pm =
                xIcons.m_icoIndicatorAttachment.pixmap(firstAvailableSize(xIcons.m_icoIndicatorAttachment));
            pPainter->save();
            pPainter->setClipRect(rcInd);
            pPainter->drawPixmap(pStyle->itemPixmapRect(rcInd, Qt::AlignCenter, pm), pm);
            pPainter->restore();
        }
    }

    // 13: calendar text in its frame
    if (!rcCal.isEmpty()) {
        pPainter->save();
        // Only selection recolours the date; otherwise it keeps the painter's pen, whatever the
        // title's colour.
        if (bSelected && clText.isValid())
            pPainter->setPen(clText);
        pPainter->setClipRect(QRect(QPoint(rcCal.left(), T), QPoint(calRight + 2, B)));
        pPainter->setBrush(Qt::NoBrush);
        // Centres the frame vertically, one pixel up: with T = 0, B = 23 and ch = 18 it starts at
        // -1 + 6 / 2 = 2.
        pPainter->drawRoundedRect(QRectF(rcCal.left(), T - 1 + (B - T + 1 - ch) / 2, rcCal.width(), ch), 2,
                                  2);
        pPainter->setFont(Fc);
        pPainter->drawText(rcCal, Qt::AlignCenter, ct);
        pPainter->restore();
    }

    // 14: reminder indicator
    if (!rcReminder.isEmpty()) {
        const QPixmap pm =
            xIcons.m_icoIndicatorReminder.pixmap(firstAvailableSize(xIcons.m_icoIndicatorReminder));
        pPainter->save();
        pPainter->setClipRect(rcReminder);
        pPainter->drawPixmap(pStyle->itemPixmapRect(rcReminder, Qt::AlignCenter, pm), pm);
        pPainter->restore();
    }
}

QSize QStyledItemDelegateInfoItem::sizeHint(const QStyleOptionViewItem& xOption,
                                            const QModelIndex& xIndex) const
{
    QSize sz = QStyledItemDelegate::sizeHint(xOption, xIndex);
    int w = sz.width();
    // A padding of 2 leaves the base height unchanged; 4 turns 20 into 24. The final 2 pixels are
    // added after the minimum of the branch image is applied.
    int h = sz.height() - 4 + 2 * g_xOpt.m_nNavOutlineItemPadding;
    h = std::max(h, QStyleTreeWidgetBranchLines::iconSize().height());
    QTreeWidgetEx* pTree = treeOf(xOption);
    if (!pTree)
        return QSize(w, h + 2);

    _CCalendarItem xCal;
    if (g_xOpt.m_uNavOutlineCalDatePosition != 0 && calendarOf(xIndex.data(RoleCalendar), xCal)) {
        const QSize szIcon = g_xOpt.m_bNavOutlineShowCustomIcons ? pTree->iconSize() : QSize(0, 0);
        const QFont Ft = selectFontForTitleText(xIndex);
        const QSize szTitle = boundingSizeOfText(Ft, xIndex.data(Qt::DisplayRole).toString());
        // The constants cover the gaps used in paint. Icon 16, title 100 and date 60 give 18 + 113
        // + 67 = 198; paint then has 108 pixels left for a title that needs 107.
        int nNeed = (szIcon.width() > 0 ? szIcon.width() + 2 : 0) + szTitle.width() + 13;
        if (xCal.m_dStart.isValid()) {
            const QFont Fc = selectCalendarFontSize(Ft, pTree->font());
            nNeed += 7 + boundingSizeOfText(Fc, textOfCalendar(xCal)).width();
            if (xCal.m_nReminder == 1)
                nNeed += 3 + firstAvailableSize(commonIcons().m_icoIndicatorReminder).width();
        }
        w = std::max(w, nNeed);
        h = std::max(h, std::max(szIcon.height(), szTitle.height()));
    }
    return QSize(w, h + 2);
}

void QStyledItemDelegateInfoItem::updateEditorGeometry(QWidget* pEditor, const QStyleOptionViewItem& xOption,
                                                       const QModelIndex& xIndex) const
{
    QTreeWidgetEx* pTree = treeOf(xOption);
    if (!pTree || !pEditor || !xIndex.isValid())
        return;
    QStyleOptionViewItem opt(xOption);
    initStyleOption(&opt, xIndex);
    const QRect R = opt.rect;
    int x = R.left();
    if (opt.features & QStyleOptionViewItem::HasCheckIndicator)
        x = R.left() + 1 + pTree->style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, pTree);
    if (g_xOpt.m_bNavOutlineShowCustomIcons)
        x += pTree->iconSize().width() + 2;
    // The editor starts at x + 4 and ends one pixel before the row's right edge: for a row from 0
    // to 199 with a 16 pixel icon and no check box, it spans 22 to 198.
    pEditor->resize(R.right() - x - 4, R.bottom() - R.top() + 1);
    pEditor->move(x + 4, R.top());
    // Editing in the title's own font keeps the text from changing its look when the editor opens.
    pEditor->setFont(selectFontForTitleText(xIndex));
}
