// The custom icon dialog.
#include "dialogs/QDlgCustomIcon.h"

#include "core/LocalFile.h"
#include "settings/AppActions.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/QLineEditQueryInput.h"
#include "widgets/QMsgBox.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/UiChoices.h"

#include <QAbstractItemDelegate>
#include <QActionGroup>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

namespace {
// Lists a database's custom icons, changes them on request and hands back the id of the one
// chosen. Each row carries its icon id under Qt::UserRole, written by appendIcon and read by idOf,
// and the button handlers pass that id to the database. Import, delete and replace then alter just
// the rows concerned, while sorting by date rebuilds the list. Export and Delete work on the
// selection, but Replace and accept work on the current row, and onUpdateButtons enables the
// buttons to match. Once a file or folder chooser has closed, its handler ends with reactivate.
const QString& imageFilter()
{
    // "(*.*)" would hide files without a dot.
    static const QString s_sFilter =
        QStringLiteral("Images (*.png *.jpeg *.jpg *.gif *.svg *.bmp *.webp);;All files (*)");
    return s_sFilter;
}

// Reads back the long that appendIcon stored, so -1 survives the round trip and callers can test
// for it. Data that does not convert to a number gives 0.
_TIconID idOf(const QListWidgetItem* pItem)
{
    bool bOk = false;
    const qlonglong n = pItem->data(Qt::UserRole).toLongLong(&bOk);
    return bOk ? static_cast<_TIconID>(static_cast<long>(n)) : 0;
}

// Used both as the fallback caption in appendIcon and for a caption the user has emptied, so the
// two cases look alike in the list.
QString untitled()
{
    return g_xOpt.msgOf(QStringLiteral("Info.Misc.Untitled"), QStringLiteral("Untitled"));
}
} // namespace

