// The create-database dialog: collects the path of a new database (typed, pasted or
// browsed), an optional password and the UTF-8 flag; the caller creates the database from
// them.
#pragma once

#include "widgets/QDialogEx.h"

class QLabel;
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
    // The field's path as it will be used: blanks around it dropped, a "file:" URL as its
    // local path, "~/" and a relative path taken from the home folder.
    QString typedPath() const;
    // Why that path cannot name a new database (empty, no file name, no such folder, a
    // folder); empty when it can.
    static QString problemOf(const QString& sPath);

    QLineEdit* m_pPath = nullptr;      // "DbPath": typed, pasted or filled by Browse
    QLabel* m_pProblem = nullptr;      // "PathProblem": why the path cannot be used
    QPasswdEdit* m_pPasswd1 = nullptr; // "Passwd1"
    QPasswdEdit* m_pPasswd2 = nullptr; // "Passwd2"
    QPushButtonEx* m_pOk = nullptr;
    QString m_sBrowsed; // the last path Browse gave: its save-file dialog asked about a file there
    QString m_sDbFn;
    QString m_sPasswd;
    bool m_bUtf8 = true;
};
