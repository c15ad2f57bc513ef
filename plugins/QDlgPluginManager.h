// The plug-in manager: one row per catalogued plug-in that has a menu action, with the
// fields of its file header, sortable by any column, a short or a detailed column set, and
// a read-only view of the selected plug-in's source. It changes nothing but the remembered
// detailed-view choice.
#pragma once

#include "widgets/QDialogEx.h"

#include <QTreeWidgetItem>
#include <QVector>

class QCheckBox;
class QLabel;
class QPushButtonEx;
class QTreeWidgetEx;

class QDlgPluginsManage : public QDialogEx
{
    Q_OBJECT

public:
    explicit QDlgPluginsManage(QWidget* pParent);
    ~QDlgPluginsManage() override;

    // The row item: sorted by the row number in column 0, else by the column's text as
    // local 8-bit bytes.
    class _CTreeWidgetItem : public QTreeWidgetItem
    {
    public:
        using QTreeWidgetItem::QTreeWidgetItem;
        bool operator<(const QTreeWidgetItem& xOther) const override;
    };

    QTreeWidgetEx* pluginList() const { return m_pList; }
    QCheckBox* detailsCheckBox() const { return m_pChkDetails; }
    QPushButtonEx* viewSourceButton() const { return m_pBtnViewSource; }
    QPushButtonEx* morePluginsButton() const { return m_pBtnMorePlugins; }
    QPushButtonEx* pluginApisButton() const { return m_pBtnPluginAPIs; }

signals:
    void findMorePlugins();
    void findPluginAPIs();

public slots:
    void reject() override;
    void onViewSourceCode();
    void onFindMorePlugins();
    void onFindPluginAPIs();
    void onToggleDetailedView();
    void onUpdateButtons();
    void loadPluginsItems();

private:
    QLabel* m_pDescr = nullptr;
    QTreeWidgetEx* m_pList = nullptr;
    QPushButtonEx* m_pBtnViewSource = nullptr;
    QPushButtonEx* m_pBtnMorePlugins = nullptr;
    QPushButtonEx* m_pBtnPluginAPIs = nullptr;
    const QVector<int> m_vDetailColumns{5, 8, 9, 10, 11, 12};
    const QVector<int> m_vFittedColumns{0, 2, 5, 6, 10, 12};
    QCheckBox* m_pChkDetails = nullptr;
};
