// The sort dialogs.
#include "dialogs/QDlgSortItems.h"

#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QPushButtonEx.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

// Builds one form of two radio pairs and two check boxes, and turns its state into plain values on
// OK. The two derived dialogs at the end only pass in a key prefix, the key of the second sort
// criterion and their default texts. While the dialog is open, onUpdateButtons() couples the case
// box to the chosen key. The getters of the class return what accept() stored, so until then they
// give the defaults: by name, ascending, case insensitive, not recursive.
QDlgSortBase::QDlgSortBase(QWidget* pParent, const char* pszPrefix, const char* pszSecondKey,
                           const char* const vDefaults[7])
    : QDialogEx(pParent)
{
    const QString sPrefix = QString::fromLatin1(pszPrefix) + QLatin1Char('.');
    // Joins prefix and key for the lookup and takes the default by index: with the prefix
    // "Dlg.SortItems", text("Caption", 0) looks up "Dlg.SortItems.Caption" and has "Sort child
    // info items" as its default. The indices must match the order of the default arrays below.
    auto text = [&](const char* pszKey, int i) {
        return g_xOpt.msgOf(sPrefix + QString::fromLatin1(pszKey), QString::fromUtf8(vDefaults[i]));
    };
    setWindowTitle(text("Caption", 0));
    m_pByName = new QRadioButton(text("SortByAlphabet", 1), this);
    m_pByName->setObjectName(QStringLiteral("ByName"));
    m_pBySecond = new QRadioButton(text(pszSecondKey, 2), this);
    m_pBySecond->setObjectName(QStringLiteral("BySecondKey"));
    m_pAscending = new QRadioButton(text("Ascending", 3), this);
    m_pAscending->setObjectName(QStringLiteral("Ascending"));
    m_pDescending = new QRadioButton(text("Descending", 4), this);
    m_pDescending->setObjectName(QStringLiteral("Descending"));
    m_pCase = new QCheckBox(text("Case", 5), this);
    m_pCase->setObjectName(QStringLiteral("Case"));
    m_pRecursive = new QCheckBox(text("Recursive", 6), this);
    m_pRecursive->setObjectName(QStringLiteral("Recursive"));
    // Two groups keep the key and the order independent; in a single group, choosing "Descending"
    // would uncheck the sort key.
    auto* pKeys = new QButtonGroup(this);
    pKeys->addButton(m_pByName);
    pKeys->addButton(m_pBySecond);
    auto* pOrders = new QButtonGroup(this);
    pOrders->addButton(m_pAscending);
    pOrders->addButton(m_pDescending);
    // The clicked signal comes from a click and not from setChecked(), so the initial checks
    // further down do not reach the slot and it is called by hand there.
    for (QAbstractButton* p : std::initializer_list<QAbstractButton*>{m_pByName, m_pBySecond, m_pAscending,
                                                                      m_pDescending, m_pCase, m_pRecursive})
        connect(p, &QAbstractButton::clicked, this, &QDlgSortBase::onUpdateButtons);

    QPushButtonEx* pOk = QPushButtonEx::okBtn(this);
    pOk->setObjectName(QStringLiteral("OK"));
    QPushButtonEx* pCancel = QPushButtonEx::cancelBtn(this);
    pCancel->setObjectName(QStringLiteral("Cancel"));
    connect(pOk, &QPushButton::clicked, this, &QDlgSortBase::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* pGroups = new QVBoxLayout;
    // Adding a widget to a box's layout also makes it a child of that box, which takes the radios
    // of one pair away from those of the other.
    for (auto xPair : {std::make_pair<QWidget*, QWidget*>(m_pByName, m_pBySecond),
                       std::make_pair<QWidget*, QWidget*>(m_pAscending, m_pDescending),
                       std::make_pair<QWidget*, QWidget*>(m_pCase, m_pRecursive)}) {
        auto* pBox = new QGroupBox(this);
        auto* pBoxLayout = new QVBoxLayout(pBox);
        pBoxLayout->addWidget(xPair.first);
        pBoxLayout->addWidget(xPair.second);
        pGroups->addWidget(pBox);
    }
    auto* pBtns = new QVBoxLayout;
    pBtns->addWidget(pOk);
    pBtns->addWidget(pCancel);
    pBtns->addStretch();
    auto* pMain = new QHBoxLayout(this);
    pMain->addLayout(pGroups);
    pMain->addStretch();
    pMain->addLayout(pBtns);

    // Checked only now that each pair sits in its own box (radios are exclusive among
    // siblings too).
    m_pByName->setChecked(true);
    m_pAscending->setChecked(true);
    onUpdateButtons();
    resize(_CGuiUtils::sizeOfWidget(this, 1.0 / 6.0, 0.25, true));
}

void QDlgSortBase::onUpdateButtons()
{
    // The box is only disabled and keeps its check mark, so a choice made earlier is there again
    // when the user returns to sorting by name.
    m_pCase->setEnabled(!m_pBySecond->isChecked());
}

void QDlgSortBase::accept()
{
    // The numbers for order and case are cast straight to Qt enums by the getters, so they must
    // keep Qt's values: 0 is ascending and 1 descending, 0 is case insensitive and 1 case
    // sensitive.
    m_nKey = m_pByName->isChecked() ? 0 : 1;
    m_nOrder = m_pAscending->isChecked() ? 0 : 1;
    m_nCase = m_pCase->isChecked() ? 1 : 0;
    m_bRecursive = m_pRecursive->isChecked();
    QDialogEx::accept();
}

namespace {
// Seven entries in the order the base constructor indexes them: caption, by name, second key,
// ascending, descending, case, recursive.
const char* const s_vInfoTexts[7] = {"Sort child info items",
                                     "Sort by alphabet",
                                     "Sort by date modified",
                                     "Ascending",
                                     "Descending",
                                     "Case sensitive",
                                     "Recursively for sub branches"};
const char* const s_vLabelTexts[7] = {"Sort child label items",
                                      "Sort by alphabet",
                                      "Sort by count of labelled items",
                                      "Ascending",
                                      "Descending",
                                      "Case sensitive",
                                      "Recursive for sub branches"};
} // namespace

QDlgSortInfoItems::QDlgSortInfoItems(QWidget* pParent)
    : QDlgSortBase(pParent, "Dlg.SortItems", "SortByDateModified", s_vInfoTexts)
{
}

QDlgSortLabelItems::QDlgSortLabelItems(QWidget* pParent)
    : QDlgSortBase(pParent, "Dlg.SortLabels", "SortByItemCount", s_vLabelTexts)
{
}
