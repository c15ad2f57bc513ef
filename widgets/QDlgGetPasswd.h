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

    QDlgGetPasswd(QWidget* pParent, const QString& sPrompt);

    void accept() override;

    QString m_sPasswd;
    bool m_bCancelled = true;
    QPasswdEdit* m_pEditPasswd = nullptr; // child of the dialog
};
