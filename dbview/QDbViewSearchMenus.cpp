// The saved searches at the end of the Search menu, saving the advanced search form's
// query under a name, and running a saved search chosen from the menu.
#include "dbview/QDbView.h"

#include "dialogs/QDlgSaveSearch.h"
#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "model/QueryItems.h"
#include "search/QDbSavedSearchesList.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"

#include <QAction>
#include <QMenu>

// A search to be stored goes from onSaveSearch, by way of askSaveSearchName when it has no name
// yet, to _CDbTableOps, and the saved searches list is then reloaded. In the other direction
// prepareMenuSearch turns the stored queries into menu actions that carry nothing but an ID, and
// onTriggerQueryItem looks that ID up again and emits advancedSearch with a copy of the query. An
// ID of -1 stands for a query without a stored record in all of these steps.
bool QDbView::askSaveSearchName(const _CQueryItem& xQI, QString& sName)
{
    QDlgSaveSearch xDlg(this, m_pDb, xQI);
    if (xDlg.exec() != QDialog::Accepted)
        return false;
    const QString sNew = xDlg.name();
    bool bTaken = false;
    // Entries with ID -1 don't make a name taken, and neither does a null query list.
    if (const _CQueryItems* p = _CDbTableOps::queries(*m_pDb)) {
        for (const _CQueryItem& x : p->m_vItems)
            bTaken = bTaken || (x.m_sName == sNew && x.m_nID != -1);
    }
    if (bTaken) {
        QMsgBox xBox(
            g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.OverwriteSearchItem"),
                         QStringLiteral("There is an item with the same name in the saved searches list; "
                                        "Overwrite it?")),
            QString(), false, 0, QMainWndBase::s_pMainWnd);
        xBox.m_vMsgLines << sNew;
        // A refusal leaves sName as it was passed in, yet the method still returns true.
        // onSaveSearch passes an empty name, so its second isEmpty check ends the save.
        if (QMsgBox::isYes(xBox.confirm()))
            sName = sNew;
    } else {
        sName = sNew;
    }
    return true;
}

void QDbView::onSaveSearch(const _CQueryItem& xQI)
{
    if (!m_pDb || m_pDb->reportsReadonly())
        return;
    QString sName = xQI.m_sName;
    if (sName.isEmpty()) {
        if (!askSaveSearchName(xQI, sName))
            return;
    }
    if (sName.isEmpty())
        return;
    // The argument is const, so the chosen name goes into a copy.
    _CQueryItem xCopy(xQI);
    xCopy.m_sName = sName;
    const _CQueryItem xStored = _CDbTableOps::addQuery(*m_pDb, xCopy, true);
    if (xStored.m_nID != -1 && m_pSavedSearchesList)
        m_pSavedSearchesList->loadSavedSearches();
}

int QDbView::prepareMenuSearch(QMenu* pMenu)
{
    if (!pMenu)
        return 0;
    // The entries of the previous fill go, so that refilled menus keep nothing old.
    for (const QPointer<QAction>& p : m_vSearchActions)
        delete p.data();
    m_vSearchActions.clear();
    QList<_CQueryItem> vQueries;
    if (m_pDb) {
        if (const _CQueryItems* p = _CDbTableOps::queries(*m_pDb))
            vQueries = p->m_vItems;
    }
    if (!vQueries.isEmpty())
        pMenu->addSeparator();
    const int nMax = g_xOpt.m_nQueryMenuMaxSavedSearches;
    const QString sHint =
        g_xOpt.msgOf(QStringLiteral("Info.Hint.SavedSearch"), QStringLiteral("Saved search"));
    int nAdded = 0;
    for (const _CQueryItem& x : vQueries) {
        if (nAdded >= nMax)
            break;
        const QString sName = x.m_sName.isEmpty() ? g_xOpt.msgOf(QStringLiteral("Info.Misc.Untitled"),
                                                                 QStringLiteral("Untitled"))
                                                  : x.m_sName;
        // The replacement works on a copy because a single ampersand marks a shortcut key in menu
        // text: "R&D" becomes "R&&D" and is drawn as "R&D", while the status tip keeps the plain
        // sName.
        QString sText = sName;
        auto* pAct = new QAction(sText.replace(QLatin1Char('&'), QStringLiteral("&&")), this);
        if (g_xOpt.m_bAppUIShowMenuIcons) {
            const QIcon xIcon = m_pDb->loadCustomIcon(x.m_nIcon, commonIcons().m_icoListQuery);
            if (!xIcon.isNull())
                pAct->setIcon(xIcon);
        }
        pAct->setStatusTip(sName + QStringLiteral(" (") + sHint + QLatin1Char(')'));
        pAct->setData(int(x.m_nID));
        connect(pAct, &QAction::triggered, this, &QDbView::onTriggerQueryItem);
        pMenu->addAction(pAct);
        m_vSearchActions << pAct;
        ++nAdded;
    }
    return nAdded;
}

void QDbView::onTriggerQueryItem()
{
    auto* pAct = qobject_cast<QAction*>(sender());
    if (!pAct || !m_pDb)
        return;
    const int nID = pAct->data().toInt();
    if (nID == -1)
        return;
    // The ID is resolved at click time, so a query removed since the menu was filled is simply not
    // run.
    const _CQueryItems* p = _CDbTableOps::queries(*m_pDb);
    if (!p)
        return;
    const int i = p->indexOf(nID);
    if (i < 0)
        return;
    _CQueryItem xQI(p->m_vItems.at(i));
    emit advancedSearch(xQI);
}
