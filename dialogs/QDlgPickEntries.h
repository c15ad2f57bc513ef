// Small pickers over one database: the info items linked with a set of items (to unlink),
// the labels applied to them (to remove), and attachments chosen beside an outline. Each
// only reports the choice; the opener acts on it.
#pragma once

#include "widgets/QDialogEx.h"

#include <QString>
#include <QStringList>

class QPushButtonEx;
class QDbAttachmentList;
class QDbCategoryList;
class QDbItemLinkList;
class QDbOutlineView;
class _CDbItem;

class QDlgUnlinkInfoItem : public QDialogEx
{
    Q_OBJECT

public:
    // One row per info item directly linked with any of vQsfPaths. pDb must outlive it.
    QDlgUnlinkInfoItem(QWidget* pParent, _CDbItem* pDb, const QStringList& vQsfPaths);
    // Storage paths of the selected rows at accept (empty when none was selected).
    const QStringList& chosenEntries() const { return m_vChosen; }
    QDbItemLinkList* listPane() const { return m_pList; }

public slots:
    void accept() override;

private:
    QDbItemLinkList* m_pList = nullptr;
    QStringList m_vChosen;
};

class QDlgUnlabelInfoItem : public QDialogEx
{
    Q_OBJECT

public:
    // One row per label applied to any of vQsfPaths. pDb must outlive it.
    QDlgUnlabelInfoItem(QWidget* pParent, _CDbItem* pDb, const QStringList& vQsfPaths);
    // Label paths of the selected rows at accept.
    const QStringList& chosenEntries() const { return m_vChosen; }
    QDbCategoryList* listPane() const { return m_pList; }

public slots:
    void accept() override;

private:
    QDbCategoryList* m_pList = nullptr;
    QStringList m_vChosen;
};

class QDlgSelectAttachments : public QDialogEx
{
    Q_OBJECT

public:
    // sName: the opener's name (kept for nothing); an empty caption gives the dialog's
    // own; sQsfPath: the info item shown first; bMultiSelect: several attachments at once.
    QDlgSelectAttachments(QWidget* pParent, _CDbItem* pDb, const QString& sName, const QString& sCaption,
                          const QString& sDescr, const QString& sQsfPath, bool bMultiSelect);
    ~QDlgSelectAttachments() override;

    // Storage paths of the attachments selected at accept.
    const QStringList& chosenAttachments() const { return m_vChosen; }
    QDbOutlineView* outline() const { return m_pOutline; }
    QDbAttachmentList* attachmentList() const { return m_pFiles; }

public slots:
    void accept() override;
    void onTriggerItem(const QString& sCurrentPath, const QString& sPreviousPath);
    void onUpdateButtons();

private:
    QStringList m_vChosen;
    QDbOutlineView* m_pOutline = nullptr;
    QDbAttachmentList* m_pFiles = nullptr;
    QPushButtonEx* m_pBtnOk = nullptr;
    _CDbItem* m_pDb; // not owned
};
