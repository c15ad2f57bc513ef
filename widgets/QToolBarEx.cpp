// Tool bars whose actions sit on transparent tool buttons.
#include "widgets/QToolBarEx.h"

#include "widgets/QToolButtonTransparent.h"

QAction* QToolBarEx::addAction(QAction* pAction)
{
    auto* pBtn = new QToolButtonTransparent(this);
    pBtn->setDefaultAction(pAction);
    return addWidget(pBtn);
}
