// The backup dialog.
#include "dialogs/QDlgBackupDb.h"

#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/UiChoices.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Lets the user choose the folder and naming options for a backup and shows the resulting file
// name as they change. The three inputs feed getBackupFn(), which both the preview and accept()
// call, so they follow the same rules. The dialog only works out the name and keeps it in
// m_sBackupFn; accept() copies no database and saves no setting. The database may be null, in
// which case the name stays empty.
QDlgBackupDb::QDlgBackupDb(QWidget* pParent, const _CDbItem* pDb) : QDialogEx(pParent), m_pDb(pDb)
{
    setWindowTitle(g_xOpt.msgOf(QStringLiteral("Dlg.Backup.Caption"),
                                QStringLiteral("Create backup for current database")));

    auto* pFolderBox = new QGroupBox(this);
    m_pFolder = new QLineEdit(pFolderBox);
    m_pFolder->setObjectName(QStringLiteral("Folder"));
    // Typing is blocked, so after the dialog opens the path changes only through Browse.
    m_pFolder->setReadOnly(true);
    // A folder from the settings wins. Without one the database's own directory is proposed, with
    // symbolic links resolved, so a linked database gets the directory of the real file. With
    // neither, the field stays empty.
    QString sFolder = g_xOpt.m_sBackupCustomPath;
    if (sFolder.isEmpty() && m_pDb)
        sFolder = QFileInfo(m_pDb->dbFilePath()).canonicalPath();
    m_pFolder->setText(sFolder);
    auto* pFolderLabel = new QLabel(g_xOpt.msgOf(QStringLiteral("Dlg.Backup.CustomPath"),
                                                 QStringLiteral("Directory to save backup files")),
                                    pFolderBox);
    pFolderLabel->setBuddy(m_pFolder);
    QPushButtonEx* pBrowse = QPushButtonEx::browseBtn(pFolderBox);
    auto* pFolderRow = new QHBoxLayout;
    pFolderRow->addWidget(m_pFolder);
    pFolderRow->addWidget(pBrowse);
    auto* pFolderLayout = new QVBoxLayout(pFolderBox);
    pFolderLayout->addWidget(pFolderLabel);
    pFolderLayout->addLayout(pFolderRow);

    auto* pChecks = new QGroupBox(this);
    m_pDateStamp = new QCheckBox(g_xOpt.msgOf(QStringLiteral("Dlg.Backup.Datestamp"),
                                              QStringLiteral("Insert date stamp into backup filename")),
                                 pChecks);
    m_pDateStamp->setObjectName(QStringLiteral("Datestamp"));
    m_pDateStamp->setChecked(g_xOpt.m_bBackupInsertDateStamp);
    m_pKeepSuffix = new QCheckBox(g_xOpt.msgOf(QStringLiteral("Dlg.Backup.KeepSuffix"),
                                               QStringLiteral("Keep .kvx suffix in backup filename")),
                                  pChecks);
    m_pKeepSuffix->setObjectName(QStringLiteral("KeepSuffix"));
    m_pKeepSuffix->setChecked(g_xOpt.m_bBackupKeepKvxExt);
    auto* pChecksLayout = new QVBoxLayout(pChecks);
    pChecksLayout->addWidget(m_pDateStamp);
    pChecksLayout->addWidget(m_pKeepSuffix);

    auto* pNameBox = new QGroupBox(
        g_xOpt.msgOf(QStringLiteral("Dlg.Backup.Filename"), QStringLiteral("Backup filename")), this);
    m_pPreview = new QLabel(pNameBox);
    m_pPreview->setObjectName(QStringLiteral("Preview"));
    auto* pNameLayout = new QVBoxLayout(pNameBox);
    pNameLayout->addWidget(m_pPreview);

    QPushButtonEx* pOk = QPushButtonEx::okBtn(this);
    QPushButtonEx* pCancel = QPushButtonEx::cancelBtn(this);
    pOk->setDefault(true);
    auto* pBtns = new QHBoxLayout;
    pBtns->addStretch();
    pBtns->addWidget(pOk);
    pBtns->addWidget(pCancel);

    auto* pMain = new QVBoxLayout(this);
    pMain->addWidget(pFolderBox);
    pMain->addWidget(pChecks);
    pMain->addSpacing(10);
    pMain->addWidget(pNameBox);
    pMain->addSpacing(10);
    pMain->addStretch();
    pMain->addLayout(pBtns);

    // textChanged also fires when code sets the text, so a folder picked in onBrowse() refreshes
    // the preview without a further call.
    connect(m_pFolder, &QLineEdit::textChanged, this, &QDlgBackupDb::onUpdFnPreview);
    connect(m_pDateStamp, &QCheckBox::stateChanged, this, &QDlgBackupDb::onUpdFnPreview);
    connect(m_pKeepSuffix, &QCheckBox::stateChanged, this, &QDlgBackupDb::onUpdFnPreview);
    connect(pBrowse, &QPushButton::clicked, this, &QDlgBackupDb::onBrowse);
    connect(pOk, &QPushButton::clicked, this, &QDlgBackupDb::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The fields were filled before the signals were connected, so the first preview has to be
    // requested here.
    onUpdFnPreview();
    resize(_CGuiUtils::sizeOfWidget(this, 0.4, 0.25, true));
}

// Builds the name from the present state of the controls and stores nothing, so it can be called
// at any time once they exist. The folder is trimmed for the name but not in the field.
QString QDlgBackupDb::getBackupFn() const
{
    if (!m_pDb)
        return QString();
    return _CDbTableOps::makeBackupFn(*m_pDb, m_pFolder->text().trimmed(), m_pDateStamp->isChecked(),
                                      m_pKeepSuffix->isChecked());
}

void QDlgBackupDb::onUpdFnPreview()
{
    m_pPreview->setText(getBackupFn());
}

void QDlgBackupDb::onBrowse()
{
    QString sStart = m_pFolder->text();
    // An empty field would give the chooser no starting point, so it opens in the home directory.
    if (sStart.isEmpty())
        sStart = QDir::homePath();
    const QString sChosen = _CUiChoices::getExistingDirectory(
        QMainWndBase::s_pMainWnd,
        g_xOpt.msgOf(QStringLiteral("Dlg.BrowseFolder.CustomBakDir"),
                     QStringLiteral("Choose a directory to keep backup files")),
        sStart, QFileDialog::ShowDirsOnly);
    // A cancelled chooser returns an empty string, and the folder shown before is kept.
    if (!sChosen.isEmpty())
        m_pFolder->setText(sChosen);
    // The chooser belongs to the main window and not to this dialog, so the dialog is shown,
    // raised and activated again, after a cancel too.
    show();
    raise();
    activateWindow();
}

void QDlgBackupDb::accept()
{
    // Computed afresh from the controls instead of being read from the preview label, and stored
    // before the base class closes the dialog.
    m_sBackupFn = getBackupFn();
    QDialogEx::accept();
}
