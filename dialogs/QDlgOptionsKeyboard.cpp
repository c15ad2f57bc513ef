// The options dialog's Keyboard page: every registered command with its shortcut, the key
// capture on the list, clearing and resetting from the default shortcuts file, the filter
// and the header sorting. Edits live in the rows until accept() applies them.
#include "dialogs/OptionsPage_p.h"
#include "dialogs/QDlgOptions.h"

#include "core/KeyValEntries.h"
#include "core/TextFile.h"
#include "settings/AppActions.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QLineEditQueryInput.h"
#include "widgets/QMsgBox.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/QTreeWidgetEx.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QVBoxLayout>

using namespace options_p;

namespace {

// Column numbers of the command list. They must keep the order of the header texts and of the
// widths in _createKeyboardTabPage. Three columns also hold data under Qt::UserRole: the number as
// an integer, the shortcut in portable form and the command's registry key.
enum : int { ColNo = 0, ColCommand = 1, ColShortcut = 2, ColDescr = 3, ColTag = 4 };

// The keys the list itself is navigated with; they pass on without a hint.
const QVector<int>& navigationKeys()
{
    // Plus, minus and asterisk belong here because a tree view uses them to collapse and expand.
    // captureShortcut consults the list only for a press without modifiers, so Ctrl+Up is not a
    // navigation key and can become a shortcut.
    static const QVector<int> s_vNavigationKeys = {
        Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Left,     Qt::Key_Right, Qt::Key_Up, Qt::Key_Down,
        Qt::Key_Plus,   Qt::Key_Minus,    Qt::Key_Asterisk, Qt::Key_Home,  Qt::Key_End};
    return s_vNavigationKeys;
}

// The file is read and parsed anew on each call, so a caller with many rows should load it once
// and pass the result on, as onResetAllShortcuts does.
_CKeyValEntries loadDefaultShortcuts()
{
    // A missing or unreadable file reads as no defaults.
    return _CKeyValEntries(
        _CTextFile::load(g_xOpt.getDefKeyboardShortcutsFilePath(), QStringLiteral("auto")));
}

} // namespace

QDlgOptions::_CTreeWidgetCommandItem::~_CTreeWidgetCommandItem() = default;

// Orders the rows when the list is sorted. The number column compares the integers kept under
// Qt::UserRole, so 9 comes before 10; as text "10" would come first. The other columns compare the
// bytes of the local encoding, which is case-sensitive: "Zoom" sorts before "about". A row outside
// a tree is compared by number.
bool QDlgOptions::_CTreeWidgetCommandItem::operator<(const QTreeWidgetItem& xOther) const
{
    const QTreeWidget* pTree = treeWidget();
    const int nCol = pTree ? pTree->sortColumn() : 0;
    if (nCol == ColNo)
        return data(ColNo, Qt::UserRole).toInt() < xOther.data(ColNo, Qt::UserRole).toInt();
    return qstrcmp(text(nCol).toLocal8Bit(), xOther.text(nCol).toLocal8Bit()) < 0;
}

