// The picker of info items.
#include "dialogs/QDlgBrowseOutline.h"

#include "core/LocalFile.h"
#include "dialogs/BrowseFrame_p.h"
#include "dialogs/DialogParts_p.h"
#include "editors/FindOptions.h"
#include "editors/QPanelFindReplace.h"
#include "model/DbItem.h"
#include "model/DbItems.h"
#include "model/MainWndDb.h"
#include "model/UserAbort.h"
#include "panes/QDbOutlineView.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QPushButtonEx.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

// Runs a dialog in which a switcher row, a page of m_pStack and an entry of m_vDbs with the same
// index stand for one database. addOutline() appends to all three together, and the index lookups
// depend on that. Choosing a row turns the page, and row changes, item triggers and finished
// searches end in updateOk(), which decides whether OK is enabled. Return and double click obey
// that button too. Edits go straight to the current outline and are noted in m_vModifiedDbFiles,
// while accept() copies the choice into the result fields.
QString QDlgBrowseOutline::s_sLastPattern;

using dialog_parts::sameDbFile;

// The outlines are mounted last, because selecting a row runs onSwitchDb() and updateOk(), which
// need the stack, the buttons and their connections to exist already.
QDlgBrowseOutline::QDlgBrowseOutline(QWidget* pParent, _CDbItem* pDb, const QString& /*sName*/,
                                     const QString& sCaption, const QString& sDescr)
    : QDialogEx(pParent)
{
    setWindowTitle(sCaption.isEmpty() ? g_xOpt.msgOf(QStringLiteral("Dlg.BrowseOutline.Caption"),
                                                     QStringLiteral("Browse outline"))
                                      : sCaption);
    _CBrowseFrame xFrame(this, sDescr);

    m_pSwitcher = new QListWidget(this);
    m_pSwitcher->setObjectName(QStringLiteral("Databases"));
    m_pSwitcher->setFlow(QListView::TopToBottom);
    m_pSwitcher->setWrapping(false);
    m_pSwitcher->setFocusPolicy(Qt::WheelFocus);
    m_pSwitcher->setAttribute(Qt::WA_MacShowFocusRect, false);
    connect(m_pSwitcher, &QListWidget::currentRowChanged, this, &QDlgBrowseOutline::onSwitchDb);

    m_pStack = new QStackedWidget(this);
    m_pStack->setObjectName(QStringLiteral("Outlines"));
    const char* const vEditTexts[] = {
        "New child|Create a child info item", "New before|Create a sibling info item above",
        "New after|Create a sibling info item below", "Delete|Delete selected info item(s)"};
    xFrame.addSearchAndButtons(this, QStringLiteral("PanelOutlineTreeFind"), s_sLastPattern,
                               "Dlg.BrowseOutline", vEditTexts);
    // xFrame is local to the constructor, so the pointers to the widgets it made are copied into
    // members for the slots to use later.
    m_pFind = xFrame.pFind;
    m_pBtnNewChild = xFrame.pBtnNewChild;
    m_pBtnNewBefore = xFrame.pBtnNewBefore;
    m_pBtnNewAfter = xFrame.pBtnNewAfter;
    m_pBtnDelete = xFrame.pBtnDelete;
    m_pBtnOk = xFrame.pBtnOk;
    m_pBtnCancel = xFrame.pBtnCancel;
    connect(m_pFind, &QPanelFindReplace::findNext, this, &QDlgBrowseOutline::onFindNext);
    connect(m_pBtnNewChild, &QPushButton::clicked, this, &QDlgBrowseOutline::onNewChild);
    connect(m_pBtnNewBefore, &QPushButton::clicked, this, &QDlgBrowseOutline::onNewBefore);
    connect(m_pBtnNewAfter, &QPushButton::clicked, this, &QDlgBrowseOutline::onNewAfter);
    connect(m_pBtnDelete, &QPushButton::clicked, this, &QDlgBrowseOutline::onDeleteInfoItem);
    connect(m_pBtnOk, &QPushButton::clicked, this, &QDlgBrowseOutline::accept);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &QDlgBrowseOutline::reject);

    QWidget* pSwitcherWrap = _CGuiUtils::blankOverlaid(m_pSwitcher, this);
    // With a single database the list is hidden but still filled, since curDb() finds the database
    // through the list's current row.
    pSwitcherWrap->setVisible(pDb == nullptr);
    auto* pTreeCol = new QVBoxLayout;
    pTreeCol->addWidget(_CGuiUtils::blankOverlaid(m_pStack, this), 1);
    pTreeCol->addWidget(m_pFind);
    auto* pTrees = new QHBoxLayout;
    // Stretch factors 2 and 10 give the switcher about a sixth of the width (2 of 12) when it is
    // visible.
    pTrees->addWidget(pSwitcherWrap, 2);
    pTrees->addLayout(pTreeCol, 10);
    auto* pLeft = new QVBoxLayout;
    pLeft->addWidget(xFrame.pDescr);
    pLeft->addLayout(pTrees, 1);
    QVBoxLayout* pRight = xFrame.rightColumn(true, 60);
    for (QPushButtonEx* p : {m_pBtnNewChild, m_pBtnNewBefore, m_pBtnNewAfter, m_pBtnDelete})
        p->setVisible(false); // no outline is editable until setReadonly(false)
    auto* pMain = new QHBoxLayout(this);
    pMain->addLayout(pLeft, 1);
    pMain->addLayout(pRight);
    resize(_CGuiUtils::sizeOfWidget(this, 0.5, 2.0 / 3.0, true));

    mountDbOutline(pDb);
}

