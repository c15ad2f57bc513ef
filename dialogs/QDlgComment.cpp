// The comment dialog.
#include "dialogs/QDlgComment.h"

#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QPushButtonEx.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Shows one line of text for editing, under a label that names the file. The text lives in the
// line edit until accept() copies it to m_sComment, the value comment() returns. Cancel goes
// straight to reject() and copies nothing.
QDlgComment::QDlgComment(QWidget* pParent, const QString& sFileName, const QString& sComment)
    : QDialogEx(pParent)
{
    setWindowTitle(
        g_xOpt.msgOf(QStringLiteral("Dlg.AddComment.Caption"), QStringLiteral("Comment on attachment")));
    m_pComment = new QLineEdit(sComment, this);
    m_pComment->setObjectName(QStringLiteral("Comment"));
    auto* pLabel =
        new QLabel(g_xOpt.msgOf(QStringLiteral("Dlg.AddComment.Descr"), QStringLiteral("Comment on")) +
                       QStringLiteral(" [ ") + sFileName + QStringLiteral(" ]"),
                   this);
    pLabel->setObjectName(QStringLiteral("Descr"));
    pLabel->setBuddy(m_pComment);

    QPushButtonEx* pOk = QPushButtonEx::okBtn(this);
    QPushButtonEx* pCancel = QPushButtonEx::cancelBtn(this);
    connect(pOk, &QPushButton::clicked, this, &QDlgComment::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* pBtns = new QHBoxLayout;
    pBtns->addStretch();
    pBtns->addWidget(pOk);
    pBtns->addWidget(pCancel);
    auto* pMain = new QVBoxLayout(this);
    pMain->addWidget(pLabel);
    pMain->addWidget(m_pComment);
    pMain->addStretch();
    pMain->addLayout(pBtns);

    resize(_CGuiUtils::sizeOfWidget(this, 0.25, 0, true));
}

// The text is copied before the base class closes the dialog, so comment() is ready when exec()
// returns. After a cancel it stays empty, not equal to the comment passed in.
void QDlgComment::accept()
{
    m_sComment = m_pComment->text();
    QDialogEx::accept();
}