// Builds the page in an order that matters: the list is filled before its signals are connected,
// and the status label and buttons, which the connected slots work with, are made before control
// returns to the event loop.
void QDlgOptions::_createKeyboardTabPage()
{
    auto* pPage = new QWidget(this);
    pPage->setObjectName(QStringLiteral("keyboardShortcuts"));

    m_pEdtCmdFilter = new QLineEditQueryInput(pPage);
    m_pEdtCmdFilter->setObjectName(QStringLiteral("Dlg.Options.Keyboard.Filter"));
    m_pEdtCmdFilter->setPlaceholderText(msg("Dlg.Options.Keyboard.Filter", "Filter ..."));
    connect(m_pEdtCmdFilter, &QLineEditQueryInput::search, this, &QDlgOptions::onSearchCommands);

    QLabel* pDescr =
        label(pPage, "Dlg.Options.Keyboard.Descr",
              "To define a keyboard shortcut, select the target item and hit a combination/function key "
              "within the list below.");
    pDescr->setWordWrap(true);

    m_pLstCommands = new QTreeWidgetEx(pPage);
    m_pLstCommands->setObjectName(QStringLiteral("CommandList"));
    m_pLstCommands->setAnimated(false);
    m_pLstCommands->setRootIsDecorated(false);
    m_pLstCommands->setAlternatingRowColors(false);
    m_pLstCommands->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pLstCommands->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pLstCommands->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pLstCommands->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_pLstCommands->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pLstCommands->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pLstCommands->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pLstCommands->setFrameShape(QFrame::StyledPanel);
    m_pLstCommands->setContextMenuPolicy(Qt::CustomContextMenu);
    // The zoom level is a percentage: a size of 16 at 150 gives 24. The conversion cuts fractions,
    // so 15 at 125 gives 18, not 18.75.
    const int nIcon = int(g_xOpt.m_nAppUIIconSizeListItem * g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0);
    m_pLstCommands->setIconSize(QSize(nIcon, nIcon));
    m_pLstCommands->setSortingEnabled(false); // also makes the header unclickable: first
    m_pLstCommands->header()->setSectionsClickable(true);

    const QStringList vHeaders = g_xOpt
                                     .msgOf(QStringLiteral("List.Header.Commands"),
                                            QStringLiteral("No.|Command|Shortcut|Description|Tag"))
                                     .split(QLatin1Char('|'));
    const QStringList vWidths = QStringLiteral("50,150,100,250,150").split(QLatin1Char(','));
    m_pLstCommands->setColumnCount(vHeaders.size());
    // The number of columns comes from the localised header text, so a width is applied only where
    // one is listed; a further column keeps the view's default.
    for (int i = 0; i < vHeaders.size(); ++i) {
        m_pLstCommands->headerItem()->setText(i, vHeaders[i]);
        if (i < vWidths.size())
            m_pLstCommands->setColumnWidth(i, vWidths[i].toInt());
    }
    // Only these two columns are fitted to their contents after a change, by onCommandTextChanged;
    // the others keep the width given above or set by the user.
    m_vAutoFitColumns = {ColNo, ColShortcut};

    // Must come before the connections below. Loading may select a row, and
    // onCurrentCommandChanged would then clear m_pLblCmdStatus, which is not created until later
    // in this function.
    _loadCommands();
    // Key presses reach eventFilter before the list handles them, which lets captureShortcut take
    // a combination that the list would otherwise act on.
    m_pLstCommands->installEventFilter(this);
    connect(m_pLstCommands, &QTreeWidget::currentItemChanged, this, &QDlgOptions::onCurrentCommandChanged);
    connect(m_pLstCommands, &QTreeWidget::itemChanged, this, &QDlgOptions::onCommandTextChanged);
    // Any change to a row makes its cached search text stale. It is dropped here, and
    // onSearchCommands builds it again when next needed.
    connect(m_pLstCommands, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* pRow) { m_mCmdFilterTexts.remove(pRow); });
    connect(m_pLstCommands->header(), &QHeaderView::sectionClicked, this,
            &QDlgOptions::onCommandsListHeaderSectionClicked);
    connect(m_pLstCommands->header(), &QHeaderView::sectionDoubleClicked, this,
            &QDlgOptions::onCommandsListHeaderSectionDoubleClicked);

    m_pLblCmdStatus = new QLabel(pPage);
    m_pLblCmdStatus->setObjectName(QStringLiteral("KeyboardStatus"));
    auto button = [pPage](const char* pszKey, const char* pszDef) {
        auto* pBtn =
            new QPushButtonEx(QString::fromLatin1(pszKey), QString::fromLatin1(pszDef), pPage, false);
        pBtn->setObjectName(QString::fromLatin1(pszKey));
        pBtn->setEnabled(false);
        return pBtn;
    };
    m_pBtnResetShortcut = button("Dlg.Options.Keyboard.Reset", "Reset");
    m_pBtnResetAllShortcuts = button("Dlg.Options.Keyboard.ResetAll", "Reset all");
    m_pBtnClearShortcut = button("Dlg.Options.Keyboard.Clear", "Clear shortcut");
    m_pBtnClearAllShortcuts = button("Dlg.Options.Keyboard.ClearAll", "Clear all");
    connect(m_pBtnResetShortcut, &QPushButton::clicked, this, &QDlgOptions::onResetShortcut);
    connect(m_pBtnResetAllShortcuts, &QPushButton::clicked, this, &QDlgOptions::onResetAllShortcuts);
    connect(m_pBtnClearShortcut, &QPushButton::clicked, this, &QDlgOptions::onClearShortcut);
    connect(m_pBtnClearAllShortcuts, &QPushButton::clicked, this, &QDlgOptions::onClearAllShortcuts);

    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(m_pBtnResetShortcut);
    pButtons->addWidget(m_pBtnResetAllShortcuts);
    pButtons->addStretch(1);
    pButtons->addWidget(m_pBtnClearShortcut);
    pButtons->addWidget(m_pBtnClearAllShortcuts);
    // The stretches share the spare width 1 to 6: a small gap parts the reset buttons from the
    // clear buttons, and the larger rest keeps both pairs to the left.
    pButtons->addStretch(6);

    auto* pLayout = new QVBoxLayout(pPage);
    pLayout->addWidget(pDescr);
    pLayout->addWidget(m_pEdtCmdFilter);
    pLayout->addWidget(_CGuiUtils::blankOverlaid(m_pLstCommands, pPage), 1);
    pLayout->addLayout(pButtons);
    pLayout->addWidget(m_pLblCmdStatus);
    addPage(pPage, msg("Dlg.Options.Keyboard.Caption", "Keyboard"));
}

