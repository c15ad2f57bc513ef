// The open-with dialog: picks the outside program an attachment is opened with, keeping
// the programs used before in the settings; the caller starts the program.
#pragma once

#include "widgets/QDialogEx.h"

class QLineEdit;
class QPushButtonEx;
class QTreeWidgetEx;
class QTreeWidgetItem;

class QDlgOpenAttachWith : public QDialogEx
{
    Q_OBJECT

public:
    explicit QDlgOpenAttachWith(QWidget* pParent);
    // Stops the list from reporting rows while it clears itself on destruction.
    ~QDlgOpenAttachWith() override;

    // Appends a row for a program path and returns it.
    QTreeWidgetItem* addProgramItem(const QString& sPath);
    // The program path as typed or chosen, read after exec() returned Accepted.
    QString programPath() const { return m_sProgram; }

public slots:
    void accept() override;
    void onBrowse();
    void onDelete();
    void onUpdateButtons();
    void onProgramItemClicked(QTreeWidgetItem* pItem);

private:
    QLineEdit* m_pProgram = nullptr;      // "Program"
    QTreeWidgetEx* m_pPrograms = nullptr; // "Programs"
    QPushButtonEx* m_pRemove = nullptr;   // "Remove"
    QPushButtonEx* m_pOk = nullptr;
    QString m_sProgram;
};
