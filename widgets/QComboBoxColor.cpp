// Colour box over the settings' named-colour table.
#include "widgets/QComboBoxColor.h"

#include "settings/AppSettings.h"
#include "widgets/ComDlg.h"
#include "widgets/QMainWndBase.h"
#include "widgets/StandardPixmapMaker.h"
#include "widgets/UiResources_p.h"

#include <QDialog>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Fills a combo box whose colour entries carry a QColor as item data and a drawn swatch as icon.
// The last entry has no colour: choosing it opens the colour dialog, and a picked colour is
// inserted just before it and selected. Since selecting from code also runs the index slot,
// m_bPickEnabled is off during such insertions, and m_nLastIndex holds the entry to go back to.
double zoom()
{
    return g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0;
}

} // namespace

QComboBoxColor::QComboBoxColor(QWidget* pParent, const QColor& clrFirst) : QComboBoxEx(pParent)
{
    m_bPickEnabled = true;
    if (clrFirst.isValid())
        addColor(-1, g_xOpt.msgOf(QStringLiteral("Info.Misc.Transparent"), QStringLiteral("Transparent")),
                 QColor(Qt::transparent));
    else
        addColor(-1,
                 g_xOpt.msgOf(QStringLiteral("Info.Misc.SystemDefaults"), QStringLiteral("System defaults")),
                 QColor());
    for (const auto& xNamed : g_xOpt.m_vNamedColors) {
        if (isSkippedName(xNamed.first))
            continue;
        addColor(-1, displayNameOf(xNamed.first), xNamed.second);
    }
    addItem(widgets_p::iconByKey(QStringLiteral("Btn.Color.Picker"), moreColorsIconSize()),
            g_xOpt.msgOf(QStringLiteral("Menu.Text.MoreColor"), QStringLiteral("More colors ...")));
    // Done before the slot is connected, so building the box does not run it; m_nLastIndex is
    // therefore set by hand.
    setCurrentIndex(0);
    m_nLastIndex = 0;
    setMaxVisibleItems(32);
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QComboBoxColor::onCurrentIndexChanged);
}

QString QComboBoxColor::displayNameOf(const QString& sName)
{
    // The first group needs at least one character, so no blank goes before the first word:
    // "DarkOliveGreen" becomes "Dark Olive Green".
    static const QRegularExpression s_re(QStringLiteral("(.+?)([A-Z][a-z]+?)"));
    QString sLabel(sName);
    sLabel.replace(s_re, QStringLiteral("\\1 \\2"));
    return g_xOpt.msgOf(QStringLiteral("Info.Color.") + sName, sLabel);
}

bool QComboBoxColor::isSkippedName(const QString& sName)
{
    static const QRegularExpression s_re(QStringLiteral("gray$"), QRegularExpression::CaseInsensitiveOption);
    return s_re.match(sName).hasMatch();
}

QSize QComboBoxColor::listItemSwatchSize()
{
    const int L = g_xOpt.m_nAppUIIconSizeListItem;
    // With a size of 16 and a zoom of 150 percent this gives 24 x 18. Sizes below 4 are not
    // reduced, which keeps the height from going negative.
    return QSize(int(L * zoom()), int((L - 4 < 0 ? L : L - 4) * zoom()));
}

QSize QComboBoxColor::menuItemSwatchSize()
{
    const int M = g_xOpt.m_nAppUIIconSizeMenuItem;
    return QSize(int(M * zoom()), int((M - 2 < 0 ? M : M - 2) * zoom()));
}

QSize QComboBoxColor::moreColorsIconSize()
{
    const int n = int(g_xOpt.m_nAppUIIconSizeMenuItem * zoom());
    return QSize(n, n);
}

QPixmap QComboBoxColor::swatchOf(const QColor& clr, const QSize& xSize)
{
    if (clr.isValid() && clr.alpha() != 0)
        return _CStandardPixmapMaker::makeColorBlock(clr, xSize, Qt::SolidPattern, false, Qt::black,
                                                     Qt::SolidLine, true, 0);
    QPixmap pm(xSize.expandedTo(QSize(1, 1)));
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black));
    p.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    // The outline covers one pixel more than the rectangle each way, so a corner at width - 2 puts
    // the border on the last column and row.
    p.drawRect(QRect(QPoint(0, 0), QPoint(pm.width() - 2, pm.height() - 2)));
    // Switched on after the border is drawn, so only the diagonal is smoothed.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.drawLine(0, 0, pm.width() - 1, pm.height() - 1);
    return pm;
}

void QComboBoxColor::addColor(int nPos, const QString& sText, const QColor& clr)
{
    const QVariant v = QVariant::fromValue(clr);
    const QIcon xIcon(swatchOf(clr, listItemSwatchSize()));
    if (nPos < 0)
        addItem(xIcon, sText, v);
    else
        insertItem(nPos, xIcon, sText, v);
}

QColor QComboBoxColor::currentColor() const
{
    const QVariant v = currentData();
    return v.isValid() ? v.value<QColor>() : QColor();
}

void QComboBoxColor::setCurrentColor(const QColor& clr)
{
    // The last entry ("More colors ...") is never a match: selecting it would open the dialog.
    const int nLast = count() - 1;
    for (int i = 0; i < nLast; ++i) {
        const QVariant v = itemData(i);
        const QColor c = v.isValid() ? v.value<QColor>() : QColor();
        // Two invalid colours match, which finds the System defaults entry. Equality includes
        // alpha, so opaque black does not match Transparent.
        if ((c.isValid() && c == clr) || (!c.isValid() && !clr.isValid())) {
            setCurrentIndex(i);
            return;
        }
    }
    const bool bPick = m_bPickEnabled;
    m_bPickEnabled = false;
    addColor(std::max(0, count() - 1), clr.name(), clr);
    // The new entry sits just before the last: with 10 entries it goes in at 9, the count becomes
    // 11 and 9 is selected.
    setCurrentIndex(count() - 2);
    m_bPickEnabled = bPick;
}

void QComboBoxColor::onCurrentIndexChanged(int nIndex)
{
    // Clearing the box signals index -1, which equals count() - 1 and would pass for the last
    // entry below.
    if (count() == 0 || !isEnabled())
        return;
    const int nLast = count() - 1;
    if (nIndex != nLast)
        m_nLastIndex = nIndex;
    if (nIndex != nLast || !m_bPickEnabled)
        return;
    QWidget* pParent = qobject_cast<QDialog*>(parentWidget()) ? parentWidget() : QMainWndBase::s_pMainWnd;
    bool bAccepted = false;
    const QColor clr = _CComDlg::getColor(
        bAccepted, pParent,
        g_xOpt.msgOf(QStringLiteral("Dlg.MoreColor.Caption"), QStringLiteral("Pick a color")),
        QColor(Qt::black));
    if (bAccepted && clr.isValid()) {
        // The last entry is current here, so inserting before it moves the current index and
        // signals again; with picking still on, the dialog would reopen.
        m_bPickEnabled = false;
        addColor(nLast, clr.name(), clr);
        setCurrentIndex(count() - 2);
        m_bPickEnabled = true;
    } else {
        // Runs this slot again with an index other than the last, so it returns without a dialog.
        setCurrentIndex(m_nLastIndex);
    }
}
