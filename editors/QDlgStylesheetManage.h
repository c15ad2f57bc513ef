// The dialog in which the user looks after the application's named text styles: one row
// per style of the settings object's list (icon, name, shortcut, format), a sample, and
// commands to delete, move, rename, edit, bind a shortcut and reload the predefined
// styles. Every change goes straight into the list; there is no Cancel.
#pragma once

#include "settings/NamedTextStyle.h"
#include "widgets/QDialogEx.h"

class QTreeWidgetItem;
class QTreeWidgetEx;
class QPushButtonEx;
class QTextSampleWidget;

class QDlgStylesheetManage : public QDialogEx
{
    Q_OBJECT

public:
    explicit QDlgStylesheetManage(QWidget* pParent);
    ~QDlgStylesheetManage() override;

    // Rebuilds every row from the list.
    void reloadStylesheet();
    void appendStyle(const _CNamedTextStyle& xStyle);
    // The list entry of the row's id; an empty style with id -1 for a null row or a gone id.
    _CNamedTextStyle sytleOfItem(QTreeWidgetItem* pItem) const;
    _CNamedTextStyle curSytleItem() const;
    QTreeWidgetEx* list() const { return m_pList; }

signals:
    // After an edit, a rename, a move or a deletion that changed the list.
    void stylesheetChanged();

public slots:
    void onUpdateButtons();
    void onCurStylesheetItemChanged(QTreeWidgetItem* pItem);
    void onStylesheetItemClicked(QTreeWidgetItem* pItem, int nColumn);
    void onStylesheetsSelectionChanged();
    void onEditStylesheet();
    void onRename();
    void onCompleteRename();
    void onMoveUp();
    void onMoveDown();
    void onDelete();
    void onCustomShortcut();
    void onRestoreDefTextStyles();

private:
    // Rebuilds and makes the row of the id current, with the focus in the list.
    void reloadAndSelect(qint64 nID);
    QTreeWidgetItem* itemOfId(qint64 nID) const;

    QTreeWidgetEx* m_pList = nullptr;
    QPushButtonEx* m_pBtnEdit = nullptr;
    QPushButtonEx* m_pBtnRename = nullptr;
    QPushButtonEx* m_pBtnMoveUp = nullptr;
    QPushButtonEx* m_pBtnMoveDown = nullptr;
    QPushButtonEx* m_pBtnDelete = nullptr;
    QPushButtonEx* m_pBtnShortcut = nullptr;
    QPushButtonEx* m_pBtnLoadDefaults = nullptr;
    QTreeWidgetItem* m_pLastClicked = nullptr;
    QTextSampleWidget* m_pSample = nullptr;
};
