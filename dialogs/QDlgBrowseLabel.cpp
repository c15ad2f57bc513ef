// The dialog over the label tree.
#include "dialogs/QDlgBrowseLabel.h"

#include "core/LocalFile.h"
#include "dialogs/BrowseFrame_p.h"
#include "editors/FindOptions.h"
#include "editors/QPanelFindReplace.h"
#include "panes/QDbLabelView.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QPushButtonEx.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSet>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Tracks check box changes in the label tree as differences from a starting set, one list of
// labels to apply and one to remove, and merges them into the final set on acceptance. The lists
// hold paths, so when the tree reports a renamed or removed branch, they are rewritten or pruned
// to match. Selecting a label or changing its box also decides whether OK is allowed. The tree is
// filled, expanded and marked before its signals are connected, so only later changes count. The
// search pattern is shared by all instances and saved on both ways out.
QString QDlgBrowseLabel::s_sLastPattern;

namespace {
bool isAtOrBelow(const QString& sPath, const QString& sTop)
{
    // The added slash keeps siblings apart: "work/x" is below "work", but "workshop" is not.
    return sPath == sTop || sPath.startsWith(sTop + QLatin1Char('/'));
}

// Every path at or below sOld moved to the same place under sNew.
void rewriteBranch(QStringList& vPaths, const QString& sOld, const QString& sNew)
{
    // Only the leading part is exchanged. With "a/b" moved to "x", "a/b/c" keeps its tail "/c" and
    // becomes "x/c".
    for (QString& s : vPaths) {
        if (isAtOrBelow(s, sOld))
            s = sNew + s.mid(sOld.length());
    }
    // A rewritten path may equal one already in the list, and the lists hold each label once.
    vPaths.removeDuplicates();
}

void dropBranch(QStringList& vPaths, const QString& sTop)
{
    // remove_if only moves the kept paths to the front, in their order; erase then cuts off the
    // rest.
    vPaths.erase(
        std::remove_if(vPaths.begin(), vPaths.end(), [&](const QString& s) { return isAtOrBelow(s, sTop); }),
        vPaths.end());
}

// Brings the paths reported by the tree into one form, so that comparing them as plain strings
// works.
QString normalised(const QString& sPath)
{
    return _CLocalFile::eliminateBeginingSlashes(_CLocalFile::eliminateTrailingSlashes(sPath));
}
} // namespace

