// The advanced search form.
#include "search/QAdvSearchForm.h"

#include "core/Clock.h"
#include "dialogs/QDlgBrowseLabel.h"
#include "model/MainWndDb.h"
#include "search/MatchStages.h"
#include "search/SearchUtils_p.h"
#include "settings/AppActions.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "settings/UiIcons.h"
#include "widgets/QCheckBoxEx.h"
#include "widgets/QLineEditQueryInput.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QRadioButtonEx.h"
#include "widgets/QScrollAreaFit.h"
#include "widgets/QToolButtonTransparent.h"
#include "widgets/TempValueChange.h"

#include <QAction>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// One entry of the period menus: the message key and the English caption, which makePeriodMenu
// passes to searchMsg together.
struct _CNamedPeriod
{
    const char* pszKey;
    const char* pszCaption;
};

// The position in this table is the period's number: makePeriodMenu stores it in the menu action
// and namedDatePeriod switches on it. Moving or inserting a row therefore means changing the cases
// there too. Rows 0 ... 7 have a case each; rows 8 ... 21 take their length from c_vRecentDays, so
// the 14 captions and the 14 day counts have to stay in step.
const _CNamedPeriod c_vPeriods[QAdvSearchForm::s_nNamedPeriods] = {
    {"Info.SearchForm.Period.Today", "Today"},
    {"Info.SearchForm.Period.Yesterday", "Yesterday"},
    {"Info.SearchForm.Period.ThisWeek", "This week"},
    {"Info.SearchForm.Period.LastWeek", "Last week"},
    {"Info.SearchForm.Period.ThisMonth", "This month"},
    {"Info.SearchForm.Period.LastMonth", "Last month"},
    {"Info.SearchForm.Period.ThisYear", "This year"},
    {"Info.SearchForm.Period.LastYear", "Last year"},
    {"Info.SearchForm.Period.Recent7d", "Recent 7 days"},
    {"Info.SearchForm.Period.Recent14d", "Recent 14 days"},
    {"Info.SearchForm.Period.Recent21d", "Recent 21 days"},
    {"Info.SearchForm.Period.Recent30d", "Recent 30 days"},
    {"Info.SearchForm.Period.Recent60d", "Recent 60 days"},
    {"Info.SearchForm.Period.Recent90d", "Recent 90 days"},
    {"Info.SearchForm.Period.Recent100d", "Recent 100 days"},
    {"Info.SearchForm.Period.Recent120d", "Recent 120 days"},
    {"Info.SearchForm.Period.Recent150d", "Recent 150 days"},
    {"Info.SearchForm.Period.Recent180d", "Recent 180 days"},
    {"Info.SearchForm.Period.Recent200d", "Recent 200 days"},
    {"Info.SearchForm.Period.Recent250d", "Recent 250 days"},
    {"Info.SearchForm.Period.Recent300d", "Recent 300 days"},
    {"Info.SearchForm.Period.Recent365d", "Recent 365 days"},
};

// The days of the recent periods 8 ... 21.
const int c_vRecentDays[] = {7, 14, 21, 30, 60, 90, 100, 120, 150, 180, 200, 250, 300, 365};

// Returns the pointer with its own type, so a widget can be created, named and assigned in one
// expression. The object name is what findChild and style sheet selectors go by.
template <typename T> T* named(T* p, const char* pszName)
{
    p->setObjectName(QString::fromLatin1(pszName));
    return p;
}

QCheckBox* checkBox(QWidget* pParent, const char* pszName, const char* pszKey, const char* pszDef)
{
    auto* p = named(new QCheckBox(pParent), pszName);
    appActions().setButtonDispInfo(QString::fromLatin1(pszKey), QString::fromLatin1(pszDef), p);
    return p;
}

