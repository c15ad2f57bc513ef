// The create-database dialog.
#include "dialogs/QDlgCreateDb.h"

#include "core/LocalFile.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"
#include "widgets/QPasswdEdit.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/UiChoices.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <QVBoxLayout>

// Collects the file path and password for a new database and checks them as they are typed. Each
// change runs onUpdateButtons(), which resolves the text with typedPath(), asks problemOf() what
// is wrong with it and sets the notice and the OK button accordingly. onBrowse() fills the same
// field and remembers its path in m_sBrowsed. accept() repeats the path check, asks before
// replacing a file unless that very path came from Browse, and only then fills the results.
QDlgCreateDb::QDlgCreateDb(QWidget* pParent, const QString& sTitle) : QDialogEx(pParent)
{
    setWindowTitle(sTitle);

    m_pPath = new QLineEdit(this);
    m_pPath->setObjectName(QStringLiteral("DbPath"));
    m_pProblem = new QLabel(this);
    m_pProblem->setObjectName(QStringLiteral("PathProblem"));
    // The notice can contain a folder name as typed, and plain text keeps characters such as "<b>"
    // in it from being read as markup.
    m_pProblem->setTextFormat(Qt::PlainText);
    m_pProblem->setWordWrap(true);
    m_pProblem->hide();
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
    auto* pDbLayout = new QVBoxLayout(pDbBox);
    auto* pPathRow = new QHBoxLayout;
    pPathRow->addWidget(pPathLabel);
    pPathRow->addWidget(m_pPath);
    pPathRow->addWidget(pBrowse);
    pDbLayout->addLayout(pPathRow);
    pDbLayout->addWidget(m_pProblem);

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

    // Labels of equal width make the path and password fields start at the same position, although
    // they sit in two separate boxes.
    _CGuiUtils::resizeWidgetsToSameWidth({pPathLabel, pLabel1, pLabel2}, true);

    connect(m_pPath, &QLineEdit::textChanged, this, &QDlgCreateDb::onUpdateButtons);
    connect(m_pPasswd1, &QLineEdit::textChanged, this, &QDlgCreateDb::onUpdateButtons);
    connect(m_pPasswd2, &QLineEdit::textChanged, this, &QDlgCreateDb::onUpdateButtons);
    connect(pBrowse, &QPushButton::clicked, this, &QDlgCreateDb::onBrowse);
    connect(m_pOk, &QPushButton::clicked, this, &QDlgCreateDb::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(_CGuiUtils::sizeOfWidget(this, 0.4, 0, true));
    // Sets the first state: an empty path counts as a problem, so OK starts out disabled.
    onUpdateButtons();
}

QString QDlgCreateDb::typedPath() const
{
    QString sPath = m_pPath->text().trimmed();
    if (sPath.isEmpty())
        return sPath;
    // A file copied in a file manager pastes as its URL.
    if (sPath.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) && QUrl(sPath).isLocalFile())
        sPath = QUrl(sPath).toLocalFile();
    // Only "~" alone or before a slash means the home folder. "~x/a.kvx" counts as a relative path
    // and is placed below home under that name.
    if (sPath == QLatin1String("~") || sPath.startsWith(QLatin1String("~/")))
        sPath = QDir::homePath() + sPath.mid(1);
    else if (QDir::isRelativePath(sPath))
        sPath = _CLocalFile::concatenate(QDir::homePath(), sPath, QStringLiteral("/"));
    return sPath;
}

