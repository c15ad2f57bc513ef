// The quick-calendar menu: its controls laid out inside a QMenu.
#include "panes/QMenuQuickCalendar.h"

#include "model/DbItem.h"
#include "panes/NavPaneUtils_p.h"
#include "panes/QCalendarMonthlyView.h"
#include "settings/AppActions.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QToolButtonTransparent.h"
#include "widgets/TempValueChange.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Reads the auto-link option now, while the check box that shows it is made later. Qt calls slots
// in the order of connection, which is why aboutToShow is connected here, ahead of a receiver
// added after construction.
QMenuQuickCalendar::QMenuQuickCalendar(const QString& sTitle, _CDbItem* pDb, QWidget* pParent)
    : QMenu(sTitle, pParent), m_pDb(pDb), m_bAutoLinkAtStart(g_xOpt.m_bNavOutlineLinkCalendarWithNewItems)
{
    // Before the receivers of the menu's own signal: they prepare the controls.
    connect(this, &QMenu::aboutToShow, this, [this] { (void)made(); });
}

// Const so that the accessors can use it, though it may build the controls. A non-null m_pCalendar
// is the sign that they exist, so makeControls has to set it.
QMenuQuickCalendar* QMenuQuickCalendar::made() const
{
    return panes_p::madeOnFirstNeed(this, m_pCalendar != nullptr, &QMenuQuickCalendar::makeControls);
}

void QMenuQuickCalendar::makeControls()
{
    {
        // The month in the menu gets the default look, not the calendar pane's.
        _CTempValueChange<_CWidgetDispAttr> xPlain(&g_xOpt.m_xNavCalendar, _CWidgetDispAttr());
        m_pCalendar = new QCalendarMonthlyView(this, m_pDb, true, 1);
        m_pCalendar->setMinimumSize(_CGuiUtils::sizeOfWidget(m_pCalendar, 0, 1.0 / 6, true));
        connect(m_pCalendar, &QCalendarMonthlyView::selectionChanged, this,
                &QMenuQuickCalendar::onCalendarDateChanged);

        m_pReminder = new QCheckBox(
            g_xOpt.capOf(QStringLiteral("Menu.Calendar.Reminder"), QStringLiteral("Set a reminder|")), this);
        m_pReminder->setObjectName(QStringLiteral("Reminder"));
        // Uses clicked, not toggled: clicked does not fire on setChecked, so prepareMenuItems and
        // onUpdateBtns can set the box without sending toggleReminder.
        connect(m_pReminder, &QCheckBox::clicked, this, &QMenuQuickCalendar::onToggleReminder);

        m_pBtnUnlink = new QToolButtonTransparent(this);
        m_pBtnUnlink->setObjectName(QStringLiteral("Unlink"));
        appActions().setButtonDispInfo(QStringLiteral("Menu.Calendar.Unlink"),
                                       QStringLiteral("Unlink calendar"), m_pBtnUnlink);
        m_pBtnUnlink->setAutoRaise(true);
        m_pBtnUnlink->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(m_pBtnUnlink, &QToolButton::clicked, this, &QMenuQuickCalendar::onUnlinkCalendarDate);

        m_pAutoLink =
            new QCheckBox(g_xOpt.msgOf(QStringLiteral("Menu.Calendar.AutoLink"),
                                       QStringLiteral("Automatically link calendar with new info items")),
                          this);
        m_pAutoLink->setObjectName(QStringLiteral("AutoLink"));
        m_pAutoLink->setChecked(m_bAutoLinkAtStart);
        // A click writes the option at once; there is no separate step that saves it.
        connect(m_pAutoLink, &QCheckBox::clicked, this,
                [](bool bChecked) { g_xOpt.m_bNavOutlineLinkCalendarWithNewItems = bChecked; });

        auto* pSep = new QFrame(this);
        pSep->setFrameShape(QFrame::VLine);
        pSep->setFrameShadow(QFrame::Sunken);

        auto* pRow = new QHBoxLayout;
        pRow->setContentsMargins(1, 1, 1, 1);
        pRow->addWidget(m_pReminder);
        pRow->addWidget(pSep);
        pRow->addWidget(m_pBtnUnlink);
        auto* pCol = new QVBoxLayout;
        pCol->setContentsMargins(1, 1, 1, 1);
        pCol->addWidget(m_pAutoLink);
        pCol->addSpacing(6);
        auto* pLayout = new QVBoxLayout(this);
        pLayout->setContentsMargins(5, 5, 5, 5);
        pLayout->addWidget(_CGuiUtils::blankOverlaid(m_pCalendar, this));
        pLayout->addLayout(pRow);
        pLayout->addLayout(pCol);
    }
}