// The order matters here: the list, the sort button and the sort actions must exist before
// onSortByDateAdded runs, and all the buttons before onUpdateButtons does.
QDlgCustomIcon::QDlgCustomIcon(QWidget* pParent, _CDbItem* pDb) : QDialogEx(pParent), m_pDb(pDb)
{
    // The signals' argument types, for string-based connections and queued delivery.
    qRegisterMetaType<_TIconID>("_TIconID");
    qRegisterMetaType<std::vector<_TIconID>>("std::vector<_TIconID>");
    setWindowTitle(g_xOpt.msgOf(QStringLiteral("Dlg.CustomIcons.Caption"), QStringLiteral("Custom icons")));

    m_pIcons = new QListWidget(this);
    m_pIcons->setObjectName(QStringLiteral("Icons"));
    m_pIcons->setFrameShape(QFrame::StyledPanel);
    m_pIcons->setViewMode(QListView::ListMode);
    m_pIcons->setMovement(QListView::Static);
    m_pIcons->setFlow(QListView::TopToBottom);
    m_pIcons->setWrapping(true);
    m_pIcons->setSelectionRectVisible(true);
    // With automatic sorting off, rows keep the order in which they were added, which the date
    // order relies on. The alphabetical sorts are therefore one-time operations, and an icon
    // imported later goes to the end.
    m_pIcons->setSortingEnabled(false);
    m_pIcons->setResizeMode(QListView::Adjust);
    m_pIcons->setSpacing(2);
    // Double-click is left out of the edit triggers because it accepts the dialog (see the
    // itemDoubleClicked connection below).
    m_pIcons->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    m_pIcons->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_pIcons->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The zoom level is a percentage and the result is cut to whole pixels: 22 at 125 gives 27.5,
    // so 27.
    const int nSide =
        static_cast<int>(g_xOpt.m_nAppUIIconSizeListItem * g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0);
    m_pIcons->setIconSize(QSize(nSide, nSide));
    m_pIcons->setAttribute(Qt::WA_MacShowFocusRect, false);
    reloadIconList();

    m_pFilter = new QLineEditQueryInput(this);
    m_pFilter->setObjectName(QStringLiteral("Filter"));
    m_pFilter->setPlaceholderText(
        g_xOpt.msgOf(QStringLiteral("Dlg.CustomIcons.Filter"), QStringLiteral("Filter ...")));
    m_pFilter->setMinimumWidth(_CGuiUtils::sizeOfWidget(m_pFilter, 0.2, 0, true).width());
    m_pFilter->setMaximumWidth(_CGuiUtils::sizeOfWidget(m_pFilter, 0.3, 0, true).width());
    m_pFilter->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_pFilter, &QLineEditQueryInput::search, this, &QDlgCustomIcon::onFindIcon);

    m_pNoMatch = new QLabel(
        g_xOpt.msgOf(QStringLiteral("Dlg.CustomIcons.NoMatch"), QStringLiteral("No icons matched")), this);
    m_pNoMatch->setObjectName(QStringLiteral("NoMatch"));
    m_pNoMatch->hide();

    m_pSortAscending =
        appActions().createActionForPopup(QStringLiteral("Dlg.CustomIcons.AlphabetAscending"),
                                          QStringLiteral("Sort by alphabet, Ascending"), true, this);
    m_pSortDescending =
        appActions().createActionForPopup(QStringLiteral("Dlg.CustomIcons.AlphabetDescending"),
                                          QStringLiteral("Sort by alphabet, Descending"), true, this);
    m_pSortByDate =
        appActions().createActionForPopup(QStringLiteral("Dlg.CustomIcons.SortByDateAdded"),
                                          QStringLiteral("Sort by date added, Ascending"), true, this);
    connect(m_pSortAscending, &QAction::triggered, this, &QDlgCustomIcon::onSortAlphabetAscending);
    connect(m_pSortDescending, &QAction::triggered, this, &QDlgCustomIcon::onSortAlphabetDescending);
    connect(m_pSortByDate, &QAction::triggered, this, &QDlgCustomIcon::onSortByDateAdded);
    // In an exclusive group, checking one action unchecks the others, so the sort handlers set
    // only their own check mark.
    auto* pGroup = new QActionGroup(this);
    pGroup->setExclusive(true);
    auto* pMenu = new QMenu(this);
    for (QAction* p : {m_pSortAscending, m_pSortDescending, m_pSortByDate}) {
        pGroup->addAction(p);
        pMenu->addAction(p);
    }
    m_pSort = new QPushButtonEx(this, false);
    m_pSort->setObjectName(QStringLiteral("Sort"));
    m_pSort->setMinimumWidth(160);
    m_pSort->setMenu(pMenu);
    // Sets the button's text and check mark for the initial order and loads the rows, so the
    // button never starts without a caption.
    onSortByDateAdded();

    auto button = [this](const char* pszObj, const char* pszKey, const char* pszDef) {
        auto* p = new QPushButtonEx(QString::fromLatin1(pszKey), QString::fromUtf8(pszDef), this, false);
        p->setObjectName(QString::fromLatin1(pszObj));
        return p;
    };
    m_pImport = button("Import", "Dlg.CustomIcons.Import", "Import ...|Import image files as icons");
    m_pExport =
        button("Export", "Dlg.CustomIcons.Export", "Export ...|Export selected icons to local directory ");
    m_pDelete = button("Delete", "Dlg.CustomIcons.Delete", "Delete ...|Delete selected icons from database");
    m_pReplace =
        button("Replace", "Dlg.CustomIcons.Replace", "Replace ...|Replace current icon with image file");
    m_pApply = button("Apply", "Dlg.CustomIcons.Apply", "Apply|Apply current icon to info items");
    m_pApply->setDefault(true);
    QPushButtonEx* pClose = QPushButtonEx::closeBtn(this);
    connect(m_pImport, &QPushButton::clicked, this, &QDlgCustomIcon::onImport);
    connect(m_pExport, &QPushButton::clicked, this, &QDlgCustomIcon::onExport);
    connect(m_pDelete, &QPushButton::clicked, this, &QDlgCustomIcon::onDelete);
    connect(m_pReplace, &QPushButton::clicked, this, &QDlgCustomIcon::onReplace);
    connect(m_pApply, &QPushButton::clicked, this, &QDlgCustomIcon::accept);
    connect(pClose, &QPushButton::clicked, this, &QDialog::reject);

    connect(m_pIcons, &QListWidget::itemDoubleClicked, this, &QDlgCustomIcon::accept);
    // closeEditor comes after the delegate has committed the text, so the slot can read the new
    // caption from the item. It is also emitted when editing is cancelled, and then the slot sees
    // the old caption. The connection belongs to this delegate object: installing another one
    // would need a new connection.
    connect(m_pIcons->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            &QDlgCustomIcon::onIconLabelTextEdited);
    connect(m_pIcons, &QListWidget::itemSelectionChanged, this, &QDlgCustomIcon::onUpdateButtons);

    auto* pTop = new QHBoxLayout;
    pTop->addWidget(m_pFilter);
    pTop->addWidget(m_pNoMatch);
    pTop->addStretch();
    pTop->addWidget(m_pSort);
    auto* pBtns = new QHBoxLayout;
    for (QPushButton* p : {m_pImport, m_pExport, m_pDelete, m_pReplace})
        pBtns->addWidget(p);
    pBtns->addStretch();
    pBtns->addWidget(m_pApply);
    pBtns->addWidget(pClose);
    auto* pMain = new QVBoxLayout(this);
    pMain->addLayout(pTop);
    pMain->addWidget(_CGuiUtils::blankOverlaid(m_pIcons, this));
    pMain->addLayout(pBtns);

    // No selection signal has reached the slot yet, so the initial button states are set by hand.
    onUpdateButtons();
    resize(_CGuiUtils::sizeOfWidget(this, 0.5, 0.5, true));
}