QDlgBrowseLabel::QDlgBrowseLabel(QWidget* pParent, _CDbItem* pDb, const QString& /*sName*/, bool bEditable,
                                 bool bCheckBoxes, const QString& sCaption, const QString& sDescr,
                                 const QString& sLabel, const QStringList& vChecked, bool bForbidSelf,
                                 bool bForbidDescendants)
    : QDialogEx(pParent), m_pDb(pDb), m_bForbidSelf(bForbidSelf), m_bForbidDescendants(bForbidDescendants),
      m_vInitChecked(vChecked), m_sLabel(sLabel)
{
    setWindowTitle(sCaption.isEmpty() ? g_xOpt.msgOf(QStringLiteral("Dlg.BrowseLabel.Caption"),
                                                     QStringLiteral("Browse label tree"))
                                      : sCaption);
    _CBrowseFrame xFrame(this, sDescr);

    m_pTree = new QDbLabelView(this, pDb);
    m_pTree->setObjectName(QStringLiteral("Labels"));
    m_pTree->m_bEditable = bEditable;
    m_pTree->setFrameShape(QFrame::StyledPanel);
    m_pTree->showLines(true);
    m_pTree->m_bUserCheckable = bCheckBoxes;
    m_pTree->m_bAutoTristate = false;

    const char* const vEditTexts[] = {
        "New child|Create a child label item", "New before|Create a sibling label item above",
        "New after|Create a sibling label item below", "Delete|Delete selected label item"};
    // The find panel starts with the pattern left by the last dialog of this kind.
    xFrame.addSearchAndButtons(this, QStringLiteral("PanelLabelTreeFind"), s_sLastPattern, "Dlg.BrowseLabel",
                               vEditTexts);
    m_pFind = xFrame.pFind;
    m_pBtnNewChild = xFrame.pBtnNewChild;
    m_pBtnNewBefore = xFrame.pBtnNewBefore;
    m_pBtnNewAfter = xFrame.pBtnNewAfter;
    m_pBtnDelete = xFrame.pBtnDelete;
    m_pBtnOk = xFrame.pBtnOk;
    m_pBtnCancel = xFrame.pBtnCancel;
    connect(m_pFind, &QPanelFindReplace::findNext, this, &QDlgBrowseLabel::onFindNext);
    connect(m_pBtnNewChild, &QPushButton::clicked, this, &QDlgBrowseLabel::onNewChild);
    connect(m_pBtnNewBefore, &QPushButton::clicked, this, &QDlgBrowseLabel::onNewBefore);
    connect(m_pBtnNewAfter, &QPushButton::clicked, this, &QDlgBrowseLabel::onNewAfter);
    connect(m_pBtnDelete, &QPushButton::clicked, this, &QDlgBrowseLabel::onDeleteLabel);
    connect(m_pBtnOk, &QPushButton::clicked, this, &QDlgBrowseLabel::accept);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &QDlgBrowseLabel::reject);

    auto* pLeft = new QVBoxLayout;
    pLeft->addWidget(xFrame.pDescr);
    pLeft->addWidget(_CGuiUtils::blankOverlaid(m_pTree, this), 1);
    pLeft->addWidget(m_pFind);
    auto* pMain = new QHBoxLayout(this);
    pMain->addLayout(pLeft, 1);
    pMain->addLayout(xFrame.rightColumn(bEditable, 40));

    // The labels must be in the tree before it is expanded, searched for the starting label and
    // given its check marks.
    m_pTree->ensureChildLabels(static_cast<QTreeWidgetItem*>(nullptr));
    {
        // The pane fits its column to the rows on every expansion (it holds the whole label
        // tree already); once for the whole tree keeps opening linear in the labels.
        const QSignalBlocker xQuiet(m_pTree);
        m_pTree->expandItem(nullptr, true, true);
    }
    // The expansion ran with the tree's signals blocked, so the column is fitted here, once.
    m_pTree->resizeColumnToContents(0);
    if (!sLabel.isEmpty()) {
        // A starting label that is not in the tree selects nothing; an empty one falls to the row
        // of the empty path.
        if (QTreeWidgetItem* p = m_pTree->itemOf(sLabel))
            m_pTree->setCurItem(p, true);
    } else {
        m_pTree->selectInitially(m_pTree->itemOf(QString()));
    }
    if (!m_vInitChecked.isEmpty())
        m_pTree->setCheckedItems(m_vInitChecked, Qt::Checked);

    // Only now: neither the initial selection nor the initial marks reach the dialog.
    connect(m_pTree, &QDbLabelView::itemChanged, this, &QDlgBrowseLabel::onLabelItemChanged);
    connect(m_pTree, &QDbLabelView::labelItemRenamed, this, &QDlgBrowseLabel::onLabelRenamed);
    connect(m_pTree, &QDbLabelView::labelItemRemoved, this, &QDlgBrowseLabel::onLabelRemoved);
    connect(m_pTree, QOverload<const QString&, const QString&>::of(&QDbLabelView::itemTrigger), this,
            &QDlgBrowseLabel::onLabelTrigger);

    resize(_CGuiUtils::sizeOfWidget(this, 0.4, 2.0 / 3.0, true));
}

QDlgBrowseLabel::~QDlgBrowseLabel()
{
    // The tree is a child widget, destroyed by the base class after the lists its handlers use are
    // gone.
    m_pTree->disconnect(this);
}

void QDlgBrowseLabel::applyOkRule(const QString& sLabelPath)
{
    bool bOk = true;
    // With the starting label "a/b" and both rules on, "a/b" is refused here and "a/b/c" by the
    // next test, while "a" is allowed. The comparison needs m_sLabel to remain the starting label,
    // so it is overwritten only in accept.
    if (m_bForbidSelf && _CLocalFile::isEquivalent(sLabelPath, m_sLabel))
        bOk = false;
    else if (m_bForbidDescendants)
        bOk = !_CLocalFile::isDescendantOf(sLabelPath, m_sLabel);
    m_pBtnOk->setEnabled(bOk);
}

void QDlgBrowseLabel::onLabelTrigger(const QString& sCurPath, const QString& /*sPrevPath*/)
{
    applyOkRule(sCurPath);
}

void QDlgBrowseLabel::onLabelItemChanged(const QString& sLabelPath, int /*nCol*/, Qt::CheckState nCheckState)
{
    // The row of the empty path is no label and must not enter the lists.
    if (sLabelPath.isEmpty())
        return;
    const QString sPath = normalised(sLabelPath);
    // A label goes into a list only if it differs from its starting state, and each change takes
    // it out of the opposite list. If "a" was checked at first, unchecking it puts it in
    // m_vToRemove and checking it again leaves both lists empty. A partly checked state changes
    // neither.
    if (nCheckState == Qt::Unchecked) {
        if (!m_vToRemove.contains(sPath) && m_vInitChecked.contains(sPath))
            m_vToRemove << sPath;
        m_vToApply.removeAll(sPath);
    } else if (nCheckState == Qt::Checked) {
        if (!m_vToApply.contains(sPath) && !m_vInitChecked.contains(sPath))
            m_vToApply << sPath;
        m_vToRemove.removeAll(sPath);
    }
    applyOkRule(sLabelPath);
}