// A button made with bIconOnly shows no text, so it depends on refreshInterface to give it an
// icon. A new one has to be added there as well.
QToolButtonWhite* button(QWidget* pParent, const char* pszName, const char* pszKey, const char* pszDef,
                         bool bIconOnly)
{
    auto* p = named(new QToolButtonWhite(pParent), pszName);
    appActions().setButtonDispInfo(QString::fromLatin1(pszKey), QString::fromLatin1(pszDef), p);
    p->setToolButtonStyle(bIconOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
    return p;
}

// Builds a date field that starts at the current date and opens a calendar popup.
QDateEdit* dateEdit(QWidget* pParent, const char* pszName)
{
    auto* p = named(new QDateEdit(_CClock::currentDate(), pParent), pszName);
    // Has to come before calendarWidget(): Qt supplies that widget only while the popup is
    // switched on, and the lines below use the pointer unchecked.
    p->setCalendarPopup(true);
    QCalendarWidget* pCal = p->calendarWidget();
    pCal->setGridVisible(true);
    pCal->setMinimumWidth(300);
    pCal->setHorizontalHeaderFormat(QCalendarWidget::NoHorizontalHeader);
    pCal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    pCal->setNavigationBarVisible(true);
    // Read once, when the field is built. The named periods read the same option at each use
    // instead.
    pCal->setFirstDayOfWeek(g_xOpt.m_bNavCalendarSundayFirst ? Qt::Sunday : Qt::Monday);
    return p;
}

// The start of the chosen day in local time, as seconds. _CMatchEntryBase::dateOfTime turns it
// back into the same date for the years 1971 to 2105; beyond its unsigned 32-bit range the value
// would wrap.
qint64 secsOf(const QDateEdit* p)
{
    return QDateTime(p->date(), QTime(0, 0)).toSecsSinceEpoch();
}

} // namespace