// Rebuilds the rows from the registered actions, in registry order. Rows outside the command
// prefix are still made, only hidden, so the conflict search in captureShortcut covers them too.
void QDlgOptions::_loadCommands()
{
    // The cache is keyed by row pointers, and clear() deletes the rows. Left in place, an old
    // entry could be found for a new row that happens to get the same address.
    m_mCmdFilterTexts.clear();
    m_pLstCommands->clear();
    // The rows are made apart from the list and added at once: no per-row signals.
    QList<QTreeWidgetItem*> vRows;
    QVector<bool> vHidden; // a row not in a list yet cannot be hidden
    QTreeWidgetItem* pSelect = nullptr;
    int nNo = 0;
    for (const auto& xEntry : appActions().registry()) {
        const QAction* pAction = xEntry.second.data();
        // A command is listed only if it still has an action, a key, a text and a status tip. The
        // running number is raised after this test, so skipped entries leave no gaps in the
        // numbering.
        if (!pAction || xEntry.first.isEmpty() || pAction->text().isEmpty() || pAction->statusTip().isEmpty())
            continue;
        ++nNo;
        auto* pRow = new _CTreeWidgetCommandItem;
        const QKeySequence xKeys = pAction->shortcut();
        pRow->setText(ColNo, QString::number(nNo));
        pRow->setData(ColNo, Qt::UserRole, nNo);
        pRow->setText(ColCommand, pAction->text());
        pRow->setText(ColShortcut, xKeys.toString(QKeySequence::NativeText));
        pRow->setData(ColShortcut, Qt::UserRole, xKeys.toString(QKeySequence::PortableText));
        pRow->setText(ColDescr, pAction->statusTip());
        pRow->setText(ColTag, xEntry.first);
        pRow->setData(ColTag, Qt::UserRole, xEntry.first);
        // An empty prefix shows each command. Otherwise the registry key has to begin with it; the
        // comparison is case-sensitive.
        const bool bVisible = m_sCmdIdPrefix.isEmpty() || xEntry.first.startsWith(m_sCmdIdPrefix);
        vHidden << !bVisible;
        // Only a visible row can be preselected, so a selected key that lies outside the prefix
        // leaves the list without a selection made here.
        if (bVisible && !pSelect && !m_sCmdIdSelected.isEmpty() && xEntry.first == m_sCmdIdSelected)
            pSelect = pRow;
        vRows << pRow;
    }
    m_pLstCommands->addTopLevelItems(vRows);
    // vHidden has one entry for each row of vRows, appended in the same pass, so the index fits
    // both.
    for (int i = 0; i < vRows.size(); ++i) {
        if (vHidden[i])
            vRows[i]->setHidden(true);
    }
    if (pSelect) {
        m_pLstCommands->setCurrentItem(pSelect);
        m_pLstCommands->setFocus(Qt::OtherFocusReason);
    }
}

