// What the content editors report to the view: Shift+Tab out of an editor, the editor
// shortcuts that are view commands, the thread menu over a thread mark, and the choice of
// the thread name an editor is about to insert.
#include "dbview/DbViewEvents_p.h"

#include "dbview/QDbView.h"

#include "core/LocalFile.h"
#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbOverviewList.h"
#include "panes/QDbTagResList.h"
#include "search/QDbSavedSearchesList.h"
#include "settings/AppSettings.h"
#include "widgets/UiChoices.h"

#include <QAction>
#include <QCursor>
#include <QDebug>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>

#include <memory>

void _CDbViewEvents::onEditorSetFocusBackTab()
{
    QWidget* pTarget = nullptr;
    switch (m_pView->curNavTab()) {
    case 0:
        pTarget = m_pView->m_pOutlineView;
        break;
    case 1:
    case 2:
    case 3:
        if (m_pView->m_pTagResArea->isVisible())
            pTarget = m_pView->m_pTagResList;
        break;
    case 4:
        pTarget = m_pView->m_pSavedSearchesList;
        break;
    case 5:
        pTarget = m_pView->m_pOverviewList;
        break;
    default:
        break;
    }
    if (pTarget)
        pTarget->setFocus(Qt::OtherFocusReason);
}

void _CDbViewEvents::onEditorHotkeyPressed(int nKey, const Qt::KeyboardModifiers& nModifiers)
{
    const Qt::KeyboardModifiers nCtrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers nCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    int nCmd = -1;
    if (nModifiers == nCtrl) {
        switch (nKey) {
        case Qt::Key_C:
            nCmd = 14;
            break;
        case Qt::Key_V:
            nCmd = 15;
            break;
        case Qt::Key_X:
            nCmd = 13;
            break;
        case Qt::Key_Z:
            nCmd = 11;
            break;
        default:
            break;
        }
    } else if (nModifiers == nCtrlShift && nKey == Qt::Key_Z) {
        nCmd = 12;
    }
    if (nCmd >= 0)
        m_pView->execCommand(uint(nCmd));
}

void _CDbViewEvents::onEditorContextMenuRequest(const QPoint& pt, const _CContextMenuData& xData)
{
    const QString sThread = xData.sThreadInContext.trimmed();
    if (sThread.isEmpty()) {
        emit m_pView->editContextMenu(pt, xData);
        return;
    }
    static const QRegularExpression s_reComma(QStringLiteral("\\s*,\\s*"));
    QString sAliases = sThread;
    sAliases.replace(s_reComma, QStringLiteral(" | "));
    QMenu xMenu;
    QString sCaption = g_xOpt.msgOf(QStringLiteral("Info.Editor.SearchForThread"),
                                    QStringLiteral("Search for [[ %sThread% ]]"));
    QString sShown = sAliases.trimmed();
    sShown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    sCaption.replace(QStringLiteral("%sThread%"), sShown, Qt::CaseInsensitive);
    QAction* pSearch = xMenu.addAction(sCaption);
    pSearch->setData(sAliases);
    connect(pSearch, &QAction::triggered, this, [this, sAliases]() { onSearchForThreadAlias(sAliases); });
    if (m_pView->m_pDb) {
        const QStringList vPaths = _CDbTableOps::listInfoItemsByThread(*m_pView->m_pDb, sThread);
        const QString sCur = m_pView->m_pOutlineView ? m_pView->m_pOutlineView->curPath() : QString();
        if (!vPaths.isEmpty())
            xMenu.addSeparator();
        for (const QString& sPath : vPaths) {
            if (sPath.isEmpty() || (!sCur.isEmpty() && _CLocalFile::isEquivalent(sPath, sCur)))
                continue;
            QAction* p = xMenu.addAction(_CDbTableOps::getDisplayTitle(
                *m_pView->m_pDb, sPath, int(g_xOpt.m_uNavOutlineCalDatePosition)));
            p->setData(sPath);
            connect(p, &QAction::triggered, this,
                    [this, sPath]() { m_pView->setCurInfoItem(sPath, QString(), false); });
        }
    }
    xMenu.setFocusPolicy(Qt::NoFocus);
    _CUiChoices::execMenu(&xMenu, QCursor::pos());
}

QString _CDbViewEvents::askNewThreadName()
{
    bool bOk = false;
    const QString s = _CUiChoices::getText(
        m_pView, g_xOpt.msgOf(QStringLiteral("Dlg.NewThread.Caption"), QStringLiteral("New thread")),
        g_xOpt.msgOf(QStringLiteral("Dlg.NewThread.Descr"),
                     QStringLiteral("Enter a thread name for current info item to join:")),
        QLineEdit::Normal, QString(), &bOk);
    return bOk ? s.trimmed() : QString();
}

QString _CDbViewEvents::normalizeThreadName(const QString& sThread)
{
    static const QRegularExpression s_reBlanks(QStringLiteral("\\s+"));
    static const QRegularExpression s_reWide(QStringLiteral("[\\x{FF0C}\\x{3001}\\x{FF1B}]+"));
    QString s = sThread.trimmed();
    s.replace(s_reBlanks, QStringLiteral(" "));
    s.replace(s_reWide, QStringLiteral(","));
    QStringList vParts;
    for (const QString& sPart : s.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = sPart.trimmed();
        if (!t.isEmpty())
            vParts << t;
    }
    return vParts.join(QStringLiteral(", "));
}

void _CDbViewEvents::onAboutToThread(QString& sThread, const QPoint& pt)
{
    const QStringList vThreads =
        m_pView->m_pDb ? _CDbTableOps::listThreads(*m_pView->m_pDb, true) : QStringList();
    if (vThreads.isEmpty()) {
        sThread = askNewThreadName();
    } else {
        QMenu xMenu;
        QAction* pNew = xMenu.addAction(
            g_xOpt.msgOf(QStringLiteral("Menu.Thread.NewName"), QStringLiteral("New thread name ...")));
        xMenu.addSeparator();
        for (const QString& sEntry : vThreads) {
            const QString t = sEntry.trimmed();
            if (t.isEmpty())
                continue;
            QString sText = t;
            sText.replace(QLatin1Char('&'), QStringLiteral("&&"));
            xMenu.addAction(QStringLiteral("[[ %1 ]]").arg(sText))->setData(t);
        }
        QAction* pChosen = _CUiChoices::execMenu(&xMenu, pt);
        if (pChosen == pNew)
            sThread = askNewThreadName();
        else if (pChosen)
            sThread = pChosen->data().toString();
    }
    sThread = normalizeThreadName(sThread);
}
