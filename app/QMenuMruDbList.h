// The recent-database drop-down of the open-database tool button: a panel with the list of
// recent databases (file, time, size, status, folder), Delist and Open. Rows refer to their
// records by position; the panel keeps no copy of them.
#pragma once

#include <QMenu>
#include <QStringList>

class QLabel;
class QToolButtonTransparent;
class QTreeWidgetEx;
class QTreeWidgetItem;

class QMenuMruDbList : public QMenu
{
    Q_OBJECT

public:
    explicit QMenuMruDbList(QWidget* pParent);

    // Refills the list from the recent list; the number of rows.
    int prepareMenuItems();
    void refreshItem(QTreeWidgetItem* pItem);
    void refreshItems();
    void selectedItems(QStringList& vPaths) const;
    void closeSafely();

    QTreeWidgetEx* list() const { return m_pList; }
    QToolButtonTransparent* delistButton() const { return m_pBtnDelist; }
    QToolButtonTransparent* openButton() const { return m_pBtnOpen; }

signals:
    void openMruItems(const QStringList& vPaths);

protected:
    bool eventFilter(QObject* pObj, QEvent* pEvent) override;

private:
    void onOpen();
    void onDelist();
    void onDoubleClick();
    void onSelectionChanged();

    QLabel* m_pCaption = nullptr;
    QTreeWidgetEx* m_pList = nullptr;
    QToolButtonTransparent* m_pBtnDelist = nullptr;
    QToolButtonTransparent* m_pBtnOpen = nullptr;
};