// Builds the widgets, wires them up and only then fills them, so the first fill already runs
// through the connected slots. Icons come last, from refreshInterface, which needs the buttons and
// the icon label to exist.
QAdvSearchForm::QAdvSearchForm(QWidget* pParent) : QFrame(pParent)
{
    // Registered by name so that the signals carrying a query can also go through a queued
    // connection.
    qRegisterMetaType<_CQueryItem>("_CQueryItem");
    // Lets the form itself take the focus by click, Tab or wheel, so Return reaches event() even
    // when no field is active.
    setFocusPolicy(Qt::WheelFocus);
    // A child widget would otherwise let its parent's background show through.
    setAutoFillBackground(true);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFrameShape(QFrame::StyledPanel);

    m_pLabelIcon = named(new QLabel(this), "Icon");
    m_pBtnClose = named(new QToolButtonTransparent(this), "Close");
    appActions().setButtonDispInfo(QStringLiteral("Info.SearchForm.Close"), QStringLiteral("|Close"),
                                   m_pBtnClose);
    m_pBtnClose->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_pBtnClose->setAutoRaise(true);
    auto* pTitle =
        named(new QLabel(searchMsg("Info.SearchForm.Caption", "Advanced search form"), this), "Title");
    auto* pTitleRow = new QHBoxLayout;
    pTitleRow->setContentsMargins(0, 5, 0, 0);
    pTitleRow->addWidget(m_pLabelIcon);
    pTitleRow->addWidget(pTitle);
    pTitleRow->addStretch();
    pTitleRow->addWidget(m_pBtnClose);

    // Phrase.
    auto* pPhraseBox =
        new QGroupBox(searchMsg("Info.SearchForm.FindPhrase", "Search phrase (And, Or, Not, RegExp)"), this);
    m_pEditPhrase = named(new QLineEditQueryInput(pPhraseBox), "Phrase");
    m_pEditPhrase->setFocusPolicy(Qt::StrongFocus);
    m_pEditPhrase->setPlaceholderText(searchMsg("Info.SearchForm.EditPhrase", "Search phrase or RegExp"));
    m_pEditPhrase->setMinimumWidth(400);
    m_pBtnStart = button(pPhraseBox, "Start", "Info.SearchForm.Start", "Search|Start searching", true);
    // A layout constructed with a widget is installed on it at once. The rows built without a
    // parent below take effect when they are added to another layout.
    auto* pPhraseRow = new QHBoxLayout(pPhraseBox);
    pPhraseRow->addWidget(m_pEditPhrase);
    pPhraseRow->addWidget(m_pBtnStart);

    // Scope and match type.
    auto* pScopeBox = new QGroupBox(searchMsg("Info.SearchForm.SearchScope", "Search scope"), this);
    m_pChkTitles =
        checkBox(pScopeBox, "Titles", "Info.SearchForm.Titles", "Title text|Search title text of info items");
    m_pChkNotes = checkBox(pScopeBox, "Notes", "Info.SearchForm.DefHtmlDoc",
                           "Default contents|Search default contents of info items");
    m_pChkAttachments = checkBox(pScopeBox, "Attachments", "Info.SearchForm.Attachments",
                                 "Attachments|Search attached documents");
    m_pChkCurBranch =
        checkBox(pScopeBox, "CurBranch", "Info.SearchForm.CurBranch", "Current branch|Search current branch");
    m_pChkAllDbs =
        checkBox(pScopeBox, "AllDbs", "Info.SearchForm.AllDbs", "All databases|Search all opened databases");
    m_pChkWithinResults = checkBox(pScopeBox, "WithinResults", "Info.SearchForm.WithinResults",
                                   "Within last results|Search within last search results");
    auto* pScopeCol = new QVBoxLayout(pScopeBox);
    for (QCheckBox* p :
         {m_pChkTitles, m_pChkNotes, m_pChkAttachments, m_pChkCurBranch, m_pChkAllDbs, m_pChkWithinResults})
        pScopeCol->addWidget(p);

    auto* pMatchBox = new QGroupBox(searchMsg("Info.SearchForm.MatchType", "Match type"), this);
    m_pRadIndexes = named(
        new QRadioButtonEx(QStringLiteral("Info.SearchForm.Indexes"),
                           QStringLiteral("Search indexes|Use index data for fast searching"), pMatchBox),
        "Indexes");
    m_pRadPartialWords =
        named(new QRadioButtonEx(QStringLiteral("Info.SearchForm.PartialWords"),
                                 QStringLiteral("Find partial words|Search for partial words"), pMatchBox),
              "PartialWords");
    m_pRadRegExp = named(
        new QRadioButtonEx(QStringLiteral("Info.SearchForm.RegExp"),
                           QStringLiteral("Regular expressions|Search with regular expressions"), pMatchBox),
        "RegExp");
    // Exclusive, so checking one match type unchecks the other two. The group is not a widget; it
    // belongs to the form and goes with it.
    auto* pMatchGroup = new QButtonGroup(this);
    pMatchGroup->setExclusive(true);
    auto* pMatchCol = new QVBoxLayout(pMatchBox);
    for (QRadioButtonEx* p : {m_pRadIndexes, m_pRadPartialWords, m_pRadRegExp}) {
        pMatchGroup->addButton(p);
        pMatchCol->addWidget(p);
    }
    // Gives the group a choice from the start; in an exclusive group the user can change the
    // checked button but not clear it.
    m_pRadIndexes->setChecked(true);
    auto* pScopeRow = new QHBoxLayout;
    pScopeRow->addWidget(pScopeBox);
    pScopeRow->addWidget(pMatchBox);

    // Attributes: labels, last modified, calendar.
    auto* pAttrBox = new QGroupBox(searchMsg("Info.SearchForm.Attributes", "Attributes"), this);
    m_pChkLabels = checkBox(pAttrBox, "Labels", "Info.SearchForm.Labels", "Labels|Match labels");
    m_pRadLabelAll =
        named(new QRadioButtonEx(QStringLiteral("Info.SearchForm.LabelAll"),
                                 QStringLiteral("All|Match all of lables specified below (Intersection)"),
                                 pAttrBox),
              "LabelAll");
    m_pRadLabelAny =
        named(new QRadioButtonEx(QStringLiteral("Info.SearchForm.LabelAny"),
                                 QStringLiteral("Any|Match any of labels specified below (Union)"), pAttrBox),
              "LabelAny");
    // A group of its own keeps the label choice apart from the match type. Neither button is
    // checked here; fillSearchFormWith does that from the query's label logic.
    auto* pLabelGroup = new QButtonGroup(this);
    pLabelGroup->setExclusive(true);
    pLabelGroup->addButton(m_pRadLabelAll);
    pLabelGroup->addButton(m_pRadLabelAny);
    m_pChkSubLabels = named(new QCheckBoxEx(QStringLiteral("Info.SearchForm.SubLabels"),
                                            QStringLiteral("Sub|Including sub labels"), pAttrBox),
                            "SubLabels");
    m_pEditLabels = named(new QLineEdit(pAttrBox), "EditLabels");
    m_pEditLabels->setPlaceholderText(
        searchMsg("Info.SearchForm.EditLabels", "Labels separated with semicolon (; )"));
    m_pBtnBrowseLabels =
        button(pAttrBox, "BrowseLabels", "Info.SearchForm.BrowseLabels", "...|Browse label tree", true);
    auto* pLabelRow = new QHBoxLayout;
    pLabelRow->addWidget(m_pChkLabels);
    pLabelRow->addSpacing(5);
    pLabelRow->addWidget(m_pRadLabelAll);
    pLabelRow->addWidget(m_pRadLabelAny);
    pLabelRow->addWidget(m_pChkSubLabels);
    pLabelRow->addStretch();
    auto* pLabelEditRow = new QHBoxLayout;
    pLabelEditRow->addWidget(m_pEditLabels);
    pLabelEditRow->addWidget(m_pBtnBrowseLabels);

    m_pChkLastModified = checkBox(pAttrBox, "LastModified", "Info.SearchForm.LastModified",
                                  "Last modified|With date last modified");
    m_pDateModifiedStart = dateEdit(pAttrBox, "ModifiedStart");
    m_pDateModifiedEnd = dateEdit(pAttrBox, "ModifiedEnd");
    m_pBtnModifiedPeriod =
        button(pAttrBox, "ModifiedPeriod", "Info.SearchForm.SelectPeriod", "|Select a time period", true);
    // Both date ranges share the menu builder and differ in the slot, which knows the fields to
    // write to.
    m_pMenuModifiedPeriod = makePeriodMenu(m_pBtnModifiedPeriod, &QAdvSearchForm::onNamedModifyDatePeriod);
    auto* pModifiedRow = new QHBoxLayout;
    pModifiedRow->addWidget(m_pDateModifiedStart);
    pModifiedRow->addWidget(m_pDateModifiedEnd);
    pModifiedRow->addWidget(m_pBtnModifiedPeriod);

    m_pChkCalendar =
        checkBox(pAttrBox, "Calendar", "Info.SearchForm.Calendar", "Calendar date|With calendar date");
    m_pDateCalendarStart = dateEdit(pAttrBox, "CalendarStart");
    m_pDateCalendarEnd = dateEdit(pAttrBox, "CalendarEnd");
    m_pBtnCalendarPeriod =
        button(pAttrBox, "CalendarPeriod", "Info.SearchForm.SelectPeriod", "|Select a time period", true);
    m_pMenuCalendarPeriod = makePeriodMenu(m_pBtnCalendarPeriod, &QAdvSearchForm::onNamedCalendarDatePeriod);
    auto* pCalendarRow = new QHBoxLayout;
    pCalendarRow->addWidget(m_pDateCalendarStart);
    pCalendarRow->addWidget(m_pDateCalendarEnd);
    pCalendarRow->addWidget(m_pBtnCalendarPeriod);

    auto* pAttrCol = new QVBoxLayout(pAttrBox);
    pAttrCol->addLayout(pLabelRow);
    pAttrCol->addLayout(pLabelEditRow);
    pAttrCol->addSpacing(8);
    pAttrCol->addWidget(m_pChkLastModified);
    pAttrCol->addLayout(pModifiedRow);
    pAttrCol->addWidget(m_pChkCalendar);
    pAttrCol->addLayout(pCalendarRow);

    // Bottom buttons.
    auto* pBottomBox = new QGroupBox(QString(), this);
    m_pBtnReset = button(pBottomBox, "Reset", "Info.SearchForm.Reset", "Reset|Reset serach form", false);
    m_pBtnSave = button(pBottomBox, "Save", "Info.SearchForm.Save", "Save ...|Save search form", false);
    m_pBtnSearch = button(pBottomBox, "Search", "Info.SearchForm.Start", "Search|Start searching", false);
    m_pBtnSearch->setMinimumWidth(80);
    auto* pBottomRow = new QHBoxLayout(pBottomBox);
    pBottomRow->setSpacing(20);
    pBottomRow->addSpacing(16);
    pBottomRow->addWidget(m_pBtnReset);
    pBottomRow->addWidget(m_pBtnSave);
    pBottomRow->addStretch();
    pBottomRow->addWidget(m_pBtnSearch);
    pBottomRow->addSpacing(16);

    // Below the title row the form scrolls when the window leaves it less room than it
    // asks for (a small or scaled screen): its close button and every field stay in reach.
    auto* pBody = named(new QWidget, "Body");
    auto* pBodyCol = new QVBoxLayout(pBody);
    pBodyCol->setContentsMargins(0, 0, 0, 0);
    // The group boxes were created as children of the form; adding them to the layout of pBody
    // moves them under pBody, so they scroll with it.
    pBodyCol->addWidget(pPhraseBox);
    pBodyCol->addLayout(pScopeRow);
    pBodyCol->addSpacing(16);
    pBodyCol->addWidget(pAttrBox);
    pBodyCol->addWidget(pBottomBox);
    pBodyCol->addStretch();
    auto* pMain = new QVBoxLayout(this);
    pMain->setContentsMargins(8, 0, 8, 8);
    // The title row goes into the outer layout, beside the scrolled body rather than inside it.
    pMain->addLayout(pTitleRow);
    pMain->addWidget(named(new QScrollAreaFit(pBody, this), "BodyArea"));

    // Hides through the form's own setVisible, so listeners of visibilityChanged hear of it.
    connect(m_pBtnClose, &QToolButton::clicked, this, [this] { setVisible(false); });
    connect(m_pBtnStart, &QToolButton::clicked, this, &QAdvSearchForm::startSearch);
    connect(m_pBtnSearch, &QToolButton::clicked, this, &QAdvSearchForm::startSearch);
    // Resets to whatever a query with an empty phrase holds by default. It changes the fields and
    // starts no search.
    connect(m_pBtnReset, &QToolButton::clicked, this, [this] { fillSearchFormWith(_CQueryItem(QString())); });
    // Collects the fields just as startSearch does but emits saveSearch, leaving the storing to
    // the receiver.
    connect(m_pBtnSave, &QToolButton::clicked, this, [this] {
        _CQueryItem x{QString()};
        retrieveQueryItem(x);
        emit saveSearch(x);
    });
    // stateChanged also fires when code changes a box, so fillSearchFormWith keeps the dependent
    // fields in step without extra calls. The radio buttons are not connected, as no field's
    // enabled state depends on them.
    for (QCheckBox* p : {m_pChkTitles, m_pChkNotes, m_pChkAttachments, m_pChkCurBranch, m_pChkAllDbs,
                         m_pChkWithinResults, m_pChkLabels, m_pChkLastModified, m_pChkCalendar})
        connect(p, &QCheckBox::stateChanged, this, &QAdvSearchForm::onStateChanged);
    connect(m_pBtnBrowseLabels, &QToolButton::clicked, this, &QAdvSearchForm::onBrowseLabels);

    fillSearchFormWith(_CQueryItem(QString()));
    refreshInterface();
    // Needed although the boxes are connected: stateChanged fires only on a change, so a box that
    // was unchecked and stays so would leave its fields enabled.
    updateStateUI();
}