// Deletes every item, so QListWidgetItem pointers taken earlier are invalid afterwards. Without a
// database the list just stays empty.
void QDlgCustomIcon::reloadIconList()
{
    m_pIcons->clear();
    if (!m_pDb)
        return;
    std::vector<_TIconID> vIds;
    m_pDb->selectCustomIcons(vIds);
    for (_TIconID n : vIds)
        appendIcon(n);
}

// Adds one row at the end without looking at the current sort order or the filter text.
void QDlgCustomIcon::appendIcon(_TIconID nId)
{
    if (!m_pDb)
        return;
    const QString sCaption = m_pDb->getCustomIconHint(nId, untitled());
    auto* pItem = new QListWidgetItem(sCaption);
    pItem->setToolTip(sCaption);
    const QIcon xIcon = m_pDb->loadCustomIcon(nId, QIcon());
    // An icon that cannot be loaded still gets its row, with the caption alone, so it can be
    // selected, replaced or deleted.
    if (!xIcon.isNull())
        pItem->setIcon(xIcon);
    pItem->setData(Qt::UserRole, QVariant::fromValue(static_cast<long>(nId)));
    // List items are not editable by default; without this flag the edit triggers set in the
    // constructor would have no effect.
    pItem->setFlags(pItem->flags() | Qt::ItemIsEditable);
    m_pIcons->addItem(pItem);
}

