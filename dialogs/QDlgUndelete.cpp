// The recycle-bin browser.
#include "dialogs/QDlgUndelete.h"

#include "core/DateTimeSmart.h"
#include "core/LocalFile.h"
#include "model/DbItem.h"
#include "panes/QDbAttachmentList.h"
#include "panes/QDbOutlineView.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QPushButtonEx.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Shows an outline beside the file list of the folder chosen in it and puts selected trashed
// entries back. A trigger in the outline goes to onTriggerItem(), which reloads the files and the
// status line, and then to onUpdateButtons(), which enables the two restore buttons by what is
// trashed. Each restore slot changes the database first, then refreshes its own pane, records the
// old path for the caller and sets the buttons again. An event filter on both panes remembers
// which one had the focus last, for onDelPermanently().
QDlgUndelete::QDlgUndelete(QWidget* pParent, _CDbItem* pDb, const QString& sQsfPath)
    : QDialogEx(pParent), m_pDb(pDb)
{
    setWindowTitle(g_xOpt.msgOf(QStringLiteral("Dlg.Undelete.Caption"), QStringLiteral("Undelete items")));

    // The badge size scaled by the zoom in percent and cut to whole pixels: 16 at 150 gives 24, 10
    // at 125 gives 12.
    const int nBadge = int(g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0 * g_xOpt.m_nAppUIIconSizeBadge);
    QString sDescr = g_xOpt.msgOf(QStringLiteral("Dlg.Undelete.Descr"),
                                  QStringLiteral("Trashed entries marked with %sIconFn%"));
    sDescr.replace(QStringLiteral("%sIconFn%"),
                   QStringLiteral("<img src = '%1' style = 'margin-top: 5px; width:%2px; height:%3px;'/>")
                       .arg(g_xOpt.getImgFilePathByKey(QStringLiteral("Badge.Trashed")))
                       .arg(nBadge)
                       .arg(nBadge),
                   Qt::CaseSensitive);
    auto* pDescr = new QLabel(QStringLiteral("<div>%1</div>").arg(sDescr), this);
    pDescr->setObjectName(QStringLiteral("Descr"));
    pDescr->setTextFormat(Qt::RichText);

    m_pOutline = new QDbOutlineView(this, pDb, true);
    m_pOutline->setObjectName(QStringLiteral("Outline"));
    m_pOutline->setFrameShape(QFrame::StyledPanel);
    // Watched for FocusIn, as the file list is below; see eventFilter().
    m_pOutline->installEventFilter(this);
    m_pOutline->m_bEditable = false;
    m_pOutline->showLines(true);

    m_pFiles = new QDbAttachmentList(this, pDb, true, false);
    m_pFiles->setObjectName(QStringLiteral("Files"));
    m_pFiles->setFrameShape(QFrame::StyledPanel);
    m_pFiles->installEventFilter(this);

    m_pStatus = new QLabel(this);
    m_pStatus->setObjectName(QStringLiteral("Status"));
    m_pBtnFolders = new QPushButtonEx(QStringLiteral("Dlg.Undelete.Folders"),
                                      QStringLiteral("Undelete folders|Put selected folders back"), this);
    m_pBtnFolders->setObjectName(QStringLiteral("UndeleteFolders"));
    m_pBtnFiles = new QPushButtonEx(QStringLiteral("Dlg.Undelete.Files"),
                                    QStringLiteral("Undelete files|Put selected files back"), this);
    m_pBtnFiles->setObjectName(QStringLiteral("UndeleteFiles"));
    QPushButtonEx* pClose = QPushButtonEx::closeBtn(this);
    pClose->setObjectName(QStringLiteral("Close"));

    auto* pLists = new QHBoxLayout;
    pLists->setSpacing(4);
    pLists->addWidget(_CGuiUtils::blankOverlaid(m_pOutline, this));
    pLists->addWidget(_CGuiUtils::blankOverlaid(m_pFiles, this));
    auto* pBtns = new QHBoxLayout;
    pBtns->addWidget(m_pStatus);
    pBtns->addStretch();
    pBtns->addWidget(m_pBtnFolders);
    pBtns->addWidget(m_pBtnFiles);
    pBtns->addStretch();
    pBtns->addWidget(pClose);
    auto* pMain = new QVBoxLayout(this);
    pMain->addWidget(pDescr);
    pMain->addLayout(pLists, 1);
    pMain->addLayout(pBtns);

    connect(m_pOutline, QOverload<const QString&, const QString&>::of(&QDbOutlineView::itemTrigger), this,
            &QDlgUndelete::onTriggerItem);
    // Slots run in the order they were connected, so the buttons are judged after onTriggerItem()
    // has loaded the files of the new folder.
    connect(m_pOutline, QOverload<const QString&, const QString&>::of(&QDbOutlineView::itemTrigger), this,
            &QDlgUndelete::onUpdateButtons);
    connect(m_pFiles, &QTreeWidget::itemSelectionChanged, this, &QDlgUndelete::onUpdateButtons);
    connect(m_pBtnFolders, &QPushButton::clicked, this, &QDlgUndelete::onUndeleteFld);
    connect(m_pBtnFiles, &QPushButton::clicked, this, &QDlgUndelete::onUndeleteFile);
    connect(pClose, &QPushButton::clicked, this, &QDialog::accept);

    // The cast names the overload that takes a tree item; onUndeleteFld() uses the one that takes
    // a path. This and the selection come after the connections, so that a trigger they cause
    // reaches the slots.
    m_pOutline->ensureChildItems(static_cast<QTreeWidgetItem*>(nullptr), false);
    selectFolder(sQsfPath);
    onUpdateButtons();
    resize(_CGuiUtils::sizeOfWidget(this, 0.6, 0.6, true));
}