// Fills a menu with the named periods and ties it to the button. The form owns the menu, since
// QToolButton::setMenu does not take ownership.
QMenu* QAdvSearchForm::makePeriodMenu(QToolButtonWhite* pButton, void (QAdvSearchForm::*pSlot)())
{
    // In this mode a plain click only emits clicked, while holding the button down opens the menu.
    // The connection to showMenu below makes the plain click open it too.
    pButton->setPopupMode(QToolButton::DelayedPopup);
    auto* pMenu = new QMenu(this);
    for (int i = 0; i < s_nNamedPeriods; ++i) {
        QAction* p = pMenu->addAction(searchMsg(c_vPeriods[i].pszKey, c_vPeriods[i].pszCaption));
        // The row number travels in the action's data, where getNamedDatePeriodFromAction reads it
        // back.
        p->setData(i);
        // The slot takes no arguments, so triggered's checked flag is dropped and the slot finds
        // its action through sender().
        connect(p, &QAction::triggered, this, pSlot);
    }
    pButton->setMenu(pMenu);
    connect(pButton, &QToolButton::clicked, pButton, &QToolButton::showMenu);
    return pMenu;
}

// The counterpart of retrieveQueryItem: writes a query's values into the fields. For the match
// type the regular expression flag wins over partial words, and with neither set the index search
// is chosen. Changed boxes call updateStateUI while the fill is still under way, so that method
// has to cope with half-filled fields.
void QAdvSearchForm::fillSearchFormWith(const _CQueryItem& q)
{
    m_pEditPhrase->setText(q.findPhrase(false));
    m_pChkTitles->setChecked(q.m_bScopeTitles);
    m_pChkNotes->setChecked(q.m_bScopeNotes);
    m_pChkAttachments->setChecked(q.m_bScopeAttachments);
    m_pChkCurBranch->setChecked(q.m_bRangeCurBranch);
    m_pChkAllDbs->setChecked(q.m_bRangeAllDbs);
    m_pChkWithinResults->setChecked(q.m_bRangeWithinResults);
    (q.m_bMatchRegExp         ? m_pRadRegExp
     : q.m_bMatchPartialWords ? m_pRadPartialWords
                              : m_pRadIndexes)
        ->setChecked(true);
    m_pChkLastModified->setChecked(q.m_bLastModified);
    // A time of 0, which retrieveQueryItem stores for an unchecked range, shows as the epoch day,
    // 1 January 1970 in UTC.
    m_pDateModifiedStart->setDate(_CMatchEntryBase::dateOfTime(q.m_tLastModifiedStart));
    m_pDateModifiedEnd->setDate(_CMatchEntryBase::dateOfTime(q.m_tLastModifiedEnd));
    m_pChkCalendar->setChecked(q.m_bCalendar);
    m_pDateCalendarStart->setDate(_CMatchEntryBase::dateOfTime(q.m_tCalendarStart));
    m_pDateCalendarEnd->setDate(_CMatchEntryBase::dateOfTime(q.m_tCalendarEnd));
    m_pChkLabels->setChecked(q.m_bLabels);
    setLabels(q.m_vLabels);
    m_pChkSubLabels->setChecked(q.m_bLabelsInclSub);
    // Logic 2, none of the labels, has no button in this form, so such a query leaves the earlier
    // choice standing.
    if (q.m_nLabelsLogicOpr == 1)
        m_pRadLabelAny->setChecked(true);
    else if (q.m_nLabelsLogicOpr == 0)
        m_pRadLabelAll->setChecked(true);
}

