// The create-database dialog.
#include "dialogs/QDlgCreateDb.h"

#include "core/LocalFile.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QPasswdEdit.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/UiChoices.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

QDlgCreateDb::QDlgCreateDb(QWidget* pParent, const QString& sTitle) : QDialogEx(pParent)
{
    setWindowTitle(sTitle);

    m_pPath = new QLineEdit(this);
    m_pPath->setObjectName(QStringLiteral("DbPath"));
    m_pPath->setReadOnly(true);
    m_pPasswd1 = new QPasswdEdit(this);
    m_pPasswd1->setObjectName(QStringLiteral("Passwd1"));
    m_pPasswd2 = new QPasswdEdit(this);
    m_pPasswd2->setObjectName(QStringLiteral("Passwd2"));
    m_pOk = QPushButtonEx::okBtn(this);
    QPushButtonEx* pCancel = QPushButtonEx::cancelBtn(this);
    QPushButtonEx* pBrowse = QPushButtonEx::browseBtn(this);

    auto* pDbBox =
        new QGroupBox(g_xOpt.msgOf(QStringLiteral("Dlg.NewDb.Database"), QStringLiteral("Database")), this);
    auto* pPathLabel =
        new QLabel(g_xOpt.msgOf(QStringLiteral("Dlg.NewDb.DbFn"), QStringLiteral("File path")), pDbBox);
    pPathLabel->setBuddy(m_pPath);
    auto* pPathRow = new QHBoxLayout(pDbBox);
    pPathRow->addWidget(pPathLabel);
    pPathRow->addWidget(m_pPath);
    pPathRow->addWidget(pBrowse);

    const QString sSecTitle =
        g_xOpt.m_bStorageCanEncrypt
            ? g_xOpt.msgOf(QStringLiteral("Dlg.NewDb.Security"), QStringLiteral("Security"))
            : g_xOpt.msgOf(QStringLiteral("Dlg.NewDb.Authentication"), QStringLiteral("Authentication"));
    auto* pSecBox = new QGroupBox(sSecTitle, this);
    auto* pSecLayout = new QVBoxLayout(pSecBox);
    auto* pLabel1 =
        new QLabel(g_xOpt.msgOf(QStringLiteral("Dlg.NewDb.Passwd1"), QStringLiteral("Password")), pSecBox);
    pLabel1->setBuddy(m_pPasswd1);
    auto* pLabel2 =
        new QLabel(g_xOpt.msgOf(QStringLiteral("Dlg.NewDb.Passwd2"), QStringLiteral("Type again")), pSecBox);
    pLabel2->setBuddy(m_pPasswd2);
    // The password fields end where the path field ends.
    const int nTail = pBrowse->sizeHint().width() + pPathRow->spacing();
    for (auto [pLabel, pEdit] :
         {std::pair<QLabel*, QPasswdEdit*>{pLabel1, m_pPasswd1}, {pLabel2, m_pPasswd2}}) {
        auto* pRow = new QHBoxLayout;
        pRow->addWidget(pLabel);
        pRow->addWidget(pEdit);
        pRow->addSpacing(nTail);
        pSecLayout->addLayout(pRow);
    }

    auto* pBtns = new QHBoxLayout;
    pBtns->addStretch();
    pBtns->addWidget(m_pOk);
    pBtns->addWidget(pCancel);
    auto* pMain = new QVBoxLayout(this);
    pMain->addWidget(pDbBox);
    pMain->addStretch();
    pMain->addWidget(pSecBox);
    pMain->addStretch();
    pMain->addLayout(pBtns);

    _CGuiUtils::resizeWidgetsToSameWidth({pPathLabel, pLabel1, pLabel2}, true);

    connect(m_pPath, &QLineEdit::textChanged, this, &QDlgCreateDb::onUpdateButtons);
    connect(m_pPasswd1, &QLineEdit::textChanged, this, &QDlgCreateDb::onUpdateButtons);
    connect(m_pPasswd2, &QLineEdit::textChanged, this, &QDlgCreateDb::onUpdateButtons);
    connect(pBrowse, &QPushButton::clicked, this, &QDlgCreateDb::onBrowse);
    connect(m_pOk, &QPushButton::clicked, this, &QDlgCreateDb::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(_CGuiUtils::sizeOfWidget(this, 0.4, 0, true));
    onUpdateButtons();
}

void QDlgCreateDb::onUpdateButtons()
{
    const QString sPath = m_pPath->text();
    const QString sDir = _CLocalFile::dirOf(sPath, true);
    const bool bOk = m_pPasswd1->text() == m_pPasswd2->text() && !QFileInfo(sPath).fileName().isEmpty() &&
                     (sDir.isEmpty() || QFileInfo(sDir).isDir());
    m_pOk->setEnabled(bOk);
}

void QDlgCreateDb::onBrowse()
{
    QString sProposal = m_pPath->text();
    if (sProposal.isEmpty()) {
        const QString sFolder = g_xOpt.m_sAppPathDbFiles;
        for (int n = 1;; ++n) {
            sProposal = _CLocalFile::concatenate(sFolder, QStringLiteral("tarnel_%1.kvx").arg(n),
                                                 QStringLiteral("/"));
            if (!QFileInfo(sProposal).isFile())
                break;
        }
    }
    const QString sChosen = _CUiChoices::getSaveFileName(
        QMainWndBase::s_pMainWnd,
        g_xOpt.msgOf(QStringLiteral("Dlg.OpenFile.NewDb"), QStringLiteral("Create new database")), sProposal,
        QStringLiteral("Tarnel databases (*.kvx);;All files (*)"));
    if (!sChosen.isEmpty()) {
        g_xOpt.m_sAppPathDbFiles = _CLocalFile::dirOf(sChosen, false);
        m_pPath->setText(sChosen);
        onUpdateButtons();
    }
    show();
    raise();
    activateWindow();
}

void QDlgCreateDb::accept()
{
    QString sPath = m_pPath->text();
    const QString sPasswd = m_pPasswd1->text();
    if (_CLocalFile::dirOf(sPath, true).isEmpty())
        sPath = _CLocalFile::concatenate(QDir::homePath(), sPath, QStringLiteral("/"));
    m_sDbFn = sPath;
    m_sPasswd = sPasswd;
    m_bUtf8 = true;
    QDialogEx::accept();
}
