// Commands the main window hands to the view. Until the view's command dispatcher is
// built they are logged and report that nothing ran, except that a search hit selects
// its item.
#include "dbview/QDbView.h"
#include "panes/QDbLabelView.h"
#include "panes/QDbOutlineView.h"
#include "widgets/QMainWndBase.h"

#include <QDebug>

bool QDbView::execCommand(uint nCmdID)
{
    qDebug().noquote() << "DbView/execCommand:" << nCmdID << "(not available)";
    return false;
}

bool QDbView::queryCommandState(uint nCmdID, bool& bChecked, bool& bVisible, QString* pCaption) const
{
    // Until the dispatcher exists every command is offered while the window is idle;
    // execCommand then logs it as not available.
    Q_UNUSED(nCmdID)
    Q_UNUSED(pCaption)
    bChecked = false;
    bVisible = true;
    return !(QMainWndBase::s_pMainWnd && QMainWndBase::s_pMainWnd->isBusy());
}

void QDbView::expandToLevel(int nLevel)
{
    if (isOutlinePaneVisible() && m_pOutlineView)
        m_pOutlineView->expandToLevel(nLevel);
    else if (isLabelPaneVisible() && m_pLabelView)
        m_pLabelView->expandToLevel(nLevel);
}

bool QDbView::openHyperlink(const QString& sLink)
{
    qDebug().noquote() << "DbView/openHyperlink:" << sLink << "(not available)";
    return false;
}

bool QDbView::openSearchResultEntry(const QString& sQsfPath, const QString& sTxtToHilite)
{
    Q_UNUSED(sTxtToHilite)
    // A title hit names the item folder alone (ending in "/"); else the entry follows it.
    const int n = sQsfPath.lastIndexOf(QLatin1Char('/'));
    if (n <= 0)
        return false;
    return setCurInfoItem(sQsfPath.left(n), sQsfPath.mid(n + 1), true);
}