// Copies the fields into q and leaves its other members as the caller set them. Callers pass a
// fresh query, so nothing from an earlier search is carried over.
void QAdvSearchForm::retrieveQueryItem(_CQueryItem& q) const
{
    q.m_bScopeTitles = m_pChkTitles->isChecked();
    q.m_bScopeNotes = m_pChkNotes->isChecked();
    q.m_bScopeAttachments = m_pChkAttachments->isChecked();
    q.m_bRangeCurBranch = m_pChkCurBranch->isChecked();
    q.m_bRangeAllDbs = m_pChkAllDbs->isChecked();
    q.m_bRangeWithinResults = m_pChkWithinResults->isChecked();
    // Two flags cover three buttons: with both false the index search is meant, which is how
    // fillSearchFormWith reads them.
    q.m_bMatchPartialWords = m_pRadPartialWords->isChecked();
    q.m_bMatchRegExp = m_pRadRegExp->isChecked();

    q.m_bLastModified = m_pChkLastModified->isChecked();
    // An unchecked range is stored as 0, so the dates left in its disabled fields do not get into
    // the query.
    q.m_tLastModifiedStart = q.m_bLastModified ? secsOf(m_pDateModifiedStart) : 0;
    q.m_tLastModifiedEnd = q.m_bLastModified ? secsOf(m_pDateModifiedEnd) : 0;
    q.m_bCalendar = m_pChkCalendar->isChecked();
    q.m_tCalendarStart = q.m_bCalendar ? secsOf(m_pDateCalendarStart) : 0;
    q.m_tCalendarEnd = q.m_bCalendar ? secsOf(m_pDateCalendarEnd) : 0;

    q.m_bLabels = m_pChkLabels->isChecked();
    // Unlike the dates, the label text is kept even when the box is unchecked; m_bLabels alone
    // tells whether it applies.
    q.m_vLabels = getLabels();
    q.m_bLabelsInclSub = m_pChkSubLabels->isChecked();
    // If neither button is checked, q keeps the logic it came with.
    if (m_pRadLabelAll->isChecked())
        q.m_nLabelsLogicOpr = 0;
    else if (m_pRadLabelAny->isChecked())
        q.m_nLabelsLogicOpr = 1;

    // This overload sets the phrase. It comes after the flags are copied, so whatever the call
    // changes in q is not overwritten by the state of the buttons.
    q.findPhrase(m_pEditPhrase->text().trimmed(), _CQueryItem::deepScanPolicySetting());
}

