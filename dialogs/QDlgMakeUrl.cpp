// The make-URL dialog.
#include "dialogs/QDlgMakeUrl.h"

#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QComboBoxEx.h"
#include "widgets/QPushButtonEx.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

// Shows a scheme list beside an address field and joins the two into one URL when OK is pressed.
// accept() passes both texts to composeUrl() and stores the result before the base class closes
// the dialog, so url() is ready once the dialog has been accepted. Cancel goes straight to
// reject() and stores nothing.
QDlgMakeUrl::QDlgMakeUrl(QWidget* pParent) : QDialogEx(pParent)
{
    setWindowTitle(g_xOpt.msgOf(QStringLiteral("Dlg.MakeUrl.Caption"), QStringLiteral("Make URL")));
    m_pSchemes = new QComboBoxEx(this);
    m_pSchemes->setObjectName(QStringLiteral("Schemes"));
    m_pSchemes->setEditable(false);
    m_pSchemes->addItems(g_xOpt.m_sAppTweakUriSchemes.split(QRegularExpression(QStringLiteral("[\\s*;]+")),
                                                            Qt::SkipEmptyParts));
    m_pSchemes->setCurrentIndex(0);
    m_pAddress = new QLineEdit(this);
    m_pAddress->setObjectName(QStringLiteral("Address"));

    QPushButtonEx* pOk = QPushButtonEx::okBtn(this);
    QPushButtonEx* pCancel = QPushButtonEx::cancelBtn(this);
    connect(pOk, &QPushButton::clicked, this, &QDlgMakeUrl::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* pRow = new QHBoxLayout;
    pRow->addWidget(m_pSchemes);
    pRow->addWidget(m_pAddress, 1);
    auto* pBtns = new QHBoxLayout;
    pBtns->addStretch();
    pBtns->addWidget(pOk);
    pBtns->addWidget(pCancel);
    auto* pMain = new QVBoxLayout(this);
    pMain->addLayout(pRow);
    pMain->addLayout(pBtns);
    resize(_CGuiUtils::sizeOfWidget(this, 0.5, 0, true));
}

QString QDlgMakeUrl::composeUrl(const QString& sScheme, const QString& sAddress)
{
    static const QRegularExpression s_xKnown(
        QStringLiteral("^(http[s]?://|[s]?ftp://|file://|kvx://|mailto:)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString sUrl = sAddress.trimmed();
    // A blank address stays empty instead of turning into a bare scheme.
    if (sUrl.isEmpty() || s_xKnown.match(sUrl).hasMatch())
        return sUrl;
    return sScheme + sUrl;
}

void QDlgMakeUrl::accept()
{
    m_sUrl = composeUrl(m_pSchemes->currentText(), m_pAddress->text());
    QDialogEx::accept();
}