QDlgBrowseOutline::~QDlgBrowseOutline()
{
    // The child widgets are deleted by the base class destructor, when members such as m_vDbs and
    // m_mInitPaths are already gone. A row change or item trigger sent at that time would run a
    // slot on destroyed members, so the connections are cut here.
    for (int i = 0; i < m_pStack->count(); ++i)
        m_pStack->widget(i)->disconnect(this);
    m_pSwitcher->disconnect(this);
}

// Fills the dialog once, at construction. A given database gets the only outline and row 0;
// otherwise each open database gets one, preset to the item its main window view shows. With
// neither a database nor a main window the dialog stays empty and OK disabled.
void QDlgBrowseOutline::mountDbOutline(_CDbItem* pDb)
{
    int iSelect = 0;
    QMainWndBase* pMain = QMainWndBase::s_pMainWnd;
    if (pDb) {
        addOutline(pDb);
    } else if (pMain) {
        const QStringList vFiles = pMain->getMountedDbs();
        for (int i = 0; i < vFiles.size(); ++i) {
            _CDbItem* p = _CMainWndDb::db(i);
            if (!p)
                continue;
            addOutline(p);
            const QString sCur = pMain->dbView(i) ? pMain->curInfoItemOfView(i) : QString();
            if (!sCur.isEmpty()) {
                // addOutline() has just appended, so the last index is the page of this database,
                // even when an earlier null entry was skipped and i has run ahead.
                QDbOutlineView* pView = outlineAt(m_vDbs.size() - 1);
                if (QTreeWidgetItem* pItem = pView->itemOf(sCur, true))
                    pView->setCurItem(pItem, true);
                // Remembered even when the outline has no item for the path, so the allow rules
                // still have a starting point to judge by.
                m_mInitPaths.insert(p, sCur);
            }
        }
        const _CDbItem* pCur = _CMainWndDb::db(-1);
        iSelect = pCur ? pMain->posOfDb(pCur->dbFilePath()) : -1;
    }
    // Making the row current turns the stack page through onSwitchDb(). An index of -1 selects
    // nothing.
    if (iSelect >= 0 && iSelect < m_pSwitcher->count())
        m_pSwitcher->setCurrentRow(iSelect);
    updateOk();
}

