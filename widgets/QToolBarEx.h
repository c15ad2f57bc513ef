// A tool bar whose actions sit on transparent tool buttons.
#pragma once

#include <QToolBar>

class QToolBarEx : public QToolBar
{
    Q_OBJECT

public:
    explicit QToolBarEx(const QString& sTitle, QWidget* pParent = nullptr) : QToolBar(sTitle, pParent) {}

    // Wraps the action in a QToolButtonTransparent owned by the tool bar; returns the
    // widget action of that button.
    QAction* addAction(QAction* pAction);
    using QToolBar::addAction;

protected:
    // The buttons the tool bar makes itself for actions added the plain way show their
    // command's text where its icon draws nothing, as the transparent buttons do.
    void actionEvent(QActionEvent* pEvent) override;
};