void QDlgBrowseLabel::onLabelRenamed(const QString& sOldPath, const QString& sNewPath)
{
    // The branch moves as a whole: every list, and the starting label, follow it.
    const QString sOld = normalised(sOldPath);
    const QString sNew = normalised(sNewPath);
    // An empty old path has to be kept out: it would match an empty starting label and turn it
    // into the new path.
    if (!sOld.isEmpty() && sOld != sNew) {
        for (QStringList* p : {&m_vInitChecked, &m_vToApply, &m_vToRemove})
            rewriteBranch(*p, sOld, sNew);
        if (isAtOrBelow(m_sLabel, sOld))
            m_sLabel = sNew + m_sLabel.mid(sOld.length());
    }
    m_bTreeModified = true;
}

void QDlgBrowseLabel::onLabelRemoved(const QString& sLabelPath)
{
    const QString sTop = normalised(sLabelPath);
    // An empty path stands for no label, so nothing is dropped for it.
    if (sTop.isEmpty())
        return;
    // Otherwise accept would report labels that are no longer in the tree.
    for (QStringList* p : {&m_vInitChecked, &m_vToApply, &m_vToRemove})
        dropBranch(*p, sTop);
}

void QDlgBrowseLabel::newItem(int nPos)
{
    // The position is relative to the current row; the number is one of the tree's own enum
    // values, passed by the three slots below.
    m_pTree->newItem(m_pTree->currentItem(), QTreeWidgetEx::_TNewItemPos(nPos));
    m_bTreeModified = true;
}

void QDlgBrowseLabel::onNewChild()
{
    newItem(QTreeWidgetEx::NewItemAsChild);
}

void QDlgBrowseLabel::onNewBefore()
{
    newItem(QTreeWidgetEx::NewItemBefore);
}

void QDlgBrowseLabel::onNewAfter()
{
    newItem(QTreeWidgetEx::NewItemAfter);
}

void QDlgBrowseLabel::onDeleteLabel()
{
    // The path lists are not touched here: the tree reports removals through labelItemRemoved, and
    // onLabelRemoved prunes them.
    m_pTree->removeSelectedItems();
    m_bTreeModified = true;
}

void QDlgBrowseLabel::onFindNext(const QString& sPattern, const _CFindOptions& xOptions)
{
    // With nothing to search for, the user is sent to the input instead.
    if (sPattern.isEmpty())
        m_pFind->setFocusOnFindInput();
    else
        m_pTree->seekToNextMatch(sPattern, xOptions);
}

bool QDlgBrowseLabel::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress) {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        // The keypad's Enter carries the keypad modifier; masking it out lets that key count as a
        // plain Enter.
        const Qt::KeyboardModifiers nMods = pKey->modifiers() & ~Qt::KeypadModifier;
        // The find keys come first; a key taken here goes no further.
        if (_CBrowseFrame::takeFindKey(m_pFind, pKey->key(), nMods))
            return true;
        if ((pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter) && nMods == Qt::NoModifier) {
            // The find input keeps its own Return (next match); elsewhere OK, when enabled.
            if (m_pBtnOk->isEnabled())
                m_pBtnOk->click();
            // Return is consumed even while OK is disabled, so the base class does not act on it.
            return true;
        }
    }
    return QDialogEx::event(pEvent);
}

void QDlgBrowseLabel::accept()
{
    // Starting from {a, b} with c to apply and a to remove, the result is {b, c}. The set also
    // folds duplicates in the starting list into one.
    QSet<QString> xChecked(m_vInitChecked.begin(), m_vInitChecked.end());
    for (const QString& s : qAsConst(m_vToApply))
        xChecked.insert(s);
    for (const QString& s : qAsConst(m_vToRemove))
        xChecked.remove(s);
    m_vChecked = QStringList(xChecked.begin(), xChecked.end());
    // From here on m_sLabel is the chosen label and no longer the starting one.
    m_sLabel = m_pTree->curLabelPath();
    s_sLastPattern = m_pFind->pattern();
    qDebug() << "To label:" << m_vToApply << "To unlabel:" << m_vToRemove << "Checked labels:" << m_vChecked
             << "Selected Label:" << m_sLabel;
    QDialogEx::accept();
}

void QDlgBrowseLabel::reject()
{
    // Only the pattern is kept. The checked list stays empty, and edits already made to the tree
    // are not undone here.
    s_sLastPattern = m_pFind->pattern();
    QDialogEx::reject();
}
