// The recycle-bin browser of one database: the whole outline with its trashed folders and,
// beside it, the files of the chosen folder with the trashed ones among them; the selected
// trashed entries are put back in the open database at once (nothing is committed here).
#pragma once

#include "widgets/QDialogEx.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButtonEx;
class QDbAttachmentList;
class QDbOutlineView;
class _CDbItem;

class QDlgUndelete : public QDialogEx
{
    Q_OBJECT

public:
    // pDb may be null (then every action does nothing); it must outlive the dialog.
    // sQsfPath: the info item selected first.
    QDlgUndelete(QWidget* pParent, _CDbItem* pDb, const QString& sQsfPath);
    // The panes die after the dialog: their last signals must not reach it.
    ~QDlgUndelete() override;

    // The storage paths the restored entries had while trashed, in the order of restoring.
    // They hold after a rejection too: restorations are never undone.
    const QStringList& undeletedFolders() const { return m_vUndeletedFolders; }
    const QStringList& undeletedFiles() const { return m_vUndeletedFiles; }

    QDbOutlineView* outline() const { return m_pOutline; }
    QDbAttachmentList* fileList() const { return m_pFiles; }

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

public slots:
    void onTriggerItem(QString sCurItem, QString sPrevItem);
    void onUndeleteFld();
    void onUndeleteFile();
    // Deletes the selection of the list that last had the focus for good (each list asks
    // first); no control leads here, only the meta-object.
    void onDelPermanently();
    void onUpdateButtons();

private:
    void selectFolder(const QString& sQsfPath);

    _CDbItem* m_pDb;                        // not owned
    QDbOutlineView* m_pOutline = nullptr;   // "Outline"
    QDbAttachmentList* m_pFiles = nullptr;  // "Files"
    QLabel* m_pStatus = nullptr;            // "Status"
    QPushButtonEx* m_pBtnFolders = nullptr; // "UndeleteFolders"
    QPushButtonEx* m_pBtnFiles = nullptr;   // "UndeleteFiles"
    QPointer<QWidget> m_pLastFocused;
    QStringList m_vUndeletedFolders;
    QStringList m_vUndeletedFiles;
};
