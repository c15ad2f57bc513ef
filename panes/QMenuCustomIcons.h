// The quick-icon pop-up: the custom icons of one database in a grid of eight to a row and
// a "Default icon" button; rebuilt from the database each time before it opens.
#pragma once

#include "panes/QDbOutlineView.h" // _TIconID

#include <QMenu>

class QGridLayout;
class QToolButton;
class QVBoxLayout;
class _CDbItem;

class QMenuCustomIcons : public QMenu
{
    Q_OBJECT

public:
    // pDb must outlive the menu (not owned).
    QMenuCustomIcons(const QString& sTitle, _CDbItem* pDb, QWidget* pParent);

    void prepareMenuItems();

    QGridLayout* gridLayout() const { return m_pGridLayout; }
    QToolButton* defaultButton() const { return m_pBtnDefault; }
    int columns() const { return m_nColumns; }

signals:
    void applyIcon(_TIconID nID);
    void customIcons();

public slots:
    void onIconClicked();
    void onCustomIcons();

private:
    void createGridLayout();

    _CDbItem* m_pDb; // not owned
    QVBoxLayout* m_pMainLayout = nullptr;
    QGridLayout* m_pGridLayout = nullptr;
    QToolButton* m_pBtnDefault = nullptr;
    int m_nColumns = 8;
};
