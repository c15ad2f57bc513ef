// The dialog over the label tree of one database: choose one label, or check and uncheck
// labels against a starting set (which labels to apply, which to remove); the tree may be
// edited in place, and a title search is built in.
#pragma once

#include "widgets/QDialogEx.h"

#include <QString>
#include <QStringList>

class QPanelFindReplace;
class QPushButtonEx;
class QDbLabelView;
class _CDbItem;
class _CFindOptions;

class QDlgBrowseLabel : public QDialogEx
{
    Q_OBJECT

public:
    // sName: the opener's name (kept for nothing). bEditable: in-place renaming and the
    // editing buttons; bCheckBoxes: rows get check boxes. An empty caption gives the
    // dialog's own. sLabel: the starting label; vChecked: the labels checked at first.
    // bForbidSelf / bForbidDescendants: OK is refused for the starting label / below it.
    // pDb may be null (no labels); it must outlive the dialog.
    QDlgBrowseLabel(QWidget* pParent, _CDbItem* pDb, const QString& sName, bool bEditable, bool bCheckBoxes,
                    const QString& sCaption, const QString& sDescr, const QString& sLabel,
                    const QStringList& vChecked, bool bForbidSelf, bool bForbidDescendants);
    // The panes die after the dialog: their last signals must not reach it.
    ~QDlgBrowseLabel() override;

    // Read after exec(): the current label and the checked ones at accept (the latter
    // (initial ∪ to apply) − to remove, in no particular order), and the two differences.
    const QString& chosenLabel() const { return m_sLabel; }
    const QStringList& checkedLabels() const { return m_vChecked; }
    const QStringList& labelsToApply() const { return m_vToApply; }
    const QStringList& labelsToRemove() const { return m_vToRemove; }
    // Also after a rejection.
    bool labelTreeModified() const { return m_bTreeModified; }

    QDbLabelView* labelView() const { return m_pTree; }
    QPanelFindReplace* findPanel() const { return m_pFind; }

    // The find pattern at the last closing of any browse-label dialog.
    static QString s_sLastPattern;

protected:
    bool event(QEvent* pEvent) override;

public slots:
    void accept() override;
    void reject() override;
    void onLabelRenamed(const QString& sOldPath, const QString& sNewPath);
    void onLabelItemChanged(const QString& sLabelPath, int nCol, Qt::CheckState nCheckState);
    void onLabelRemoved(const QString& sLabelPath);
    void onLabelTrigger(const QString& sCurPath, const QString& sPrevPath);
    void onNewChild();
    void onNewBefore();
    void onNewAfter();
    void onDeleteLabel();

private:
    void applyOkRule(const QString& sLabelPath);
    void onFindNext(const QString& sPattern, const _CFindOptions& xOptions);
    void newItem(int nPos);

    _CDbItem* m_pDb; // not owned
    QDbLabelView* m_pTree = nullptr;
    QPanelFindReplace* m_pFind = nullptr;
    QPushButtonEx* m_pBtnNewChild = nullptr;
    QPushButtonEx* m_pBtnNewBefore = nullptr;
    QPushButtonEx* m_pBtnNewAfter = nullptr;
    QPushButtonEx* m_pBtnDelete = nullptr;
    QPushButtonEx* m_pBtnOk = nullptr;
    QPushButtonEx* m_pBtnCancel = nullptr;
    bool m_bForbidSelf;
    bool m_bForbidDescendants;
    QStringList m_vInitChecked;
    QStringList m_vToApply;
    QStringList m_vToRemove;
    QStringList m_vChecked;
    QString m_sLabel;
    bool m_bTreeModified = false;
};