void QDlgBrowseOutline::addOutline(_CDbItem* pDb)
{
    auto* pView = new QDbOutlineView(m_pStack, pDb, false);
    pView->setFrameShape(QFrame::StyledPanel);
    pView->m_bEditable = false;
    connect(pView, &QDbOutlineView::infoItemRenamed, this, &QDlgBrowseOutline::onItemRenamed);
    connect(pView, QOverload<const QString&, const QString&>::of(&QDbOutlineView::itemTrigger), this,
            &QDlgBrowseOutline::onItemTrigger);
    connect(pView, QOverload<const QString&, int>::of(&QDbOutlineView::itemDoubleClicked), this,
            &QDlgBrowseOutline::onDoubleClicked);
    pView->ensureChildItems(static_cast<QTreeWidgetItem*>(nullptr), false);
    // The page and the database are added before the list row, so a row change reported by the
    // list finds both at that index.
    m_pStack->addWidget(pView);
    m_vDbs << pDb;

    const QString sFile = pDb->dbFilePath();
    auto* pRow = new QListWidgetItem(QFileInfo(sFile).baseName(), m_pSwitcher);
    pRow->setToolTip(sFile);
    // The row shows only the base name, which two files in different folders can share. The full
    // path is kept as the key that posOfDb() compares.
    pRow->setData(Qt::UserRole, sFile);
    pRow->setIcon(g_xOpt.iconByKey(QStringLiteral("List.Item.KvxDb"), QSize()));
}

// Reaches only the outlines mounted so far, which after construction are all of them. accept()
// reads the mode back from the current outline to decide which result field to fill.
void QDlgBrowseOutline::setMultiSelect(bool bMulti)
{
    for (int i = 0; i < m_pStack->count(); ++i)
        outlineAt(i)->setSelectionMode(bMulti ? QAbstractItemView::ExtendedSelection
                                              : QAbstractItemView::SingleSelection);
}

void QDlgBrowseOutline::setReadonly(bool bReadonly)
{
    for (QPushButtonEx* p : {m_pBtnNewChild, m_pBtnNewBefore, m_pBtnNewAfter, m_pBtnDelete})
        p->setVisible(!bReadonly);
    for (int i = 0; i < m_pStack->count(); ++i) {
        QDbOutlineView* pView = outlineAt(i);
        // Editing in place needs both the caller's permission and a writable outline:
        // setReadonly(false) leaves a read-only one uneditable.
        pView->m_bEditable = !bReadonly && !pView->isReadonly();
    }
}

void QDlgBrowseOutline::setInitPath(const QString& sQsfPath)
{
    setInitPath(static_cast<_CDbItem*>(nullptr), sQsfPath);
}

// Sets the item that the allow rules are measured from and selects it if its outline is mounted.
// Without a given or a current database nothing happens.
void QDlgBrowseOutline::setInitPath(_CDbItem* pDb, const QString& sQsfPath)
{
    if (!pDb)
        pDb = curDb();
    if (!pDb)
        return;
    // Stored before the item is selected, so that a trigger raised by the selection is already
    // judged against the new path.
    m_mInitPaths.insert(pDb, sQsfPath);
    const int i = m_vDbs.indexOf(pDb);
    if (i < 0)
        return;
    QDbOutlineView* pView = outlineAt(i);
    if (QTreeWidgetItem* pItem = pView->itemOf(sQsfPath, true))
        pView->setCurItem(pItem, true);
    // Called directly because the item may be missing or current already, and OK must follow the
    // new starting path in those cases too. The arguments are ignored.
    onItemTrigger(sQsfPath, QString());
}

void QDlgBrowseOutline::setInitPath(const QString& sDbFile, const QString& sQsfPath)
{
    if (sDbFile.isEmpty() || sQsfPath.isEmpty())
        return;
    const int i = posOfDb(sDbFile);
    if (i >= 0)
        setInitPath(m_vDbs.at(i), sQsfPath);
}

