// Custom icons of info items, labels and saved searches, the quick-icon menu, and the text
// styles of info items.
#include "dbview/QDbView.h"

#include "dialogs/QDlgCustomIcon.h"
#include "editors/QDlgTextCharFormat.h"
#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "panes/QDbLabelView.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbTagResList.h"
#include "panes/QMenuCustomIcons.h"
#include "search/QDbSavedSearchesList.h"
#include "settings/AppSettings.h"
#include "settings/TextStyle.h"
#include "widgets/QMainWndBase.h"

// Lets the user change the icons and text styles shown in the panes, and refreshes those panes
// afterwards. customizeItemIcon() takes an icon ID from a modal dialog and hands it to
// applyCustomIcon(), which picks the receiving pane from the current tab and the input focus.
// Images deleted or replaced inside that dialog come back through its signals and end in a refresh
// of the panes. Styles take another path: customItemStyle() edits one style and
// applyStyleToInfoItems() writes it to each path. Pane pointers may be null, so they are tested
// before use.
void QDbView::applyCustomIcon(_TIconID nID)
{
    if (refuseChange())
        return;
    if (curNavTab() == 0) {
        if (m_pOutlineView)
            m_pOutlineView->applyCustomIcon(nID);
    } else if (curNavTab() == 1 && labelPaneHasFocus()) {
        if (m_pLabelView)
            m_pLabelView->applyCustomIcon(nID);
        if (m_pTagResList)
            m_pTagResList->refreshItems();
        if (m_pSavedSearchesList)
            m_pSavedSearchesList->refreshItems();
    } else if (isTagResListVisible() && tagResListHasFocus()) {
        // Also reached on tab 1 when the label pane lacks the focus. The list only supplies the
        // selected paths; the outline sets their icons.
        QStringList v;
        if (m_pTagResList)
            (void)m_pTagResList->getSelectedInfoItems(v);
        if (m_pOutlineView)
            m_pOutlineView->setItemsIcon(v, nID);
    } else if (curNavTab() == 4) {
        if (m_pSavedSearchesList)
            (void)m_pSavedSearchesList->applyCustomIcon(nID);
    }
}

void QDbView::customizeItemIcon()
{
    if (refuseChange())
        return;
    QDlgCustomIcon xDlg(QMainWndBase::s_pMainWnd, m_pDb);
    // Connected before exec(), because the signals can arrive while the dialog is still open.
    // Being a local object, the dialog drops both connections when it goes out of scope.
    connect(&xDlg, &QDlgCustomIcon::customIconDeleted, this, &QDbView::onCustomIconDeleted);
    connect(&xDlg, &QDlgCustomIcon::customIconReplaced, this, &QDbView::onCustomIconReplaced);
    if (xDlg.exec() == QDialog::Accepted)
        applyCustomIcon(xDlg.selectedIconID());
}

// The IDs are tested only for emptiness: one deleted icon refreshes as much as ten would.
void QDbView::onCustomIconDeleted(const std::vector<_TIconID>& vIds)
{
    if (vIds.empty())
        return;
    if (m_pOutlineView)
        m_pOutlineView->refreshChildItems(nullptr, true, false);
    if (m_pLabelView)
        m_pLabelView->refreshChildItems(nullptr, true);
    if (m_pSavedSearchesList)
        m_pSavedSearchesList->refreshItems();
}

void QDbView::onCustomIconReplaced(_TIconID nID, const QString& sImageFile)
{
    Q_UNUSED(sImageFile)
    if (nID == -1)
        return;
    // A replaced image needs the same repaint as a deleted one, so ID 7 is passed on as the list
    // {7}.
    onCustomIconDeleted({nID});
}

void QDbView::onPrepareMenuQuickIcon()
{
    // sender() is set only during a signal's delivery; called directly, this slot finds no menu
    // and does nothing.
    if (auto* pMenu = qobject_cast<QMenuCustomIcons*>(sender()))
        pMenu->prepareMenuItems();
}

void QDbView::customItemStyle()
{
    if (refuseChange())
        return;
    const QStringList vItems = selectedOutlineItems();
    if (vItems.isEmpty())
        return;
    // The dialog starts from the first selected item's style, or a default one if it has none, yet
    // the accepted result goes to the whole selection.
    _CTextStyle xStyle;
    if (!_CDbTableOps::styleOfInfoItem(*m_pDb, vItems.first(), xStyle))
        xStyle = _CTextStyle();
    QDlgTextCharFormat xDlg(QMainWndBase::s_pMainWnd, QDlgTextCharFormat::CustomItemStyles, false,
                            g_xOpt.msgOf(QStringLiteral("Dlg.CustomItemStyles.Caption"),
                                         QStringLiteral("Custom styles for info items")));
    xDlg.initWith(QString(), xStyle);
    if (xDlg.exec() != QDialog::Accepted)
        return;
    (void)applyStyleToInfoItems(xDlg.m_xStyle, vItems);
}

// An empty path list stands for the outline's current selection. Returns how many items took the
// style, 0 if there is no database, no item or no write access.
int QDbView::applyStyleToInfoItems(const _CTextStyle& xStyle, const QStringList& vQsfPaths)
{
    QStringList vPaths = vQsfPaths;
    if (vPaths.isEmpty())
        vPaths = selectedOutlineItems();
    if (!m_pDb || vPaths.isEmpty() || isReadonly())
        return 0;
    int n = 0;
    for (const QString& s : vPaths)
        if (_CDbTableOps::setInfoItemStyle(*m_pDb, s, xStyle))
            ++n;
    // With three paths and one failure, n is 2, but all three are refreshed.
    if (n > 0 && m_pOutlineView)
        m_pOutlineView->refreshInfoItems(vPaths);
    return n;
}
