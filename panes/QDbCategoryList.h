// The labels applied to a set of info items: one row per label path with the number of
// items carrying it, sortable by either column, several rows selectable.
#pragma once

#include "widgets/QTreeWidgetEx.h"

#include <QString>
#include <QStringList>

class _CDbItem;

class QDbCategoryList : public QTreeWidgetEx
{
    Q_OBJECT

public:
    // A row: column 0 the label path, column 1 the count (its int under Qt::UserRole).
    class _CTreeWidgetItem : public QTreeWidgetEx::_CTreeWidgetItemBase
    {
    public:
        using _CTreeWidgetItemBase::_CTreeWidgetItemBase;
        // Column 1 by number; any other column by the bytes of the local 8-bit (UTF-8)
        // text, so upper case comes before lower case.
        bool operator<(const QTreeWidgetItem& xOther) const override;
    };

    // pDb must outlive the list (not owned).
    QDbCategoryList(QWidget* pParent, _CDbItem* pDb);

    void refreshInterface() {}
    // Replaces the rows by the labels any of the items carries.
    void loadCategories(const QStringList& vInfoItems);
    void updateRow(QTreeWidgetItem* pItem);
    QString labelOf(QTreeWidgetItem* pItem) const;
    QTreeWidgetItem* itemOf(const QString& sLabelPath) const;
    // Appends the label paths of the selected rows; the number appended.
    int getSelectedItems(QStringList& vOut) const;
    void updateStatusMsg();

signals:
    void statusMsgChanged(const QString& sMsg);
    void itemDoubleClicked(const QString& sLabelPath);

protected slots:
    void onItemSelectionChanged();
    void onItemDoubleClicked(QTreeWidgetItem* pItem, int nCol);
    void onHeaderSectionClicked(int iLogicalIndex);
    void onHeaderSectionDoubleClicked(int iLogicalIndex);

protected:
    void focusInEvent(QFocusEvent* pEvent) override;

private:
    _CDbItem* m_pDb; // not owned
    QStringList m_vInfoItems;
};
