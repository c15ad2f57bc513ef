// Asks for the name of a new bookmark.
#pragma once

#include "widgets/QDialogEx.h"

#include <QString>

class QLineEdit;
class QPushButtonEx;

class QDlgAddBookmark : public QDialogEx
{
    Q_OBJECT

public:
    // sName: the proposed name, shown in the field.
    QDlgAddBookmark(QWidget* pParent, const QString& sName);

    // The accepted name, untrimmed (a blank is a name); read after OK.
    const QString& name() const { return m_sName; }
    QLineEdit* nameField() const { return m_pName; }

public slots:
    // OK exactly while the field is not empty.
    void onTextChanged();
    void accept() override;

private:
    QString m_sName;
    QLineEdit* m_pName = nullptr; // "Name"
    QPushButtonEx* m_pBtnOk = nullptr;
};