// Writes the shortcut in both its forms: the native text that is shown and compared for conflicts,
// and the portable text under Qt::UserRole. They must be changed together, or the row would show
// one shortcut and carry another. An empty sequence makes both empty, which is how a shortcut is
// cleared.
void QDlgOptions::setRowShortcut(QTreeWidgetItem* pRow, const QKeySequence& xKeys)
{
    pRow->setText(ColShortcut, xKeys.toString(QKeySequence::NativeText));
    pRow->setData(ColShortcut, Qt::UserRole, xKeys.toString(QKeySequence::PortableText));
}

// Looks the default up by the registry key stored in the tag column. Defaults are read as portable
// text, so the string is stored as it is and converted only for display. An empty default leaves
// the row without a shortcut.
void QDlgOptions::resetRowShortcut(QTreeWidgetItem* pRow, const _CKeyValEntries& xDefaults)
{
    QString sDefault;
    iniGet(xDefaults, pRow->data(ColTag, Qt::UserRole).toString(), sDefault, QString());
    pRow->setText(ColShortcut,
                  QKeySequence(sDefault, QKeySequence::PortableText).toString(QKeySequence::NativeText));
    pRow->setData(ColShortcut, Qt::UserRole, sDefault);
}

// Common end of the shortcut edits: refreshes the buttons and removes an old hint from the status
// line. The button handlers pass true to give the focus back to the list; captureShortcut passes
// false, as the key press came from the list.
void QDlgOptions::afterShortcutEdit(bool bFocusList)
{
    onUpdateBtns();
    m_pLblCmdStatus->clear();
    if (bFocusList)
        m_pLstCommands->setFocus(Qt::OtherFocusReason);
}

bool QDlgOptions::eventFilter(QObject* pObj, QEvent* pEvent)
{
    // Without a current row there is nothing to assign to, so the key press takes the normal way
    // through the base class.
    if (pObj == m_pLstCommands && pEvent->type() == QEvent::KeyPress && m_pLstCommands->currentItem())
        return captureShortcut(static_cast<QKeyEvent*>(pEvent));
    return QDialogEx::eventFilter(pObj, pEvent);
}