// Loads the icons by the current options and can be repeated whenever those change. Texts and the
// calendars' first weekday are not touched; they stay as the constructor set them.
void QAdvSearchForm::refreshInterface()
{
    m_pLabelIcon->setPixmap(
        _CUiIcons::pixmapByKey(g_xOpt, QStringLiteral("Menu.View.SearchForm"), QSize(-1, -1)));
    m_pBtnClose->setIcon(commonIcons().m_icoClosePane);
    // One option gives both width and height, so these icons are square.
    const QSize xSize(g_xOpt.m_nAppUIIconSizeCommon, g_xOpt.m_nAppUIIconSizeCommon);
    m_pBtnStart->setIcon(_CUiIcons::iconByKey(g_xOpt, QStringLiteral("Btn.Search"), xSize));
    m_pBtnBrowseLabels->setIcon(_CUiIcons::iconByKey(g_xOpt, QStringLiteral("Btn.Ellipsis"), xSize));
    m_pBtnModifiedPeriod->setIcon(commonIcons().m_icoDropdown);
    m_pBtnCalendarPeriod->setIcon(commonIcons().m_icoDropdown);
    m_pEditPhrase->refreshInterface();
}

// Brings the enabled state of the label and date fields in line with their check boxes. Writing to
// a connected box in here would call the method again through onStateChanged.
void QAdvSearchForm::updateStateUI()
{
    _CQueryItem x{QString()};
    retrieveQueryItem(x);
    // Looks at the query instead of the button, so a flag that is set while the query is put
    // together shows in the form. It can switch the choice to regular expressions but not away
    // from them.
    if (x.m_bMatchRegExp)
        m_pRadRegExp->setChecked(true);
    const bool bLabels = m_pChkLabels->isChecked();
    // The browse button is not in the list and stays usable, because choosing labels there checks
    // the Labels box itself. The period buttons below are left enabled for the same reason.
    for (QWidget* p :
         std::initializer_list<QWidget*>{m_pRadLabelAll, m_pRadLabelAny, m_pChkSubLabels, m_pEditLabels})
        p->setEnabled(bLabels);
    m_pDateModifiedStart->setEnabled(m_pChkLastModified->isChecked());
    m_pDateModifiedEnd->setEnabled(m_pChkLastModified->isChecked());
    m_pDateCalendarStart->setEnabled(m_pChkCalendar->isChecked());
    m_pDateCalendarEnd->setEnabled(m_pChkCalendar->isChecked());
}

