// The password prompt.
#include "widgets/QDlgGetPasswd.h"

#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QPasswdEdit.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/UiResources_p.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

const char* const QDlgGetPasswd::s_lpszFieldPasswd = "Passwd";

QPasswdEdit::~QPasswdEdit() = default;

QDlgGetPasswd::QDlgGetPasswd(QWidget* pParent, const QString& sPrompt) : QDialogEx(pParent, Qt::WindowFlags())
{
    setWindowTitle(
        g_xOpt.msgOf(QStringLiteral("Dlg.GetPasswd.Caption"), QStringLiteral("Enter your password")));

    auto* pLabelImg = new QLabel(this);
    pLabelImg->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    const QPixmap xImg = widgets_p::pixmapByKey(QStringLiteral("Img.Auth.Passwd"), QSize(96, 96));
    if (!xImg.isNull())
        pLabelImg->setPixmap(xImg);

    m_pEditPasswd = new QPasswdEdit(this);
    m_pEditPasswd->setObjectName(QString::fromLatin1(s_lpszFieldPasswd));
    m_pEditPasswd->setEchoMode(QLineEdit::Password);
    m_pEditPasswd->setFixedWidth(240);

    auto* pLabelPrompt = new QLabel(sPrompt, this);
    pLabelPrompt->setWordWrap(true);
    pLabelPrompt->setBuddy(m_pEditPasswd);

    QPushButtonEx* pBtnOk = QPushButtonEx::okBtn(this);
    QPushButtonEx* pBtnCancel = QPushButtonEx::cancelBtn(this);
    connect(pBtnOk, &QPushButton::clicked, this, &QDlgGetPasswd::accept);
    connect(pBtnCancel, &QPushButton::clicked, this, &QDlgGetPasswd::reject);

    auto* pLayoutBtns = new QHBoxLayout();
    pLayoutBtns->addWidget(pBtnOk);
    pLayoutBtns->addWidget(pBtnCancel);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pLabelImg, 0, Qt::AlignHCenter);
    pLayout->addSpacing(16);
    pLayout->addWidget(pLabelPrompt, 0, Qt::AlignHCenter);
    pLayout->addWidget(m_pEditPasswd, 0, Qt::AlignHCenter);
    pLayout->addSpacing(32);
    pLayout->addLayout(pLayoutBtns);
    pLayout->setAlignment(pLayoutBtns, Qt::AlignHCenter);
    pLayout->addStretch();

    resize(_CGuiUtils::sizeOfWidget(this, 0.2, 0.2, true));
}

void QDlgGetPasswd::accept()
{
    m_bCancelled = false;
    m_sPasswd = m_pEditPasswd->text();
    QDialog::accept();
}
