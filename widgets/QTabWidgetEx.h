// The tab widget of the database tabs, a view's navigation tabs and the options pages:
// per-tab colours, double-click, drop and context-menu signals, switching while dragging.
#pragma once

#include <QColor>
#include <QTabWidget>

class QMimeData;
class QToolButtonTransparent;

class QTabWidgetEx : public QTabWidget
{
    Q_OBJECT

public:
    explicit QTabWidgetEx(QWidget* pParent = nullptr, bool bCloseBtn = false,
                          const QString& sName = QString());

    void _init(bool bCloseBtn, const QString& sName);
    void showCloseBtn(bool bShow);
    bool isCloseBtnVisible() const;
    bool switchableWhileDragging() const { return m_bSwitchableWhileDragging; }
    void setSwitchableWhileDragging(bool b) { m_bSwitchableWhileDragging = b; }
    // Invalid outside 0..count-1 or for a tab without a colour.
    QColor tabBackgroundColor(int nIndex) const;
    void setTabBackgroundColor(int nIndex, const QColor& clr);
    QToolButtonTransparent* closeBtn() const { return m_pBtnClose; }
    // The widget that holds the pages. A page made as its child is added without moving
    // between parents, so its widgets are not styled a second time under a style sheet.
    QWidget* pageHolder() const;

    bool eventFilter(QObject* pObj, QEvent* pEvent) override;

signals:
    void tabDoubleClicked(int nIndex);
    void droppingOnTab(int nIndex, const QMimeData* pData);
    void tabContextMenu(int nIndex);

public slots:
    void onBtnClose();

private:
    QToolButtonTransparent* m_pBtnClose = nullptr; // child; null until asked for
    bool m_bSwitchableWhileDragging = false;
};
