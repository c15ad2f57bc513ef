// The label browser in its least form: one check box per label path of a database, OK and
// Cancel, and the paths checked when the user accepts. (The full label-tree browser with
// label editing replaces it later under the same name.)
#pragma once

#include "widgets/QDialogEx.h"

#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class _CDbItem;

class QDlgBrowseLabel : public QDialogEx
{
    Q_OBJECT

public:
    // The label paths of pDb in pre-order, each a check box named by its path (indented by
    // its depth), checked when it is in vChecked; sLabel gets the focus. sKey names the
    // dialog's settings; the four flags are the full browser's options and change nothing
    // here. pDb may be null (no labels); it must outlive the dialog.
    QDlgBrowseLabel(QWidget* pParent, _CDbItem* pDb, const QString& sKey, bool bOpt1, bool bOpt2,
                    const QString& sCaption, const QString& sDescr, const QString& sLabel,
                    const QStringList& vChecked, bool bOpt3, bool bOpt4);

    // The paths whose check boxes were checked when the user accepted, in pre-order;
    // empty before that.
    const QStringList& checkedLabels() const { return m_vChecked; }

public slots:
    void accept() override;

private:
    QList<QCheckBox*> m_vBoxes;
    QStringList m_vChecked;
};
