// The unlink, unlabel and select-attachments pickers.
#include "dialogs/QDlgPickEntries.h"

#include "model/DbItem.h"
#include "panes/QDbAttachmentList.h"
#include "panes/QDbCategoryList.h"
#include "panes/QDbItemLinkList.h"
#include "panes/QDbOutlineView.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QPushButtonEx.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The twins' frame: title, description, the list pane, the multi-select tip, OK and Cancel.
void layOutListPicker(QDialogEx* pDlg, QWidget* pList, const QString& sTitle, const QString& sDescr)
{
    pDlg->setWindowTitle(sTitle);
    auto* pDescr = new QLabel(sDescr, pDlg);
    pDescr->setObjectName(QStringLiteral("Descr"));
    pDescr->setWordWrap(true);
    // The cast gives null for a widget that isn't a QFrame; the box border is then left out and
    // the rest of the layout is unaffected.
    auto* pFrame = qobject_cast<QFrame*>(pList);
    if (pFrame)
        pFrame->setFrameShape(QFrame::Box);
    auto* pTip =
        new QLabel(g_xOpt.msgOf(QStringLiteral("Info.Hint.MultiSelect"),
                                QStringLiteral("Tip: use Ctrl+click or Shift+click for multi-selecting.")),
                   pDlg);
    pTip->setObjectName(QStringLiteral("Tip"));
    QPushButtonEx* pOk = QPushButtonEx::okBtn(pDlg);
    pOk->setObjectName(QStringLiteral("OK"));
    QPushButtonEx* pCancel = QPushButtonEx::cancelBtn(pDlg);
    pCancel->setObjectName(QStringLiteral("Cancel"));
    // QDialog::accept is virtual, so this connection runs the override of the actual dialog, which
    // collects the selection first. Connecting to the base class lets both pickers share this
    // function.
    QObject::connect(pOk, &QPushButton::clicked, pDlg, &QDialog::accept);
    QObject::connect(pCancel, &QPushButton::clicked, pDlg, &QDialog::reject);
    auto* pBtns = new QHBoxLayout;
    pBtns->addWidget(pTip);
    pBtns->addStretch();
    pBtns->addWidget(pOk);
    pBtns->addWidget(pCancel);
    // Becomes the top-level layout of the dialog. A widget can have only one, so this function
    // must be called once per dialog.
    auto* pMain = new QVBoxLayout(pDlg);
    pMain->addWidget(pDescr);
    // The layout takes the widget returned by blankOverlaid, not pList itself. Stretch 1 gives the
    // list the spare height, while the description and the button row keep theirs.
    pMain->addWidget(_CGuiUtils::blankOverlaid(pList, pDlg), 1);
    pMain->addLayout(pBtns);
    pDlg->resize(_CGuiUtils::sizeOfWidget(pDlg, 0.5, 0.5, true));
}
} // namespace

// The pane is a child of the dialog and is destroyed with it. The dialog passes pDb on to the pane
// and keeps no pointer of its own.
QDlgUnlinkInfoItem::QDlgUnlinkInfoItem(QWidget* pParent, _CDbItem* pDb, const QStringList& vQsfPaths)
    : QDialogEx(pParent)
{
    m_pList = new QDbItemLinkList(this, pDb);
    m_pList->setObjectName(QStringLiteral("Links"));
    m_pList->loadItemLinks(vQsfPaths, false);
    layOutListPicker(
        this, m_pList,
        g_xOpt.msgOf(QStringLiteral("Dlg.UnlinkItems.Caption"), QStringLiteral("Unlink info items")),
        g_xOpt.msgOf(QStringLiteral("Dlg.UnlinkItems.Descr"),
                     QStringLiteral("The following directly linked info items can be unlinked.")));
}

// OK stays enabled without a selection, so an accepted dialog can still report an empty list, and
// the opener has to handle that. After Cancel the list is empty as well, so only the result of
// exec() tells the two apart.
void QDlgUnlinkInfoItem::accept()
{
    m_vChosen.clear();
    m_pList->getSelectedItems(m_vChosen);
    QDialogEx::accept();
}

// Works like the unlink picker, with a pane of labels in place of linked items; the shared layout
// function does the rest.
QDlgUnlabelInfoItem::QDlgUnlabelInfoItem(QWidget* pParent, _CDbItem* pDb, const QStringList& vQsfPaths)
    : QDialogEx(pParent)
{
    m_pList = new QDbCategoryList(this, pDb);
    m_pList->setObjectName(QStringLiteral("Labels"));
    m_pList->loadCategories(vQsfPaths);
    layOutListPicker(
        this, m_pList,
        g_xOpt.msgOf(QStringLiteral("Dlg.Unlabel.Caption"), QStringLiteral("Unlabel info item")),
        g_xOpt.msgOf(QStringLiteral("Dlg.Unlabel.Descr"),
                     QStringLiteral("Please select one or more labels to remove from on the currently "
                                    "selected info items.")));
}

void QDlgUnlabelInfoItem::accept()
{
    // Cleared first so that the result holds the current selection alone, even if accept() runs
    // more than once.
    m_vChosen.clear();
    m_pList->getSelectedItems(m_vChosen);
    QDialogEx::accept();
}

