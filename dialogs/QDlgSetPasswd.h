// The set-password dialog: a new database password typed twice.
#pragma once

#include "widgets/QDialogEx.h"

class QPasswdEdit;
class QPushButtonEx;

class QDlgSetPasswd : public QDialogEx
{
    Q_OBJECT

public:
    explicit QDlgSetPasswd(QWidget* pParent);

    // The typed password, read after exec() returned Accepted.
    QString passwd() const { return m_sPasswd; }

public slots:
    void accept() override;
    void onUpdateButtons();

private:
    QPasswdEdit* m_pPasswd1 = nullptr; // "Passwd1"
    QPasswdEdit* m_pPasswd2 = nullptr; // "Passwd2"
    QPushButtonEx* m_pOk = nullptr;
    QString m_sPasswd;
};
