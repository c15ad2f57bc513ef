// Commands the main window hands to the view. Until the view's command dispatcher is
// built they are logged and report that nothing ran, except that a search hit selects
// its item.
#include "dbview/QDbView.h"

#include <QDebug>

bool QDbView::execCommand(uint nCmdID)
{
    qDebug().noquote() << "DbView/execCommand:" << nCmdID << "(not available)";
    return false;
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
