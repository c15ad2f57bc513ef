// The open-with dialog.
#include "dialogs/QDlgOpenAttachWith.h"

#include "core/LocalFile.h"
#include "settings/AppSettings.h"
#include "widgets/FileIconUtils.h"
#include "widgets/GuiUtils.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/QTreeWidgetEx.h"
#include "widgets/UiChoices.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Lets the user pick a program from a remembered list, type its path or browse for it; the line
// edit is where all three meet, and accept() takes its text as the result. Making a row current
// copies its path into the line edit, and each text change re-evaluates the OK button. Browsing,
// deleting and choosing a row write to g_xOpt at once, so Cancel discards only the result, not
// those changes.
QDlgOpenAttachWith::QDlgOpenAttachWith(QWidget* pParent) : QDialogEx(pParent)
{
    setWindowTitle(
        g_xOpt.msgOf(QStringLiteral("Dlg.OpenWith.Caption"), QStringLiteral("Open attachment with ...")));

    m_pPrograms = new QTreeWidgetEx(this);
    m_pPrograms->setObjectName(QStringLiteral("Programs"));
    m_pPrograms->setAnimated(false);
    m_pPrograms->setHeaderHidden(false);
    m_pPrograms->setRootIsDecorated(false);
    m_pPrograms->setAlternatingRowColors(false);
    m_pPrograms->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pPrograms->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pPrograms->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pPrograms->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_pPrograms->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pPrograms->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pPrograms->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pPrograms->setFrameShape(QFrame::Panel);
    m_pPrograms->setContextMenuPolicy(Qt::CustomContextMenu);
    // The zoom level is a percentage: a size of 16 at 125 gives 20. The cast drops any fraction.
    const int nIcon =
        static_cast<int>(g_xOpt.m_nAppUIIconSizeListItem * g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0);
    m_pPrograms->setIconSize(QSize(nIcon, nIcon));
    // One translatable string carries all the headers, and the number of its parts sets the column
    // count.
    const QStringList vHeaders =
        g_xOpt.msgOf(QStringLiteral("List.Header.Programs"), QStringLiteral("Filename|Location"))
            .split(QLatin1Char('|'));
    m_pPrograms->setColumnCount(vHeaders.size());
    m_pPrograms->setHeaderLabels(vHeaders);
    const QStringList vWidths = QStringLiteral("150,250").split(QLatin1Char(','));
    // Stops at the shorter list, so a translation with a different number of headers cannot index
    // past the widths.
    for (int i = 0; i < vHeaders.size() && i < vWidths.size(); ++i)
        m_pPrograms->setColumnWidth(i, vWidths[i].toInt());
    // Filled before the signals are connected, so loading the rows cannot change the line edit or
    // the settings.
    for (const QString& sPath : qAsConst(g_xOpt.m_vRelationAttachmentOpenWithPrograms))
        addProgramItem(sPath);

    m_pProgram = new QLineEdit(this);
    m_pProgram->setObjectName(QStringLiteral("Program"));
    auto* pRecent = new QLabel(
        g_xOpt.msgOf(QStringLiteral("Dlg.OpenWith.Recently"), QStringLiteral("Programs recently used")),
        this);
    pRecent->setBuddy(m_pPrograms);
    auto* pSpecify = new QLabel(g_xOpt.msgOf(QStringLiteral("Dlg.OpenWith.Specify"),
                                             QStringLiteral("Open attachment with the program below")),
                                this);
    pSpecify->setBuddy(m_pProgram);

    m_pRemove = new QPushButtonEx(QStringLiteral("Dlg.OpenWith.Remove"),
                                  QStringLiteral("Remove|Remove selected item(s)"), this);
    m_pRemove->setObjectName(QStringLiteral("Remove"));
    QPushButtonEx* pBrowse = QPushButtonEx::browseBtn(this);
    m_pOk = QPushButtonEx::okBtn(this);
    QPushButtonEx* pCancel = QPushButtonEx::cancelBtn(this);

    auto* pProgramRow = new QHBoxLayout;
    pProgramRow->addWidget(m_pProgram);
    pProgramRow->addWidget(pBrowse);
    auto* pBtns = new QHBoxLayout;
    pBtns->addWidget(m_pRemove);
    pBtns->addStretch();
    pBtns->addWidget(m_pOk);
    pBtns->addWidget(pCancel);
    auto* pMain = new QVBoxLayout(this);
    pMain->addWidget(pRecent);
    pMain->addWidget(_CGuiUtils::blankOverlaid(m_pPrograms, this));
    pMain->addWidget(pSpecify);
    pMain->addLayout(pProgramRow);
    pMain->addLayout(pBtns);

    connect(m_pProgram, &QLineEdit::textChanged, this, &QDlgOpenAttachWith::onUpdateButtons);
    // Both slots hang on the same signal and run in the order of connection: the path reaches the
    // line edit first, then the buttons are updated.
    connect(m_pPrograms, &QTreeWidget::currentItemChanged, this, &QDlgOpenAttachWith::onProgramItemClicked);
    connect(m_pPrograms, &QTreeWidget::currentItemChanged, this, &QDlgOpenAttachWith::onUpdateButtons);
    connect(m_pRemove, &QPushButton::clicked, this, &QDlgOpenAttachWith::onDelete);
    connect(pBrowse, &QPushButton::clicked, this, &QDlgOpenAttachWith::onBrowse);
    connect(m_pOk, &QPushButton::clicked, this, &QDlgOpenAttachWith::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(_CGuiUtils::sizeOfWidget(this, 0.4, 1.0 / 3.0, true));
    m_pProgram->setText(g_xOpt.m_sRelationAttachmentOpenWithLastInvoked);
    // Needed although textChanged is connected: when the remembered program is empty, setText()
    // changes nothing and emits nothing, and the buttons would keep their initial state.
    onUpdateButtons();
}

QDlgOpenAttachWith::~QDlgOpenAttachWith()
{
    // The list is a child widget, deleted by the base destructor after this class's part is gone;
    // a row change reported then would run slots on a half-destroyed dialog.
    disconnect(m_pPrograms, nullptr, this, nullptr);
}

QTreeWidgetItem* QDlgOpenAttachWith::addProgramItem(const QString& sPath)
{
    const QFileInfo xInfo(sPath);
    // Constructing the item with the tree as parent appends it as the last row and gives the tree
    // ownership.
    auto* pItem = new QTreeWidgetItem(m_pPrograms);
    // baseName() stops at the first dot, so "tool.v2.exe" is listed as "tool"; the second column
    // tells such programs apart.
    pItem->setText(0, xInfo.baseName());
    pItem->setText(1, xInfo.filePath());
    pItem->setIcon(0, _CFileIconUtils::getFileIconByLocalPath(sPath));
    // Keeps the path exactly as passed in; the slots read it from here, not from the display
    // texts.
    pItem->setData(0, Qt::UserRole, sPath);
    return pItem;
}

void QDlgOpenAttachWith::onUpdateButtons()
{
    m_pOk->setEnabled(!m_pProgram->text().isEmpty());
    m_pRemove->setEnabled(m_pPrograms->currentItem() != nullptr);
}

void QDlgOpenAttachWith::onProgramItemClicked(QTreeWidgetItem* pItem)
{
    // Null arrives when the list is left without a current row; the line edit then keeps its text.
    if (!pItem)
        return;
    const QString sPath = pItem->data(0, Qt::UserRole).toString();
    m_pProgram->setText(sPath);
    g_xOpt.m_sRelationAttachmentOpenWithLastInvoked = sPath;
}

void QDlgOpenAttachWith::onBrowse()
{
    // "(*.*)" would hide programs without a dot in their name.
    const QString sChosen = _CUiChoices::getOpenFileName(
        QMainWndBase::s_pMainWnd,
        g_xOpt.msgOf(QStringLiteral("Dlg.OpenWith.Caption"), QStringLiteral("Open attachment with ...")),
        _CLocalFile::dirOf(m_pProgram->text(), false), QStringLiteral("Programs (*)"));
    // An empty path, or one that is not a file, such as a folder, leaves the settings, the list
    // and the line edit as they were.
    if (!sChosen.isEmpty() && QFileInfo(sChosen).isFile()) {
        g_xOpt.m_vRelationAttachmentOpenWithPrograms.append(sChosen);
        // The new row is not made current, so the path has to be put into the line edit
        // separately.
        addProgramItem(sChosen);
        m_pProgram->setText(sChosen);
    }
    // The file picker is given the main window as parent, not this dialog, so the dialog is
    // brought back to the front whether or not a file was chosen.
    show();
    raise();
    activateWindow();
}

void QDlgOpenAttachWith::onDelete()
{
    QTreeWidgetItem* pItem = m_pPrograms->currentItem();
    if (!pItem)
        return;
    QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.DeleteProgram"),
                              QStringLiteral("Deleting the selected program(s) from the list; Proceed?")));
    xBox.withoutCancel();
    // Any answer but yes leaves both the list and the settings alone.
    if (!QMsgBox::isYes(xBox.confirm()))
        return;
    // Copied out first, because the item that holds the path is deleted below.
    const QString sPath = pItem->data(0, Qt::UserRole).toString();
    g_xOpt.m_vRelationAttachmentOpenWithPrograms.removeAll(sPath);
    // Deleting the item also takes its row out of the tree. If the view moves on to a neighbouring
    // row, the connected slots put that row's path into the line edit.
    delete pItem;
    // Run once the row is really gone, so that Remove is disabled when the list has become empty.
    onUpdateButtons();
}

void QDlgOpenAttachWith::accept()
{
    // Taken from the line edit and not from the current row, so a typed path works without being
    // in the list.
    m_sProgram = m_pProgram->text();
    QDialogEx::accept();
}
