// A tool bar whose actions sit on transparent tool buttons.
#pragma once

#include <QToolBar>

class QToolButton;

class QToolBarEx : public QToolBar
{
    Q_OBJECT

public:
    explicit QToolBarEx(const QString& sTitle, QWidget* pParent = nullptr);

    // Wraps the action in a QToolButtonTransparent owned by the tool bar; returns the
    // widget action of that button.
    QAction* addAction(QAction* pAction);
    using QToolBar::addAction;

    // The overflow button shows the theme's chevron ("Toolbar.Extension") in the present icon
    // colour; the style's own is drawn in one fixed dark colour that vanishes on dark bars.
    // Run again after the icon colour changes (a theme switch).
    void refreshExtensionIcon();

protected:
    // The buttons the tool bar makes itself for actions added the plain way show their
    // command's text where its icon draws nothing, as the transparent buttons do.
    void actionEvent(QActionEvent* pEvent) override;
    bool eventFilter(QObject* pObj, QEvent* pEvent) override;

private:
    QToolButton* m_pExtension = nullptr;
};
