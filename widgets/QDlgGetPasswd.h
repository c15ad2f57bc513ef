// The prompt for a database password. Run it with exec(); when that returns true the
// typed password (possibly empty) is in m_sPasswd.
#pragma once

#include "widgets/QDialogEx.h"

#include <QString>

class QPasswdEdit;

class QDlgGetPasswd : public QDialogEx
{
    Q_OBJECT

public:
    // The password field's object name (for the UI responder's field values).
    static const char* const s_lpszFieldPasswd; // "Passwd"
    // The labels of the database's file name and of its folder.
    static const char* const s_lpszLabelFile;   // "DbFileName"
    static const char* const s_lpszLabelFolder; // "DbFolder"

    // sDbPath names the database whose password is asked: its file name is shown first, its
    // folder under it (a text without "/" is shown as it is). Neither line wraps; one too
    // long for the dialog is shortened in its middle, and the tooltip holds the whole text.
    QDlgGetPasswd(QWidget* pParent, const QString& sDbPath);

    void accept() override;

    QString m_sPasswd;
    bool m_bCancelled = true;
    QPasswdEdit* m_pEditPasswd = nullptr; // child of the dialog
};
