// Tool bars whose actions sit on transparent tool buttons.
#include "widgets/QToolBarEx.h"

#include "widgets/QToolButtonTransparent.h"

#include <QActionEvent>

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