// True when the key press is consumed.
bool QDlgOptions::captureShortcut(QKeyEvent* pEvent)
{
    const int nKey = pEvent->key();
    // The keypad flag is removed so that a key on the number pad gives the same shortcut as its
    // twin on the main keyboard, and a bare one counts as having no modifier.
    const Qt::KeyboardModifiers nMods = pEvent->modifiers() & ~Qt::KeypadModifier;
    // A modifier pressed alone is only the start of a combination. It is passed on without a hint,
    // and the key that follows arrives with the modifier set.
    if (nKey == Qt::Key_Shift || nKey == Qt::Key_Control || nKey == Qt::Key_Meta || nKey == Qt::Key_Alt)
        return false;

    // Codes 32 to 126 are the printable ASCII keys. With Shift alone they are ordinary typing, so
    // Shift+A is refused while Ctrl+A, Ctrl+Shift+A and Shift+F5 are accepted. Without a modifier,
    // only keys listed in m_vBareHotKeys are accepted.
    const bool bPrintable = nKey >= 32 && nKey <= 126;
    const bool bAccepted = nMods != Qt::NoModifier ? !(bPrintable && nMods == Qt::ShiftModifier)
                                                   : g_xOpt.m_vBareHotKeys.contains(nKey);
    const bool bNavigation = nMods == Qt::NoModifier && navigationKeys().contains(nKey);
    if (!bAccepted) {
        if (!bNavigation)
            m_pLblCmdStatus->setText(g_xOpt.msgOf(
                QStringLiteral("Info.Hint.InvalidShortcut"),
                QStringLiteral("Invalid shortcut; Please hit a keyboard combination or a function key")));
    } else {
        QTreeWidgetItem* pCur = m_pLstCommands->currentItem();
        const QKeySequence xNew(nKey | int(nMods));
        QTreeWidgetItem* pConflict = nullptr;
        // Searches all the rows, hidden ones included, and stops at the first that has the same
        // keys. The current row is left out, so pressing its own shortcut again raises no
        // question. Rows without a shortcut give an empty sequence and cannot match.
        for (int i = 0; i < m_pLstCommands->topLevelItemCount() && !pConflict; ++i) {
            QTreeWidgetItem* pRow = m_pLstCommands->topLevelItem(i);
            if (pRow != pCur && QKeySequence(pRow->text(ColShortcut), QKeySequence::NativeText) == xNew)
                pConflict = pRow;
        }
        bool bAssign = true;
        if (pConflict) {
            QMsgBox xBox(
                g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.SetHotKeyAnyway"),
                             QStringLiteral("The keyboard shortcut is already in use; Proceed anyway?")),
                QString(), false, 0, this);
            xBox.m_vMsgLines << pConflict->text(ColCommand) << pConflict->text(ColShortcut)
                             << pConflict->text(ColDescr) << pConflict->text(ColTag);
            // Yes takes the shortcut away from the other row before the current one gets it, so
            // the two do not both hold it. Any other answer leaves both rows as they were.
            bAssign = QMsgBox::isYes(xBox.confirm());
            if (bAssign)
                setRowShortcut(pConflict, QKeySequence());
        }
        if (bAssign) {
            setRowShortcut(pCur, xNew);
            afterShortcutEdit(false);
        }
    }
    // Esc and Tab go on to the list and the dialog; so do the navigation keys.
    if (nKey == Qt::Key_Escape || nKey == Qt::Key_Tab || nKey == Qt::Key_Backtab || bNavigation)
        return false;
    // A refused key is consumed as well, so a plain letter brings up the hint and does not start
    // the list's own search by typing.
    return true;
}

void QDlgOptions::onClearShortcut()
{
    if (QTreeWidgetItem* pCur = m_pLstCommands->currentItem())
        setRowShortcut(pCur, QKeySequence());
    afterShortcutEdit(true);
}

namespace {

// The rows "all" acts on: while a prefix or the filter hides rows, only the shown ones,
// so that no shortcut the user cannot see is wiped.
QList<QTreeWidgetItem*> rowsForAll(QTreeWidget* pList)
{
    // Collects the pointers first. If the list is sorted by shortcut, changing a row may move it,
    // and a caller walking the list by index could then miss rows or meet them twice.
    QList<QTreeWidgetItem*> vRows;
    for (int i = 0; i < pList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pRow = pList->topLevelItem(i);
        if (!pRow->isHidden())
            vRows << pRow;
    }
    return vRows;
}

bool confirmed(QWidget* pParent, const char* pszKey, const char* pszDef)
{
    QMsgBox xBox(msg(pszKey, pszDef), QString(), false, 0, pParent);
    return QMsgBox::isYes(xBox.confirm());
}

} // namespace

void QDlgOptions::onClearAllShortcuts()
{
    if (confirmed(this, "Prompt.Confirm.ClearKeyboardShortcuts",
                  "Clearing all existing keyboard shortcuts; Proceed?")) {
        for (QTreeWidgetItem* pRow : rowsForAll(m_pLstCommands))
            setRowShortcut(pRow, QKeySequence());
    }
    // Runs after a refusal too, since the button and the message box have taken the focus from the
    // list.
    afterShortcutEdit(true);
}

void QDlgOptions::onResetShortcut()
{
    if (QTreeWidgetItem* pCur = m_pLstCommands->currentItem())
        resetRowShortcut(pCur, loadDefaultShortcuts());
    afterShortcutEdit(true);
}

