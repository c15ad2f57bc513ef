// The backup dialog: where a manual backup copy of the open database goes and how it is
// named; shows the resulting path and hands it to the caller, which writes the copy.
#pragma once

#include "widgets/QDialogEx.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class _CDbItem;

class QDlgBackupDb : public QDialogEx
{
    Q_OBJECT

public:
    // The database must outlive the dialog.
    QDlgBackupDb(QWidget* pParent, const _CDbItem* pDb);

    // The backup file path for the present choices (the model's backup name, which never
    // names the database itself).
    QString getBackupFn() const;
    // The accepted path; empty until accepted.
    QString backupFn() const { return m_sBackupFn; }

public slots:
    void accept() override;
    void onBrowse();
    void onUpdFnPreview();

private:
    const _CDbItem* m_pDb;
    QLineEdit* m_pFolder = nullptr;     // "Folder", read-only
    QCheckBox* m_pDateStamp = nullptr;  // "Datestamp"
    QCheckBox* m_pKeepSuffix = nullptr; // "KeepSuffix"
    QLabel* m_pPreview = nullptr;       // "Preview"
    QString m_sBackupFn;
};