// Returns the message for the first problem found, or an empty string when the path will do. A
// regular file already at the path is no problem here; accept() asks about it.
QString QDlgCreateDb::problemOf(const QString& sPath)
{
    const QFileInfo xInfo(sPath);
    const QString sDir = _CLocalFile::dirOf(sPath, true);
    // Tested before the missing file name, because "/tmp/" fits both cases and the message about a
    // folder is the more exact one.
    if (!sPath.isEmpty() && xInfo.isDir())
        return g_xOpt.msgOf(QStringLiteral("Dlg.NewDb.PathIsFolder"),
                            QStringLiteral("This is a folder: add the name of the new database's file."));
    if (sPath.isEmpty() || xInfo.fileName().isEmpty())
        return g_xOpt.msgOf(
            QStringLiteral("Dlg.NewDb.NoFileName"),
            QStringLiteral("The path names no file: add the name of the new database's file."));
    // Only the parent folder has to exist. For "/none/a.kvx" the message names "/none", without
    // the trailing slash.
    if (!sDir.isEmpty() && !QFileInfo(sDir).isDir())
        return g_xOpt
            .msgOf(QStringLiteral("Dlg.NewDb.NoSuchFolder"), QStringLiteral("The folder %1 does not exist."))
            .arg(_CLocalFile::eliminateTrailingSlashes(sDir));
    // Catches things that exist but are neither folder nor regular file, such as a device or a
    // pipe.
    if (xInfo.exists() && !xInfo.isFile())
        return g_xOpt.msgOf(QStringLiteral("Dlg.NewDb.NotAFile"),
                            QStringLiteral("This is no file a database can be made in."));
    return QString();
}

void QDlgCreateDb::onUpdateButtons()
{
    // A path typed or pasted is checked as a browsed one is, and the words say what is wrong.
    const QString sPath = typedPath();
    const QString sProblem = problemOf(sPath);
    m_pProblem->setText(sProblem);
    m_pProblem->setVisible(!sPath.isEmpty() && !sProblem.isEmpty()); // an empty field needs no words
    // Two empty password fields are equal as well, so OK does not demand a password.
    m_pOk->setEnabled(m_pPasswd1->text() == m_pPasswd2->text() && sProblem.isEmpty());
}

void QDlgCreateDb::onBrowse()
{
    QString sProposal = m_pPath->text();
    if (sProposal.isEmpty()) {
        const QString sFolder = g_xOpt.m_sAppPathDbFiles;
        // Looks for the first free number: with tarnel_1.kvx and tarnel_2.kvx in the folder,
        // tarnel_3.kvx is proposed.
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
    // Cancelling the file dialog returns an empty string and leaves the path field and the
    // remembered folder alone.
    if (!sChosen.isEmpty()) {
        g_xOpt.m_sAppPathDbFiles = _CLocalFile::dirOf(sChosen, false);
        // accept() compares its path with this one. Editing the field afterwards makes them
        // differ, and the question about replacing a file is asked again.
        m_sBrowsed = sChosen;
        m_pPath->setText(sChosen);
        // setText() emits nothing when the text is unchanged, so picking the same path again would
        // otherwise not be checked anew.
        onUpdateButtons();
    }
    // The file dialog belongs to the main window and not to this dialog, which is therefore
    // brought back to the front.
    show();
    raise();
    activateWindow();
}

// Any return before the end leaves the dialog open and the results unset. The passwords are not
// compared here: OK is disabled while they differ.
void QDlgCreateDb::accept()
{
    const QString sPath = typedPath();
    const QString sPasswd = m_pPasswd1->text();
    // Checked again: the folder may have gone since the last key.
    const QString sProblem = problemOf(sPath);
    if (!sProblem.isEmpty()) {
        QMsgBox xBox(sProblem, QString(), false, 0, this);
        if (!sPath.isEmpty())
            xBox.m_vMsgLines << sPath;
        xBox.critical();
        // Brings the notice and the OK button in line with what was just found, since no key press
        // has triggered it.
        onUpdateButtons();
        return;
    }
    // A file there is replaced only when the user says so: the save-file dialog of Browse
    // asked already about the path it gave.
    if (QFileInfo(sPath).isFile() && sPath != m_sBrowsed) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Dlg.NewDb.ConfirmReplace"),
                                  QStringLiteral("The file exists already. Create the new database in its "
                                                 "place? A file that holds anything is kept beside it, its "
                                                 "name ending in \".ToDeleteByHand\".")),
                     QString(), false, 0, this);
        xBox.m_vMsgLines << sPath;
        xBox.withoutCancel();
        // Any answer but yes returns to the dialog, where another path can be entered.
        if (!QMsgBox::isYes(xBox.confirm()))
            return;
    }
    // The resolved path is stored, not the typed text, so the caller gets no "~", relative path or
    // file URL.
    m_sDbFn = sPath;
    m_sPasswd = sPasswd;
    m_bUtf8 = true;
    QDialogEx::accept();
}