int QDlgBrowseOutline::setCurDb(const QString& sDbFile)
{
    const int i = posOfDb(sDbFile);
    if (i >= 0)
        m_pSwitcher->setCurrentRow(i);
    return i;
}

int QDlgBrowseOutline::posOfDb(const QString& sDbFile) const
{
    for (int i = 0; i < m_pSwitcher->count(); ++i) {
        if (sameDbFile(m_pSwitcher->item(i)->data(Qt::UserRole).toString(), sDbFile))
            return i;
    }
    return -1;
}

QDbOutlineView* QDlgBrowseOutline::outlineAt(int i) const
{
    // The cast holds because addOutline() is what fills the stack, and it adds QDbOutlineView
    // pages. An index out of range gives null.
    return (i >= 0 && i < m_pStack->count()) ? static_cast<QDbOutlineView*>(m_pStack->widget(i)) : nullptr;
}

_CDbItem* QDlgBrowseOutline::curDb() const
{
    // QList::value() returns null for row -1, so having no current row needs no test of its own.
    return m_vDbs.value(m_pSwitcher->currentRow());
}

QDbOutlineView* QDlgBrowseOutline::curOutline() const
{
    return static_cast<QDbOutlineView*>(m_pStack->currentWidget());
}

void QDlgBrowseOutline::onSwitchDb(int iRow)
{
    // The list reports -1 when no row is current; the page shown then stays.
    if (iRow < 0 || iRow >= m_vDbs.size())
        return;
    m_pStack->setCurrentIndex(iRow);
    updateOk();
}

void QDlgBrowseOutline::onItemTrigger(const QString& /*sCurPath*/, const QString& /*sPrevPath*/)
{
    updateOk();
}

// The tests run from general to specific: no item disables OK, no starting path enables it, and
// otherwise the allow rules decide. An item unrelated to the starting path stays allowed.
void QDlgBrowseOutline::updateOk()
{
    if (m_bSearching)
        return;
    QDbOutlineView* pView = curOutline();
    const QString sPath = pView ? pView->curPath() : QString();
    if (sPath.isEmpty()) {
        m_pBtnOk->setEnabled(false);
        return;
    }
    _CDbItem* pDb = curDb();
    if (!pDb || !m_mInitPaths.contains(pDb)) {
        m_pBtnOk->setEnabled(true);
        return;
    }
    const QString sInit = m_mInitPaths.value(pDb);
    // With starting path "/a/b" and m_bAllowSelf false, choosing "/a/b" turns bOk false, while
    // "/x" matches none of the three tests and keeps it true. The tests are not exclusive: the
    // last one that matches wins.
    bool bOk = true;
    if (_CLocalFile::isEquivalent(sPath, sInit))
        bOk = m_bAllowSelf;
    if (_CLocalFile::isParentOf(sPath, sInit))
        bOk = m_bAllowParent;
    if (_CLocalFile::isDescendantOf(sPath, sInit))
        bOk = m_bAllowChildren;
    m_pBtnOk->setEnabled(bOk);
}

void QDlgBrowseOutline::onDoubleClicked()
{
    // Only what OK would confirm: a double click never gets past the allow rules.
    if (m_pBtnOk->isEnabled())
        accept();
}

void QDlgBrowseOutline::markModified()
{
    if (_CDbItem* pDb = curDb()) {
        // Two edits in one file leave one entry, since the path is looked up before it is added.
        if (!m_vModifiedDbFiles.contains(pDb->dbFilePath(), Qt::CaseSensitive))
            m_vModifiedDbFiles << pDb->dbFilePath();
    }
}

// nPos must be a QTreeWidgetEx::_TNewItemPos value; passing it as int spares the header that type.
void QDlgBrowseOutline::newItem(int nPos)
{
    if (QDbOutlineView* pView = curOutline()) {
        pView->newItem(QTreeWidgetEx::_TNewItemPos(nPos));
        markModified();
    }
}

