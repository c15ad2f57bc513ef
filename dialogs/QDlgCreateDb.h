// The create-database dialog: collects the path of a new database, an optional password
// and the UTF-8 flag; the caller creates the database from them.
#pragma once

#include "widgets/QDialogEx.h"

class QLineEdit;
class QPasswdEdit;
class QPushButtonEx;

class QDlgCreateDb : public QDialogEx
{
    Q_OBJECT

public:
    QDlgCreateDb(QWidget* pParent, const QString& sTitle);

    // Results, read after exec() returned Accepted.
    QString dbFn() const { return m_sDbFn; }
    QString passwd() const { return m_sPasswd; } // empty: no password
    bool isUtf8() const { return m_bUtf8; }

public slots:
    void accept() override;
    void onBrowse();
    void onUpdateButtons();

private:
    QLineEdit* m_pPath = nullptr;      // "DbPath", read-only: only Browse fills it
    QPasswdEdit* m_pPasswd1 = nullptr; // "Passwd1"
    QPasswdEdit* m_pPasswd2 = nullptr; // "Passwd2"
    QPushButtonEx* m_pOk = nullptr;
    QString m_sDbFn;
    QString m_sPasswd;
    bool m_bUtf8 = true;
};
