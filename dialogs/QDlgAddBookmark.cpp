// The add-bookmark dialog.
#include "dialogs/QDlgAddBookmark.h"

#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QPushButtonEx.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Asks for a bookmark name in a single field. An edit of the field runs onTextChanged(), which
// switches OK, and accept() copies the text into m_sName before the dialog closes. The caller
// reads name() after OK; after a cancel it is still empty.
QDlgAddBookmark::QDlgAddBookmark(QWidget* pParent, const QString& sName) : QDialogEx(pParent)
{
    setWindowTitle(
        g_xOpt.msgOf(QStringLiteral("Dlg.AddBookmark.Caption"), QStringLiteral("Add to bookmarks")));
    auto* pDescr = new QLabel(
        g_xOpt.msgOf(QStringLiteral("Dlg.AddBookmark.Descr"), QStringLiteral("Name of bookmark")), this);
    m_pName = new QLineEdit(sName, this);
    m_pName->setObjectName(QStringLiteral("Name"));
    pDescr->setBuddy(m_pName);
    m_pBtnOk = QPushButtonEx::okBtn(this);
    m_pBtnOk->setObjectName(QStringLiteral("OK"));
    QPushButtonEx* pCancel = QPushButtonEx::cancelBtn(this);
    pCancel->setObjectName(QStringLiteral("Cancel"));
    connect(m_pName, &QLineEdit::textChanged, this, &QDlgAddBookmark::onTextChanged);
    connect(m_pBtnOk, &QPushButton::clicked, this, &QDlgAddBookmark::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* pGroup = new QVBoxLayout;
    pGroup->addWidget(pDescr);
    pGroup->addWidget(m_pName);
    auto* pBtns = new QHBoxLayout;
    pBtns->addStretch();
    pBtns->addWidget(m_pBtnOk);
    pBtns->addWidget(pCancel);
    auto* pMain = new QVBoxLayout(this);
    pMain->addLayout(pGroup);
    pMain->addStretch();
    pMain->addLayout(pBtns);
    resize(_CGuiUtils::sizeOfWidget(this, 0.25, 0, true));
    // The proposed name was in the field before the signal was connected, so the first state of OK
    // is worked out here. An empty proposal opens with OK disabled.
    onTextChanged();
}

void QDlgAddBookmark::onTextChanged()
{
    m_pBtnOk->setEnabled(!m_pName->text().isEmpty());
}

void QDlgAddBookmark::accept()
{
    // Stored before the base class closes the dialog, so the name is ready when the caller regains
    // control.
    m_sName = m_pName->text();
    QDialogEx::accept();
}