void QDlgBrowseOutline::onNewChild()
{
    newItem(QTreeWidgetEx::NewItemAsChild);
}

void QDlgBrowseOutline::onNewBefore()
{
    newItem(QTreeWidgetEx::NewItemBefore);
}

void QDlgBrowseOutline::onNewAfter()
{
    newItem(QTreeWidgetEx::NewItemAfter);
}

void QDlgBrowseOutline::onDeleteInfoItem()
{
    if (QDbOutlineView* pView = curOutline()) {
        pView->trashSelectedItems();
        markModified();
    }
}

void QDlgBrowseOutline::onItemRenamed()
{
    markModified();
}

void QDlgBrowseOutline::onFindNext(const QString& sPattern, const _CFindOptions& xOptions)
{
    if (sPattern.isEmpty()) {
        m_pFind->setFocusOnFindInput();
        return;
    }
    QDbOutlineView* pView = curOutline();
    if (!pView)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The old value is put back afterwards instead of false, so a nested call cannot end the
    // searching state of an outer one.
    const bool bWas = m_bSearching;
    m_bSearching = true;
    // This also blocks Return and double click, which both ask whether OK is enabled.
    m_pBtnOk->setEnabled(false);
    m_pBtnCancel->setEnabled(false);
    pView->seekToNextMatch(sPattern, xOptions);
    // Must be restored before updateOk() runs below, which returns at once while the flag is set
    // and would leave OK disabled.
    m_bSearching = bWas;
    m_pBtnCancel->setEnabled(true);
    QApplication::restoreOverrideCursor();
    // OK by the allow rules for the item the search found.
    updateOk();
}

bool QDlgBrowseOutline::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress) {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        // The keypad's Enter arrives with KeypadModifier, which is masked out so that it counts as
        // a key without modifiers.
        const Qt::KeyboardModifiers nMods = pKey->modifiers() & ~Qt::KeypadModifier;
        if (_CBrowseFrame::takeFindKey(m_pFind, pKey->key(), nMods))
            return true;
        // While a search runs, Escape is passed to the main window and consumed here, so it does
        // not close the dialog. At other times it goes on to the base class.
        if (pKey->key() == Qt::Key_Escape && nMods == Qt::NoModifier && m_bSearching) {
            qDebug() << _CUserAbort::textOf(_CUserAbort::_TText::ByEsc);
            if (QMainWndBase::s_pMainWnd)
                QApplication::instance()->notify(QMainWndBase::s_pMainWnd, pEvent);
            return true;
        }
        if ((pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter) && nMods == Qt::NoModifier) {
            // The find input keeps its own Return (next match); elsewhere OK, when enabled.
            if (m_pBtnOk->isEnabled())
                m_pBtnOk->click();
            // Consumed even when OK is disabled; otherwise the base dialog could press a default
            // button of its own choosing.
            return true;
        }
    }
    return QDialogEx::event(pEvent);
}

void QDlgBrowseOutline::accept()
{
    if (_CDbItem* pDb = curDb())
        m_sChosenDbFile = pDb->dbFilePath();
    if (QDbOutlineView* pView = curOutline()) {
        // Only one kind of result is filled: the list under extended selection, the single path
        // otherwise. Callers must read the one that matches setMultiSelect().
        if (pView->selectionMode() == QAbstractItemView::ExtendedSelection) {
            m_vChosenItems.clear();
            pView->selectedInfoItems(m_vChosenItems);
        } else {
            m_sChosenItem = pView->curPath();
        }
    }
    s_sLastPattern = m_pFind->pattern();
    QDialogEx::accept();
}

void QDlgBrowseOutline::reject()
{
    s_sLastPattern = m_pFind->pattern();
    QDialogEx::reject();
}