void QDlgOptions::onResetAllShortcuts()
{
    if (confirmed(this, "Prompt.Confirm.ResetKeyboardShortcuts",
                  "Reset all keyboard shortcuts to defaults; Proceed?")) {
        // Loaded once for all rows, and only after the user has confirmed.
        const _CKeyValEntries xDefaults = loadDefaultShortcuts();
        for (QTreeWidgetItem* pRow : rowsForAll(m_pLstCommands)) {
            if (!pRow->data(ColTag, Qt::UserRole).toString().isEmpty())
                resetRowShortcut(pRow, xDefaults);
        }
    }
    afterShortcutEdit(true);
}

// Runs for each changed cell. A new shortcut changes both text and data of its row, so the columns
// may be fitted twice for one edit.
void QDlgOptions::onCommandTextChanged()
{
    for (int nCol : qAsConst(m_vAutoFitColumns))
        m_pLstCommands->resizeColumnToContents(nCol);
}

void QDlgOptions::onCurrentCommandChanged(QTreeWidgetItem*)
{
    onUpdateBtns();
    m_pLblCmdStatus->clear();
}

// Shows the rows that contain the pattern in any column, ignoring case, and makes the first of
// them current. An empty pattern shows all the rows without building search texts. If nothing
// matches, the current row is not changed.
void QDlgOptions::onSearchCommands(const QString& sTxtToFind)
{
    const QString sPattern = sTxtToFind.trimmed();
    QTreeWidgetItem* pFirst = nullptr;
    const int nCols = m_pLstCommands->columnCount();
    for (int i = 0; i < m_pLstCommands->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pRow = m_pLstCommands->topLevelItem(i);
        bool bShow = sPattern.isEmpty();
        if (!bShow) {
            // The text of a row is put together on its first search and kept, so later searches
            // need not read the columns again. Empty cells are skipped to avoid double blanks.
            auto it = m_mCmdFilterTexts.find(pRow);
            if (it == m_mCmdFilterTexts.end()) {
                QString sAll;
                for (int c = 0; c < nCols; ++c) {
                    const QString sText = pRow->text(c);
                    if (sText.isEmpty())
                        continue;
                    if (!sAll.isEmpty())
                        sAll += QLatin1Char(' ');
                    sAll += sText;
                }
                it = m_mCmdFilterTexts.insert(pRow, sAll);
            }
            // The columns are joined with single blanks, so a pattern may reach across them: a row
            // with "Save" and "Ctrl+S" side by side is found by "save ctrl".
            bShow = it->contains(sPattern, Qt::CaseInsensitive);
        }
        // Equal values mean that the row is hidden but should show, or is shown but should hide.
        // Only then is it touched, which spares the view needless updates.
        if (pRow->isHidden() == bShow)
            pRow->setHidden(!bShow);
        if (bShow && !pFirst)
            pFirst = pRow;
    }
    if (pFirst)
        m_pLstCommands->setCurrentItem(pFirst);
}

// The first click on a header turns sorting on, ascending by that column. Once it is on, this
// returns early and the view handles further clicks itself, including the change of direction.
void QDlgOptions::onCommandsListHeaderSectionClicked(int iLogicalIndex)
{
    if (iLogicalIndex < 0 || iLogicalIndex >= m_pLstCommands->columnCount() ||
        m_pLstCommands->isSortingEnabled())
        return;
    m_pLstCommands->setSortingEnabled(true);
    m_pLstCommands->sortByColumn(iLogicalIndex, Qt::AscendingOrder);
}

// A double click leaves the sorted state. Turning sorting off does not restore the earlier order,
// so the rows are built again in registry order.
void QDlgOptions::onCommandsListHeaderSectionDoubleClicked(int iLogicalIndex)
{
    if (iLogicalIndex < 0 || iLogicalIndex >= m_pLstCommands->columnCount() ||
        !m_pLstCommands->isSortingEnabled())
        return;
    m_pLstCommands->setSortingEnabled(false);
    _loadCommands();
    // Turning sorting off has made the header unclickable again; without this line no later click
    // could start sorting.
    m_pLstCommands->header()->setSectionsClickable(true);
}
