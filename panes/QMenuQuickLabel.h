// The quick-label drop-down: the whole label tree with a check box on every label, the
// labels all selected info items carry checked; checking or unchecking asks the database
// view to apply or remove a label, and Edit asks for the labelling command. Its controls are
// made when first needed (prepared, shown or asked for), so that a new tab does not pay for
// a menu that may never open.
#pragma once

#include <QMenu>
#include <QString>
#include <QStringList>

class QDbLabelView;
class QToolButtonTransparent;
class _CDbItem;

class QMenuQuickLabel : public QMenu
{
    Q_OBJECT

public:
    // pDb must outlive the menu (not owned).
    QMenuQuickLabel(const QString& sTitle, _CDbItem* pDb, QWidget* pParent);

    // Refills the tree and checks the labels common to the items (storage paths).
    void prepareMenuItems(const QStringList& vInfoItems);

    QDbLabelView* labelTree() const { return made()->m_pLabelTree; }
    QToolButtonTransparent* editButton() const { return made()->m_pBtnEdit; }

signals:
    void applyLabel(const QString& sLabelPath);
    void cancelLabel(const QString& sLabelPath);
    void requestToAddLabels();

public slots:
    void onLabelItemChecked(const QString& sLabelPath, int nCol, Qt::CheckState nChkState);

private:
    // The menu with its controls, made on the first call.
    QMenuQuickLabel* made() const;
    void makeControls();

    _CDbItem* m_pDb; // not owned
    QDbLabelView* m_pLabelTree = nullptr;
    QToolButtonTransparent* m_pBtnEdit = nullptr;
    bool m_bReactToChecks = true;
};