// Builds the outline on the left and the attachments of its current item on the right. All
// connections are made before the first item is set, so that a trigger sent at that point already
// reaches both slots.
QDlgSelectAttachments::QDlgSelectAttachments(QWidget* pParent, _CDbItem* pDb, const QString& /*sName*/,
                                             const QString& sCaption, const QString& sDescr,
                                             const QString& sQsfPath, bool bMultiSelect)
    : QDialogEx(pParent), m_pDb(pDb)
{
    setWindowTitle(sCaption.isEmpty() ? g_xOpt.msgOf(QStringLiteral("Dlg.SelectAttachment.Caption"),
                                                     QStringLiteral("Select attachment(s)"))
                                      : sCaption);
    auto* pDescr = new QLabel(sDescr, this);
    pDescr->setObjectName(QStringLiteral("Descr"));

    m_pOutline = new QDbOutlineView(this, pDb, false);
    m_pOutline->setObjectName(QStringLiteral("Outline"));
    m_pOutline->setFrameShape(QFrame::StyledPanel);
    m_pOutline->m_bEditable = false;
    m_pFiles = new QDbAttachmentList(this, pDb, false, false);
    m_pFiles->setObjectName(QStringLiteral("Attachments"));
    m_pFiles->setFrameShape(QFrame::StyledPanel);
    // ExtendedSelection allows Ctrl and Shift ranges; SingleSelection holds the result to one
    // attachment at most.
    m_pFiles->setSelectionMode(bMultiSelect ? QAbstractItemView::ExtendedSelection
                                            : QAbstractItemView::SingleSelection);

    m_pBtnOk = QPushButtonEx::okBtn(this);
    m_pBtnOk->setObjectName(QStringLiteral("OK"));
    QPushButtonEx* pClose = QPushButtonEx::closeBtn(this);
    pClose->setObjectName(QStringLiteral("Close"));
    connect(m_pBtnOk, &QPushButton::clicked, this, &QDlgSelectAttachments::accept);
    connect(pClose, &QPushButton::clicked, this, &QDialog::reject);

    // Qt calls slots in the order they were connected. onTriggerItem therefore reloads the
    // attachments before onUpdateButtons reads the selection; swapped, the OK state would be
    // computed from the previous item's list.
    connect(m_pOutline, QOverload<const QString&, const QString&>::of(&QDbOutlineView::itemTrigger), this,
            &QDlgSelectAttachments::onTriggerItem);
    connect(m_pOutline, QOverload<const QString&, const QString&>::of(&QDbOutlineView::itemTrigger), this,
            &QDlgSelectAttachments::onUpdateButtons);
    connect(m_pFiles, &QTreeWidget::itemSelectionChanged, this, &QDlgSelectAttachments::onUpdateButtons);
    // The signal's path argument is dropped; accept() reads the selection from the list instead.
    connect(m_pFiles, QOverload<const QString&>::of(&QDbAttachmentList::itemDoubleClicked), this,
            &QDlgSelectAttachments::accept);

    auto* pLists = new QHBoxLayout;
    pLists->setSpacing(4);
    pLists->addWidget(_CGuiUtils::blankOverlaid(m_pOutline, this));
    pLists->addWidget(_CGuiUtils::blankOverlaid(m_pFiles, this));
    auto* pBtns = new QHBoxLayout;
    pBtns->addStretch();
    pBtns->addWidget(m_pBtnOk);
    pBtns->addWidget(pClose);
    auto* pMain = new QVBoxLayout(this);
    pMain->addWidget(pDescr);
    pMain->addLayout(pLists, 1);
    pMain->addLayout(pBtns);

    // OK starts disabled: with no item found nothing would be chosen.
    m_pBtnOk->setEnabled(false);
    // The outline is asked for its child items before itemOf() looks up the starting item. If the
    // lookup finds nothing, no item is set here and the attachment list isn't loaded for it.
    m_pOutline->ensureChildItems(static_cast<QTreeWidgetItem*>(nullptr), false);
    if (QTreeWidgetItem* p = m_pOutline->itemOf(sQsfPath, true))
        m_pOutline->setCurItem(p, true);
    // Sets the OK state from the actual selections, whether or not setting the item above sent a
    // trigger.
    onUpdateButtons();
    resize(_CGuiUtils::sizeOfWidget(this, 0.6, 0.6, true));
}

// The child panes are destroyed by the base class, after this destructor has finished and the
// members are gone. A selection signal sent during that teardown would otherwise call slots of a
// half-destroyed dialog.
QDlgSelectAttachments::~QDlgSelectAttachments()
{
    m_pOutline->disconnect(this);
    m_pFiles->disconnect(this);
}

void QDlgSelectAttachments::onTriggerItem(const QString& sCurrentPath, const QString& /*sPreviousPath*/)
{
    // An empty path, or one for which the database returns no folder, leaves the attachments of
    // the previous item on display.
    if (!m_pDb || sCurrentPath.isEmpty() || !m_pDb->getFolder(sCurrentPath))
        return;
    // reloadItems() takes no path, so the pane's own path has to be set before the call.
    m_pFiles->m_sQsfPath = sCurrentPath;
    m_pFiles->reloadItems(false);
}

void QDlgSelectAttachments::onUpdateButtons()
{
    if (!m_pDb)
        return;
    // OK needs at least one attachment and exactly one outline item. Three attachments with one
    // item enable it; the same three with two items do not. The files are queried with the same
    // arguments as in accept(), so the button reflects what would be returned.
    QStringList vFiles;
    m_pFiles->getSelectedItems(vFiles, true);
    QStringList vItems;
    m_pOutline->selectedInfoItems(vItems);
    m_pBtnOk->setEnabled(!vFiles.isEmpty() && vItems.size() == 1);
}

void QDlgSelectAttachments::accept()
{
    // The result is rebuilt from the attachment list alone; the outline selection has no part in
    // it.
    m_vChosen.clear();
    m_pFiles->getSelectedItems(m_vChosen, true);
    QDialogEx::accept();
}
