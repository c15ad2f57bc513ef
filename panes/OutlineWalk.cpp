// A walk of the outline over its rows: its wait cursor, its log line and its status text.
#include "panes/OutlineWalk.h"

#include "panes/QDbOutlineView.h"
#include "widgets/WaitCursor.h"

#include <QDebug>
#include <QTreeWidgetItem>

_COutlineWalk::_COutlineWalk(QDbOutlineView* pView, _CProgressIndicator* pProgress)
    : m_pView(pView), m_pOuter(pView->m_pWalk), m_pProgress(pProgress)
{
    pView->m_pWalk = this;
    if (m_pProgress)
        m_pProgress->setBeforeEvents([this] { beforeEvents(); });
}

_COutlineWalk::~_COutlineWalk()
{
    if (m_pProgress) {
        m_pProgress->setBeforeEvents(nullptr);
        // One line for the walk's loads, however many branches they were.
        if (m_nLoads > 0)
            qDebug().noquote() << "Load child info items:" << m_sFirst
                               << QStringLiteral("nBranches=%1").arg(m_nLoads);
    }
    m_pWait.reset();
    if (!m_pView)
        return;
    m_pView->m_pWalk = m_pOuter;
    flushStatus();
}

void _COutlineWalk::loadStarting(const QTreeWidgetItem* pBranch)
{
    if (!m_pWait)
        m_pWait = std::make_unique<_CWaitCursor>();
    if (m_nLoads++ > 0)
        return;
    m_sFirst = pBranch ? QStringLiteral("<%1>").arg(pBranch->text(0)) : QStringLiteral("[Root]");
    if (!m_pProgress)
        qDebug().noquote() << "Load child info items:" << m_sFirst;
}

void _COutlineWalk::beforeEvents()
{
    m_pWait.reset();
    flushStatus();
}

void _COutlineWalk::flushStatus()
{
    if (m_pView && m_bStatusDue)
        m_pView->updateStatusMsg();
}