// Overrides the virtual method, so show() and hide() pass through here as well. The signal goes
// out on each call, even if the visibility was already as asked.
void QAdvSearchForm::setVisible(bool bVisible)
{
    QFrame::setVisible(bVisible);
    // Comes after the base call, since a widget that is still hidden cannot take the focus at
    // once.
    if (bVisible)
        m_pEditPhrase->setFocus();
    emit visibilityChanged(bVisible);
}

// A key press that the focused child does not use up is passed on to its parents and so arrives
// here. A plain Return starts the search from there; with a modifier such as Ctrl it goes to the
// base class.
bool QAdvSearchForm::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress) {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if ((pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter) &&
            pKey->modifiers() == Qt::NoModifier) {
            startSearch();
            // Marks the key as handled, so it does not travel on to the form's own parent.
            return true;
        }
    }
    return QFrame::event(pEvent);
}

// Takes a snapshot of the fields and hands it out by signal; the search itself is up to the
// receiver. Nothing is checked here, so an empty phrase is sent too.
void QAdvSearchForm::startSearch()
{
    _CQueryItem x{QString()};
    retrieveQueryItem(x);
    emit advancedSearch(x);
}

// The result may be null, so callers have to test it as onBrowseLabels does.
_CDbItem* QAdvSearchForm::curDb() const
{
    return _CMainWndDb::db(-1);
}

// Splits the text at runs of commas and semicolons together with the blanks around them: "to do ;
// home,,work" gives "to do", "home" and "work". Blanks at the very start or end of the text stay
// on the label; the label stage trims them.
QStringList QAdvSearchForm::getLabels() const
{
    // Static, so the pattern is built once and reused by later calls.
    static const QRegularExpression s_reSep(QStringLiteral("[\\s]*[,;]+[\\s]*"));
    return m_pEditLabels->text().split(s_reSep, Qt::SkipEmptyParts);
}

// Joins with a separator that getLabels splits at, so a list survives the round trip as long as no
// label contains a comma or semicolon.
void QAdvSearchForm::setLabels(const QStringList& vLabels)
{
    m_pEditLabels->setText(vLabels.join(QStringLiteral("; ")));
}

// Works out a period from the given day alone, without asking the clock, so a result can be
// reproduced for any day. Both dates belong to the period. On false, for a number out of range or
// an invalid day, dStart and dEnd are left as they were.
bool QAdvSearchForm::namedDatePeriod(int n, const QDate& dToday, bool bSundayFirst, QDate& dStart,
                                     QDate& dEnd)
{
    if (n < 0 || n >= s_nNamedPeriods || !dToday.isValid())
        return false;
    // Days since the first day of the current week.
    const int nIntoWeek = bSundayFirst ? dToday.dayOfWeek() % 7 : dToday.dayOfWeek() - 1;
    // Qt numbers Monday 1 to Sunday 7. On Wednesday the 15th the week began 2 days ago, on the
    // 13th, or 3 days ago, on the 12th, with Sunday first. A Sunday itself gives 6 or 0.
    const QDate dWeek = dToday.addDays(-nIntoWeek);
    const QDate dMonth(dToday.year(), dToday.month(), 1);
    // The case numbers are the row numbers of c_vPeriods.
    switch (n) {
    case 0:
        dStart = dEnd = dToday;
        break;
    case 1:
        dStart = dEnd = dToday.addDays(-1);
        break;
    // The current week, month and year end today, not on their last day.
    case 2:
        dStart = dWeek;
        dEnd = dToday;
        break;
    // The seven days before the current week: if that began on the 13th, the 6th to the 12th.
    case 3:
        dStart = dWeek.addDays(-7);
        dEnd = dWeek.addDays(-1);
        break;
    case 4:
        dStart = dMonth;
        dEnd = dToday;
        break;
    // The end is the day before this month's first, which gives the right length for each month,
    // leap years included. In January, addMonths steps back to December of the year before.
    case 5:
        dStart = dMonth.addMonths(-1);
        dEnd = dMonth.addDays(-1);
        break;
    case 6:
        dStart = QDate(dToday.year(), 1, 1);
        dEnd = dToday;
        break;
    case 7:
        dStart = QDate(dToday.year() - 1, 1, 1);
        dEnd = QDate(dToday.year() - 1, 12, 31);
        break;
    default:
        // Today counts as one of the days, hence the 1: for n = 8 the length is 7, the start lies
        // 6 days back, and the 15th gives the 9th to the 15th. n = 21 reads the last element, 365.
        dStart = dToday.addDays(1 - c_vRecentDays[n - 8]);
        dEnd = dToday;
        break;
    }
    return true;
}