// Works in three steps: clean the name, swap the extension, shorten the title. For example, the
// caption "a/b.txt" with the extension "png" becomes "a_b.txt", then "a_b", then "a_b.png".
QString QDlgCustomIcon::exportFileNameOf(const QString& sCaption, const QString& sDefault,
                                         const QString& sExt)
{
    auto clean = [](const QString& s) {
        QString sOut;
        sOut.reserve(s.size());
        for (const QChar c : s)
            sOut +=
                (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
                    ? QLatin1Char('_')
                    : c;
        // Leading dots and blanks are dropped after the separators were replaced, so "../a" turns
        // first into ".._a" and then into "_a".
        int i = 0;
        while (i < sOut.size() && (sOut.at(i) == QLatin1Char('.') || sOut.at(i).isSpace()))
            ++i;
        return sOut.mid(i);
    };
    QString sName = clean(sCaption.isEmpty() ? sDefault : sCaption);
    // A caption such as ".." is not empty but has nothing left after cleaning, so the default is
    // tried here and cleaned the same way.
    if (sName.isEmpty())
        sName = clean(sDefault);
    QString sTitle = _CLocalFile::titleOf(sName);
    const QString sDotExt = sExt.isEmpty() ? QString() : QLatin1Char('.') + sExt;
    // At most 200 bytes, cut between characters.
    while (!sTitle.isEmpty() && (sTitle + sDotExt).toUtf8().size() > 200) {
        // The limit counts UTF-8 bytes but chop removes UTF-16 units, hence the re-encoding on
        // each pass. With ".png" taking 4 bytes, 196 remain for the title: 65 characters of 3
        // bytes each (195) fit, 66 do not.
        sTitle.chop(1);
        // A character outside the basic plane takes two units. If the chop removed its second
        // half, the first half must go too, or the name would end in a broken character.
        if (!sTitle.isEmpty() && sTitle.at(sTitle.size() - 1).isHighSurrogate())
            sTitle.chop(1);
    }
    if (sTitle.isEmpty())
        sTitle = sDefault;
    return sTitle + sDotExt;
}

void QDlgCustomIcon::onUpdateButtons()
{
    const int nSelected = m_pIcons->selectedItems().size();
    m_pExport->setEnabled(nSelected > 0);
    m_pDelete->setEnabled(nSelected > 0);
    // Replace and Apply act on the current item, not on the selection, so one selected row is not
    // enough: there must be a current item as well.
    const bool bOne = nSelected == 1 && m_pIcons->currentItem();
    m_pReplace->setEnabled(bOne);
    m_pApply->setEnabled(bOne);
}

void QDlgCustomIcon::onSortAlphabetAscending()
{
    m_pSort->setText(m_pSortAscending->text());
    // setChecked does not emit triggered, so calling this slot from code does not make it run
    // again.
    m_pSortAscending->setChecked(true);
    m_pIcons->sortItems(Qt::AscendingOrder);
}

void QDlgCustomIcon::onSortAlphabetDescending()
{
    m_pSort->setText(m_pSortDescending->text());
    m_pSortDescending->setChecked(true);
    m_pIcons->sortItems(Qt::DescendingOrder);
}

void QDlgCustomIcon::onSortByDateAdded()
{
    m_pSort->setText(m_pSortByDate->text());
    m_pSortByDate->setChecked(true);
    // The dates themselves are not compared: the order is the one in which selectCustomIcons
    // returns the ids, and only a reload restores it after an alphabetical sort.
    reloadIconList();
}

// Hides the rows that do not match instead of removing them, so clearing the text brings them all
// back. With the captions "Car", "Home" and "Phone", the text "HO" leaves the last two visible and
// makes "Home" current.
void QDlgCustomIcon::onFindIcon(const QString& sText)
{
    bool bAny = false;
    for (int i = 0; i < m_pIcons->count(); ++i) {
        QListWidgetItem* pItem = m_pIcons->item(i);
        const QString sCaption = pItem->text();
        const bool bMatch =
            sText.isEmpty() || (!sCaption.isEmpty() && sCaption.contains(sText, Qt::CaseInsensitive));
        m_pIcons->setRowHidden(i, !bMatch);
        // Only the first match becomes current. This also selects it, which in turn updates the
        // buttons.
        if (bMatch && !bAny)
            m_pIcons->setCurrentItem(pItem);
        bAny = bAny || bMatch;
    }
    // An empty list has no match either, so the label then shows even for an empty text.
    m_pNoMatch->setVisible(!bAny);
}

void QDlgCustomIcon::onIconLabelTextEdited()
{
    QListWidgetItem* pItem = m_pIcons->currentItem();
    if (!pItem || !m_pDb)
        return;
    // Taken before the placeholder is set: an emptied caption is stored as empty, while the row
    // shows the untitled text.
    const QString sTyped = pItem->text();
    if (sTyped.isEmpty())
        pItem->setText(untitled());
    (void)m_pDb->setHint(m_pDb->getCustomIconPath(idOf(pItem), true), sTyped);
}

// Brings the dialog back to the front after a chooser or message box, whether or not the user
// cancelled it.
void QDlgCustomIcon::reactivate()
{
    show();
    raise();
    activateWindow();
}

void QDlgCustomIcon::onImport()
{
    const QStringList vFiles = _CUiChoices::getOpenFileNames(
        this, g_xOpt.msgOf(QStringLiteral("Dlg.OpenFile.InsertIcons"), QStringLiteral("Import custom icons")),
        g_xOpt.getPathToAppSubDir(g_xOpt.m_sAppPathIconsExtra), imageFilter());
    if (!vFiles.isEmpty() && m_pDb) {
        // The folder of the last chosen file becomes the starting folder for the next import or
        // replace.
        g_xOpt.m_sAppPathIconsExtra = _CLocalFile::parentOf(vFiles.last());
        _CProgressIndicator xProgress(QStringLiteral("Import icons"), vFiles.size());
        for (const QString& sFile : vFiles) {
            // Stopping here keeps the icons imported so far; nothing is rolled back.
            if (!xProgress.stepIt(QFileInfo(sFile).fileName(), true, 1))
                break;
            // Passing -1 instead of an existing id adds a new icon. A result of -1 means the file
            // gave no icon, and the loop goes on with the next file.
            const _TIconID nId = m_pDb->replaceCustomIcon(-1, sFile);
            if (nId != -1)
                appendIcon(nId);
        }
    }
    reactivate();
}

void QDlgCustomIcon::onExport()
{
    // The ids are collected before the folder chooser opens, so the export works on the selection
    // as it was when the button was clicked. Rows with the id -1 are left out.
    std::vector<_TIconID> vIds;
    for (const QListWidgetItem* p : m_pIcons->selectedItems()) {
        const _TIconID n = idOf(p);
        if (n != -1)
            vIds.push_back(n);
    }
    if (vIds.empty() || !m_pDb)
        return;
    const QString sChosen = _CUiChoices::getExistingDirectory(
        this,
        g_xOpt.msgOf(QStringLiteral("Dlg.BrowseFolder.ExportIcons"),
                     QStringLiteral("Export custom icons ...")),
        g_xOpt.m_sAppPathUserFiles, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (!sChosen.isEmpty()) {
        const QString sFolder = _CLocalFile::eliminateTrailingSlashes(sChosen);
        g_xOpt.m_sAppPathUserFiles = sFolder;
        // Resolved once so that it can be compared with each target's folder below, whatever
        // symbolic links the chosen path contains.
        const QString sCanonicalFolder = QDir(sFolder).canonicalPath();
        _CProgressIndicator xProgress(QStringLiteral("Export icons"), static_cast<long>(vIds.size()));
        int nDone = 0;
        for (_TIconID nId : vIds) {
            const QString sPath = m_pDb->getCustomIconPath(nId, true);
            if (!xProgress.stepIt(_CLocalFile::leafOf(sPath), true, 1))
                break;
            // The stored file's title serves twice, as the fallback for a missing hint and as the
            // default file name; its extension is kept for the exported file.
            const QString sBase = _CLocalFile::titleOf(sPath);
            const QString sName = exportFileNameOf(m_pDb->getCustomIconHint(nId, sBase), sBase,
                                                   _CLocalFile::extOf(sPath, false));
            const QString sTarget = _CLocalFile::concatenate(sFolder, sName, QStringLiteral("/"));
            // Checks the finished path, independently of the cleaning in exportFileNameOf: the
            // target's parent must resolve to exactly the chosen folder, or this icon is skipped.
            if (QFileInfo(QFileInfo(sTarget).absolutePath()).canonicalFilePath() != sCanonicalFolder) {
                qWarning().noquote() << "Export icons: target outside the chosen folder skipped:" << sTarget;
                continue;
            }
            // Two icons with the same caption and extension lead to the same target, so the second
            // one asks about the file just written. Answering no skips that icon only.
            if (QFileInfo(sTarget).isFile()) {
                QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.OverwriteFile"),
                                          QStringLiteral("File already exists; Overwrite it?")));
                xBox.m_vMsgLines << sTarget;
                if (!QMsgBox::isYes(xBox.confirm()))
                    continue;
            }
            if (m_pDb->catchFile(sPath, sTarget) > 0)
                ++nDone;
        }
        if (nDone > 0) {
            QString sMsg = g_xOpt.msgOf(
                QStringLiteral("Prompt.Info.ExportIconsDone"),
                QStringLiteral(
                    "%nDone% icon(s) successfully exported as .bmp files in the specified directory."));
            sMsg.replace(QStringLiteral("%nDone%"), QString::number(nDone));
            QMsgBox xBox(sMsg);
            xBox.m_vMsgLines << sFolder;
            xBox.info();
        }
    }
    reactivate();
}

