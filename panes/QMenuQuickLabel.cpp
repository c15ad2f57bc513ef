// The quick-label menu: a label tree and an Edit button laid out inside a QMenu.
#include "panes/QMenuQuickLabel.h"

#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "model/LabelRoot.h"
#include "panes/NavPaneUtils_p.h"
#include "panes/QDbLabelView.h"
#include "settings/AppActions.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QToolButtonTransparent.h"
#include "widgets/TempValueChange.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// Qt calls slots in the order of connection, so connecting aboutToShow in the constructor gets the
// tree built before a receiver connected later tries to fill it.
QMenuQuickLabel::QMenuQuickLabel(const QString& sTitle, _CDbItem* pDb, QWidget* pParent)
    : QMenu(sTitle, pParent), m_pDb(pDb)
{
    // Before the receivers of the menu's own signal: they prepare the controls.
    connect(this, &QMenu::aboutToShow, this, [this] { (void)made(); });
}

// A non-null m_pLabelTree marks the controls as made, so makeControls has to set it.
QMenuQuickLabel* QMenuQuickLabel::made() const
{
    return panes_p::madeOnFirstNeed(this, m_pLabelTree != nullptr, &QMenuQuickLabel::makeControls);
}

void QMenuQuickLabel::makeControls()
{
    // The tree is built with a plain look, not the label pane's.
    _CTempValueChange<_CTreeViewDispAttr> xPlain(&g_xOpt.m_xNavLabel, _CTreeViewDispAttr());

    m_pLabelTree = new QDbLabelView(this, m_pDb);
    // The tree serves for checking labels, not for renaming them; both switches are set before
    // prepareMenuItems first fills it.
    m_pLabelTree->m_bEditable = false;
    m_pLabelTree->m_bUserCheckable = true;
    m_pLabelTree->setFrameShape(QFrame::NoFrame);
    m_pLabelTree->setMinimumSize(_CGuiUtils::sizeOfWidget(m_pLabelTree, 0.2, 0.5, true));
    m_pLabelTree->showLines(true);
    connect(m_pLabelTree, &QDbLabelView::itemChanged, this, &QMenuQuickLabel::onLabelItemChecked);

    m_pBtnEdit = new QToolButtonTransparent(this);
    m_pBtnEdit->setObjectName(QStringLiteral("Edit"));
    appActions().setButtonDispInfo(QStringLiteral("Menu.QuickLabel.Edit"),
                                   QStringLiteral("Edit|Edit the label list"), m_pBtnEdit);
    m_pBtnEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_pBtnEdit->setAutoRaise(true);
    // The menu closes first, so whatever answers the request does not open while this pop-up is
    // still up.
    connect(m_pBtnEdit, &QToolButton::clicked, this, [this] {
        close();
        emit requestToAddLabels();
    });

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(8, 6, 8, 6);
    pLayout->setSpacing(8);
    pLayout->addSpacing(6);
    pLayout->addWidget(_CGuiUtils::blankOverlaid(m_pLabelTree, this));
    auto* pRow = new QHBoxLayout;
    pRow->addWidget(m_pBtnEdit);
    pLayout->addLayout(pRow);

    // Key presses go to the tree rather than to the Edit button.
    m_pLabelTree->setFocus(Qt::OtherFocusReason);
}

// Fills the tree in a fixed order: labels first, then their children, then everything expanded,
// and the check marks last, because they need the items to be there.
void QMenuQuickLabel::prepareMenuItems(const QStringList& vInfoItems)
{
    (void)made();
    // Setting check marks raises itemChanged; with the flag down, onLabelItemChecked ignores it
    // instead of asking to apply labels that the items already carry.
    panes_p::_CFlagGuard xQuiet(m_bReactToChecks, false);
    if (!m_pDb)
        return;
    const _CLabelRoot* pRoot = _CDbTableOps::labels(*m_pDb);
    if (!pRoot || pRoot->countOfLabels() == 0) {
        // Labels deleted since the last opening must not be offered any more.
        m_pLabelTree->clear();
        return;
    }
    m_pLabelTree->refreshInterface();
    // The cast picks the overload that takes a tree item; null stands for no particular parent.
    m_pLabelTree->ensureChildLabels(static_cast<QTreeWidgetItem*>(nullptr));
    m_pLabelTree->expandItem(nullptr, true, true);
    if (m_pLabelTree->topLevelItemCount() > 0) {
        m_pLabelTree->selectInitially(m_pLabelTree->itemOf(QString()));
        QStringList vCommon;
        m_pDb->listAppliedLabels(vInfoItems, vCommon, 0);
        m_pLabelTree->setCheckedItems(vCommon, Qt::Checked);
    }
}

// Turns a check into applyLabel and an uncheck into cancelLabel; a partial check sends neither.
// The column is ignored.
void QMenuQuickLabel::onLabelItemChecked(const QString& sLabelPath, int, Qt::CheckState nChkState)
{
    (void)made();
    if (!m_bReactToChecks)
        return;
    if (nChkState == Qt::Unchecked)
        emit cancelLabel(sLabelPath);
    else if (nChkState == Qt::Checked)
        emit applyLabel(sLabelPath);
    // The request goes out before the tree is refreshed, so the refresh can follow what a directly
    // connected receiver did. The flag is down meanwhile, as check states changed by the refresh
    // must not come back here as new requests.
    panes_p::_CFlagGuard xQuiet(m_bReactToChecks, false);
    m_pLabelTree->refreshChildItems(nullptr, true);
}