QDlgUndelete::~QDlgUndelete()
{
    // The panes are child widgets and are deleted by the base destructor, when the members of this
    // class are already gone. A slot called then would work on destroyed members.
    m_pOutline->disconnect(this);
    m_pFiles->disconnect(this);
}

void QDlgUndelete::selectFolder(const QString& sQsfPath)
{
    // A path without an item in the outline leaves the current selection as it is.
    if (QTreeWidgetItem* p = m_pOutline->itemOf(sQsfPath, true))
        m_pOutline->setCurItem(p, true);
}

void QDlgUndelete::onTriggerItem(QString sCurItem, QString /*sPrevItem*/)
{
    // Without a database, or for a path that is not a folder in it, the files and status of the
    // previous folder stay on show.
    if (!m_pDb || sCurItem.isEmpty() || !m_pDb->getFolder(sCurItem))
        return;
    // Must be set before the reload, which is not told the folder in any other way.
    m_pFiles->m_sQsfPath = sCurItem;
    m_pFiles->reloadItems(true);
    const QDateTime tModified = QDateTime::fromTime_t(uint(m_pDb->getModifyTime(sCurItem)));
    m_pStatus->setText(
        g_xOpt.msgOf(QStringLiteral("Dlg.Undelete.DateModified"), QStringLiteral("Last modified")) +
        QStringLiteral(": ") + _CDateTimeSmart(tModified).smartString());
}

void QDlgUndelete::onUpdateButtons()
{
    if (!m_pDb)
        return;
    m_pBtnFolders->setEnabled(m_pDb->isTrashed(m_pOutline->curPath()));
    QStringList vFiles;
    m_pFiles->getSelectedItems(vFiles, true);
    bool bAny = false;
    for (const QString& s : qAsConst(vFiles)) {
        // One trashed file in the selection is enough: with three selected and the second trashed,
        // the loop stops there and the button is enabled.
        if (m_pDb->isTrashed(s)) {
            bAny = true;
            break;
        }
    }
    m_pBtnFiles->setEnabled(bAny);
}

void QDlgUndelete::onUndeleteFld()
{
    const QString sPath = m_pOutline->curPath();
    if (sPath.isEmpty() || !m_pDb || !m_pDb->isTrashed(sPath))
        return;
    QString sNewName;
    // On failure nothing is refreshed or recorded. On success sNewName receives the name of the
    // restored entry, which need not be the one in sPath.
    if (!m_pDb->undeleteEntry(sPath, &sNewName))
        return;
    // The trailing slash is removed first so that the parent is the folder above. If b in folder a
    // comes back as b1, the children of a are brought up to date and b1 is selected in it.
    const QString sParent = _CLocalFile::parentOf(_CLocalFile::eliminateTrailingSlashes(sPath));
    m_pOutline->ensureChildItems(sParent, false);
    selectFolder(_CLocalFile::concatenate(sParent, sNewName));
    m_vUndeletedFolders << sPath;
    onUpdateButtons();
}

void QDlgUndelete::onUndeleteFile()
{
    if (!m_pDb || !m_pOutline)
        return;
    QStringList vFiles;
    m_pFiles->getSelectedItems(vFiles, true);
    for (const QString& s : qAsConst(vFiles)) {
        // A file that cannot be restored is skipped and the rest still get their turn; only
        // successes are recorded.
        if (!s.isEmpty() && m_pDb->undeleteEntry(s))
            m_vUndeletedFiles << s;
    }
    // Reloaded once after the loop, which works on its own copy of the paths.
    m_pFiles->reloadItems(true);
    onUpdateButtons();
}

bool QDlgUndelete::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The focus moves on when a button is clicked, so the last focused list has to be remembered
    // here. The event itself is passed on.
    if (pEvent->type() == QEvent::FocusIn)
        m_pLastFocused = qobject_cast<QWidget*>(pWatched);
    return QDialogEx::eventFilter(pWatched, pEvent);
}

void QDlgUndelete::onDelPermanently()
{
    // Null until one of the lists has had the focus, and again if that widget is deleted, as the
    // member is a QPointer.
    if (!m_pLastFocused)
        return;
    if (m_pLastFocused == m_pOutline)
        m_pOutline->deleteItemPermanently();
    else if (m_pLastFocused == m_pFiles)
        m_pFiles->delAttachmentsPermanently();
}
