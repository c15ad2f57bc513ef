// The save-search dialog: the name under which a search goes into the saved-search list,
// with the search's criteria shown; the caller stores it.
#pragma once

#include "widgets/QDialogEx.h"

class QLineEdit;
class QPushButtonEx;
class _CDbItem;
class _CQueryItem;

class QDlgSaveSearch : public QDialogEx
{
    Q_OBJECT

public:
    // The database is not used; the search is read here and not kept.
    QDlgSaveSearch(QWidget* pParent, _CDbItem* pDb, const _CQueryItem& xQuery);

    // The name as typed, read after exec() returned Accepted.
    QString name() const { return m_sName; }

public slots:
    void accept() override;
    void onTextChanged();

private:
    QLineEdit* m_pName = nullptr; // "Name"
    QPushButtonEx* m_pOk = nullptr;
    QString m_sName;
};