// Loads the state of the selected items. The first item supplies the shown date and reminder,
// while onUpdateBtns looks at the whole list to decide what is enabled. The list is stored even
// when there is no database.
void QMenuQuickCalendar::prepareMenuItems(const QStringList& vInfoItems)
{
    (void)made();
    m_vInfoItems = vInfoItems;
    // Moving or clearing the selection below can raise selectionChanged; with the flag down,
    // onCalendarDateChanged returns early instead of linking the items to the date being shown.
    panes_p::_CFlagGuard xQuiet(m_bNotify, false);
    if (!m_pDb || vInfoItems.isEmpty())
        return;
    _CCalendarItem xEntry;
    const bool bHas = m_pDb->selectCalendarByInfoItem(vInfoItems.first(), xEntry);
    m_pCalendar->markDates();
    m_pCalendar->clearSelection();
    if (bHas)
        m_pCalendar->setCurrentDate(xEntry.m_dStart);
    // Without an entry the box is cleared whatever xEntry holds. This comes before onUpdateBtns,
    // which may clear and disable the box again.
    m_pReminder->setChecked(bHas && xEntry.m_nReminder == 1);
    onUpdateBtns();
}

// Turns the user's choice of a date into a link request. The entry names no item (id -1) and has
// no repeat; the receiver of linkCalendar has to know which items are meant.
void QMenuQuickCalendar::onCalendarDateChanged()
{
    (void)made();
    if (!m_bNotify)
        return;
    _CCalendarItem x;
    x.m_nItemId = -1;
    x.m_dStart = m_pCalendar->currentDate();
    x.m_nRepeat = 0;
    x.m_nReminder = m_pReminder->isChecked() ? 1 : 0;
    emit linkCalendar(x);
    // The buttons are worked out from the database again, so a receiver must have stored the link
    // by the time the emit returns for it to count here.
    onUpdateBtns();
    m_pCalendar->markDates();
}

// The box has already changed when clicked arrives, so the new state is what is sent.
void QMenuQuickCalendar::onToggleReminder()
{
    (void)made();
    if (m_bNotify)
        emit toggleReminder(m_pReminder->isChecked());
}

// As with linking, the buttons and date marks are refreshed after the emit, once a directly
// connected receiver has changed the database.
void QMenuQuickCalendar::onUnlinkCalendarDate()
{
    (void)made();
    // The receiver removes the links without asking.
    panes_p::_CFlagGuard xNoPrompt(g_xOpt.m_bAppPromptOnInfoItemUncalendar, false);
    emit unlinkCalendar();
    onUpdateBtns();
    m_pCalendar->markDates();
    m_pCalendar->clearSelection();
}

// Enables the reminder and unlink controls when the list is not empty and each item in it has a
// valid start date. Of three items with the second undated, the loop stops at the second and both
// controls are disabled. No database counts as undated.
void QMenuQuickCalendar::onUpdateBtns()
{
    (void)made();
    bool bAllDated = !m_vInfoItems.isEmpty();
    for (const QString& s : qAsConst(m_vInfoItems)) {
        _CCalendarItem x;
        if (!m_pDb || !m_pDb->selectCalendarByInfoItem(s, x) || !x.m_dStart.isValid()) {
            bAllDated = false;
            break;
        }
    }
    m_pReminder->setEnabled(bAllDated);
    m_pBtnUnlink->setEnabled(bAllDated);
    // A disabled box must not look switched on. setChecked does not raise clicked, so no reminder
    // change is sent.
    if (!bAllDated)
        m_pReminder->setChecked(false);
}
