// Tool bars whose actions sit on transparent tool buttons.
#include "widgets/QToolBarEx.h"

#include "settings/AppSettings.h"
#include "widgets/QToolButtonTransparent.h"

#include <QActionEvent>

QToolBarEx::QToolBarEx(const QString& sTitle, QWidget* pParent) : QToolBar(sTitle, pParent)
{
    refreshExtensionIcon();
}

void QToolBarEx::refreshExtensionIcon()
{
    const int n = g_xOpt.m_nAppUIIconSizeCommon;
    const QIcon xIcon = g_xOpt.iconByKey(QStringLiteral("Toolbar.Extension"), QSize(n, n));
    if (xIcon.isNull())
        return;
    for (QToolButton* p : findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        p->setIcon(xIcon);
}

QAction* QToolBarEx::addAction(QAction* pAction)
{
    auto* pBtn = new QToolButtonTransparent(this);
    pBtn->setDefaultAction(pAction);
    return addWidget(pBtn);
}

void QToolBarEx::actionEvent(QActionEvent* pEvent)
{
    QToolBar::actionEvent(pEvent);
    if (pEvent->type() != QEvent::ActionAdded)
        return;
    auto* pButton = qobject_cast<QToolButton*>(widgetForAction(pEvent->action()));
    if (pButton && !qobject_cast<QToolButtonTransparent*>(pButton))
        QToolButtonTransparent::showTextForBlankIcon(pButton);
}
