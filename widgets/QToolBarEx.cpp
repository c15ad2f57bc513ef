// Tool bars whose actions sit on transparent tool buttons.
#include "widgets/QToolBarEx.h"

#include "settings/AppSettings.h"
#include "widgets/QToolButtonTransparent.h"

#include <QActionEvent>
#include <QLayout>
#include <QToolButton>

QToolBarEx::QToolBarEx(const QString& sTitle, QWidget* pParent) : QToolBar(sTitle, pParent)
{
    m_pExtension = findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    if (m_pExtension)
        m_pExtension->installEventFilter(this);
    refreshExtensionIcon();
}

bool QToolBarEx::eventFilter(QObject* pObj, QEvent* pEvent)
{
    // A layout pass that runs out of room shows the overflow button, and showing it lays
    // out the window around the bar first. When the window gives the bar more room there
    // (its buttons grew with a style or theme change), the bar is laid out again inside
    // that: all fits and the button is hidden; then the outer show goes on, and the button
    // stands visible at its old place over the last button while marked hidden, so no
    // later pass hides it. Such a button is hidden for good once the events in hand are
    // done; hiding it lays the bar out again, which shows it where the room is short.
    if (pObj == m_pExtension && pEvent->type() == QEvent::Show && m_pExtension->isHidden()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_pExtension->isVisible() || !m_pExtension->isHidden())
                    return;
                m_pExtension->setAttribute(Qt::WA_WState_Hidden, false);
                m_pExtension->hide();
            },
            Qt::QueuedConnection);
    }
    return QToolBar::eventFilter(pObj, pEvent);
}

void QToolBarEx::refreshExtensionIcon()
{
    const int n = g_xOpt.m_nAppUIIconSizeCommon;
    const QIcon xIcon = g_xOpt.iconByKey(QStringLiteral("Toolbar.Extension"), QSize(n, n));
    if (!xIcon.isNull() && m_pExtension)
        m_pExtension->setIcon(xIcon);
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
