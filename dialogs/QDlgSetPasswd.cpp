// The set-password dialog.
#include "dialogs/QDlgSetPasswd.h"

#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QPasswdEdit.h"
#include "widgets/QPushButtonEx.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Asks for a new database password in two boxes and hands it over only when both agree. Each edit
// in either box runs onUpdateButtons(), which decides whether OK can be pressed. OK leads to
// accept(), which copies the text into m_sPasswd before the dialog closes. After Cancel that
// member is still empty.
QDlgSetPasswd::QDlgSetPasswd(QWidget* pParent) : QDialogEx(pParent)
{
    setWindowTitle(
        g_xOpt.msgOf(QStringLiteral("Dlg.SetPasswd.Caption"), QStringLiteral("Set database password")));
    m_pPasswd1 = new QPasswdEdit(this);
    m_pPasswd1->setObjectName(QStringLiteral("Passwd1"));
    m_pPasswd2 = new QPasswdEdit(this);
    m_pPasswd2->setObjectName(QStringLiteral("Passwd2"));

    auto* pForm = new QFormLayout;
    pForm->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* pLabel1 = new QLabel(
        g_xOpt.msgOf(QStringLiteral("Dlg.SetPasswd.TypePasswd"), QStringLiteral("Type password:")), this);
    // The buddy lets a mnemonic in the label's text move the focus to its box.
    pLabel1->setBuddy(m_pPasswd1);
    auto* pLabel2 = new QLabel(
        g_xOpt.msgOf(QStringLiteral("Dlg.SetPasswd.TypeAgain"), QStringLiteral("Type again:")), this);
    pLabel2->setBuddy(m_pPasswd2);
    pForm->addRow(pLabel1, m_pPasswd1);
    pForm->addRow(pLabel2, m_pPasswd2);

    m_pOk = QPushButtonEx::okBtn(this);
    QPushButtonEx* pCancel = QPushButtonEx::cancelBtn(this);
    auto* pBtns = new QVBoxLayout;
    pBtns->addWidget(m_pOk);
    pBtns->addWidget(pCancel);
    pBtns->addStretch();
    auto* pMain = new QHBoxLayout(this);
    pMain->addLayout(pForm);
    pMain->addLayout(pBtns);

    connect(m_pPasswd1, &QLineEdit::textChanged, this, &QDlgSetPasswd::onUpdateButtons);
    connect(m_pPasswd2, &QLineEdit::textChanged, this, &QDlgSetPasswd::onUpdateButtons);
    connect(m_pOk, &QPushButton::clicked, this, &QDlgSetPasswd::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(_CGuiUtils::sizeOfWidget(this, 0.3, 1.0 / 9.0, true));
    // The boxes start empty without emitting textChanged, so OK has to be disabled by this call.
    onUpdateButtons();
}

void QDlgSetPasswd::onUpdateButtons()
{
    // The dialog is only opened for a database without a password, and an empty one
    // would set nothing (the storage library refuses it): both modes need a password.
    const QString s = m_pPasswd1->text();
    // The comparison is exact, case included: "abc" with "ab" or "Abc" leaves OK disabled, "abc"
    // twice enables it.
    m_pOk->setEnabled(!s.isEmpty() && s == m_pPasswd2->text());
}

void QDlgSetPasswd::accept()
{
    // Either box would do, since OK is enabled only while both hold the same text.
    m_sPasswd = m_pPasswd1->text();
    QDialogEx::accept();
}
