// How to sort the children of an info item or a label: key, order, case and branch. The
// two dialogs differ only in their texts and the meaning of the second key.
#pragma once

#include "widgets/QDialogEx.h"

class QCheckBox;
class QRadioButton;

// The shared form; the dialogs below give it their texts.
class QDlgSortBase : public QDialogEx
{
    Q_OBJECT

public:
    // 0: by name, 1: by the second key (date modified / count of labelled items).
    int sortKey() const { return m_nKey; }
    Qt::SortOrder sortOrder() const { return Qt::SortOrder(m_nOrder); }
    Qt::CaseSensitivity caseSensitivity() const { return Qt::CaseSensitivity(m_nCase); }
    bool isRecursive() const { return m_bRecursive; }

public slots:
    void accept() override;
    // The case box only for name sorting (the only key that compares text).
    void onUpdateButtons();

protected:
    // pszPrefix: the key prefix of the texts ("Dlg.SortItems" …); the defaults in order:
    // title, by name, second key, ascending, descending, case, recursive; the second key
    // and recursive key names differ between the twins.
    QDlgSortBase(QWidget* pParent, const char* pszPrefix, const char* pszSecondKey,
                 const char* const vDefaults[7]);

private:
    int m_nKey = 0;
    int m_nOrder = 0;
    int m_nCase = 0;
    bool m_bRecursive = false;
    QRadioButton* m_pByName = nullptr;
    QRadioButton* m_pBySecond = nullptr;
    QRadioButton* m_pAscending = nullptr;
    QRadioButton* m_pDescending = nullptr;
    QCheckBox* m_pCase = nullptr;
    QCheckBox* m_pRecursive = nullptr;
};

class QDlgSortInfoItems : public QDlgSortBase
{
    Q_OBJECT

public:
    explicit QDlgSortInfoItems(QWidget* pParent);
};

class QDlgSortLabelItems : public QDlgSortBase
{
    Q_OBJECT

public:
    explicit QDlgSortLabelItems(QWidget* pParent);
};