// Reads the clock and the week option at the moment of the click, so a form left open past
// midnight still counts from the current day.
bool QAdvSearchForm::getNamedDatePeriodFromAction(QAction* pAction, QDate& dStart, QDate& dEnd) const
{
    if (!pAction)
        return false;
    bool bOk = false;
    // bOk tells a stored 0, the first period, from an action without a number, for which toInt
    // returns 0 as well.
    const int n = pAction->data().toInt(&bOk);
    return bOk && namedDatePeriod(n, _CClock::currentDate(), g_xOpt.m_bNavCalendarSundayFirst, dStart, dEnd);
}

// Shared by the two period slots. sender() is valid only while a slot runs in answer to a signal,
// so this has to be called directly from such a slot; otherwise the action is null and nothing
// changes.
void QAdvSearchForm::applyNamedPeriod(QDateEdit* pStart, QDateEdit* pEnd, QCheckBox* pSwitch)
{
    QDate dStart, dEnd;
    if (!getNamedDatePeriodFromAction(qobject_cast<QAction*>(sender()), dStart, dEnd))
        return;
    pStart->setDate(dStart);
    pEnd->setDate(dEnd);
    // Checking the box enables the two date fields through onStateChanged, so a period can be
    // picked while the range is still off.
    pSwitch->setChecked(true);
}

// The action carries only the period's number, so a slot for each range supplies the fields it
// belongs to.
void QAdvSearchForm::onNamedModifyDatePeriod()
{
    applyNamedPeriod(m_pDateModifiedStart, m_pDateModifiedEnd, m_pChkLastModified);
}

void QAdvSearchForm::onNamedCalendarDatePeriod()
{
    applyNamedPeriod(m_pDateCalendarStart, m_pDateCalendarEnd, m_pChkCalendar);
}

// The new state is ignored, as updateStateUI reads the boxes afresh.
void QAdvSearchForm::onStateChanged(int)
{
    updateStateUI();
}

// Lets the user pick labels from the current database's tree, starting from those already typed
// in, and writes the choice back into the edit field. Without a database nothing happens.
void QAdvSearchForm::onBrowseLabels()
{
    _CDbItem* pDb = curDb();
    if (!pDb)
        return;
    // The browser shows a plain tree, whatever the label pane's look.
    _CTempValueChange<_CTreeViewDispAttr> xPlain(&g_xOpt.m_xNavLabel, _CTreeViewDispAttr());
    // Runs while xPlain is in scope, so the plain look lasts until the dialog is closed.
    QDlgBrowseLabel xDlg(
        QMainWndBase::s_pMainWnd, pDb, QStringLiteral("Dlg.BrowseLabel.ForQuery"), false, true,
        searchMsg("Dlg.BrowseLabel.ForQuery.Caption", "Select labels for the query ..."),
        searchMsg("Dlg.BrowseLabel.ForQuery.Descr", "Please select labels (check boxes below) for the query"),
        QString(), getLabels(), false, false);
    // 0 is QDialog's rejected result: cancelling leaves the text and the box alone.
    if (xDlg.exec() != 0) {
        setLabels(xDlg.checkedLabels());
        // Choosing nothing clears the text and switches the label condition off; any choice
        // switches it on.
        m_pChkLabels->setChecked(!xDlg.checkedLabels().isEmpty());
    }
}