void QDlgCustomIcon::onDelete()
{
    if (g_xOpt.m_bAppPromptOnCustomIconsDeletion) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.DeleteIcons"),
                                  QStringLiteral("Deleting the selected custom icon(s); Proceed?")));
        if (!QMsgBox::isYes(xBox.confirm()))
            return;
    }
    std::vector<_TIconID> vIds;
    // selectedItems returns a separate list of pointers, so deleting items inside the loop does
    // not disturb it. Deleting an item also takes its row out of the widget, and its id must be
    // read first. Rows with the id -1 stay.
    for (QListWidgetItem* p : m_pIcons->selectedItems()) {
        const _TIconID n = idOf(p);
        if (n == -1)
            continue;
        vIds.push_back(n);
        delete p;
    }
    if (m_pDb)
        m_pDb->removeCustomIcons(vIds);
    // Emitted after the database call, so receivers find the removal already attempted there.
    emit customIconDeleted(vIds);
    // The button states also depend on the current row, which itemSelectionChanged does not
    // report, so they are computed again.
    onUpdateButtons();
}

void QDlgCustomIcon::onReplace()
{
    // This pointer is held while the file chooser is open, so the list must not be reloaded in the
    // meantime.
    QListWidgetItem* pItem = m_pIcons->currentItem();
    if (pItem && m_pDb) {
        const QString sFile = _CUiChoices::getOpenFileName(
            this,
            g_xOpt.msgOf(QStringLiteral("Dlg.OpenFile.ReplaceIcon"), QStringLiteral("Replace icon with ...")),
            g_xOpt.getPathToAppSubDir(g_xOpt.m_sAppPathIconsExtra), imageFilter());
        if (!sFile.isEmpty()) {
            const _TIconID nId = m_pDb->replaceCustomIcon(idOf(pItem), sFile);
            if (nId != -1) {
                // The picture is read back from the database instead of the chosen file, so the
                // row shows what was stored.
                const QIcon xIcon = m_pDb->loadCustomIcon(nId, QIcon());
                if (!xIcon.isNull())
                    pItem->setIcon(xIcon);
                emit customIconReplaced(nId, sFile);
            }
        }
    }
    reactivate();
}

// Reached from Apply, its default Enter key and a double-click on a row. The id is set before the
// base class closes the dialog, so the caller can read it once exec() returns.
void QDlgCustomIcon::accept()
{
    if (QListWidgetItem* pItem = m_pIcons->currentItem())
        m_nSelectedIconID = idOf(pItem);
    QDialogEx::accept();
}
