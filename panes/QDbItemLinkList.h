// A flat list of the info items linked with a given set of items of one database, with
// their titles, modification dates and locations; the dialog that removes item links
// takes the selected rows from it.
#pragma once

#include "widgets/QTreeWidgetEx.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

class _CDbItem;

// Keeps no settings: widths are fixed, order and visibility are never stored.
class QDbItemLinkList : public QTreeWidgetEx
{
    Q_OBJECT

public:
    // Payload of column 0 under Qt::UserRole.
    struct _CItemData
    {
        QString sQsfPath;
    };

    class _CTreeWidgetItem : public QTreeWidgetEx::_CTreeWidgetItemBase
    {
    public:
        using _CTreeWidgetItemBase::_CTreeWidgetItemBase;
        bool operator<(const QTreeWidgetItem& xOther) const override;
    };

    // pDb must outlive the list (not owned).
    QDbItemLinkList(QWidget* pParent, _CDbItem* pDb);

    // Replaces the rows by the items linked with the given ones (bIndirect: transitively),
    // each once, in ascending order of their paths.
    void loadItemLinks(const QStringList& vQsfPaths, bool bIndirect);
    void updateRow(QTreeWidgetItem* pItem);
    // Appends the paths of the selected rows; the number appended.
    int getSelectedItems(QStringList& vPaths) const;
    QString pathOf(QTreeWidgetItem* pItem) const;
    QTreeWidgetItem* itemOf(const QString& sQsfPath) const;
    void updateStatusMsg();
    void refreshInterface() {}

signals:
    void statusMsgChanged(const QString& sMsg);
    void itemDoubleClicked(const QString& sQsfFn);

public slots:
    void onItemSelectionChanged();
    void onItemDoubleClicked(QTreeWidgetItem* pItem, int nCol);
    void onHeaderSectionClicked(int iLogicalIndex);
    void onHeaderSectionDoubleClicked(int iLogicalIndex);

protected:
    void focusInEvent(QFocusEvent* pEvent) override;

private:
    _CDbItem* m_pDb; // not owned
};

Q_DECLARE_METATYPE(QDbItemLinkList::_CItemData)
