// The calendar link dialog.
#include "panes/QDlgLinkCalendar.h"

#include "panes/QCalendarMonthlyView.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QComboBoxEx.h"
#include "widgets/QPushButtonEx.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// Lets the user compose one calendar entry from a month picker, a repeat combo, an end date and a
// reminder box. Every change of a control leads to onUpdatePreview(), which builds an entry from
// all the controls and shows its text; accept() stores the result of that same conversion, so
// preview and outcome agree. The constructor connects the signals first and loads the given entry
// last, so the slots also set up the initial state. The end date counts only for repeating entries
// and is hidden for others.
struct _CRepeatChoice
{
    // Compared with m_nRepeat and stored as the combo's item data; 0 stands for no repetition
    // throughout this dialog.
    int nValue;
    // Both the end of the message key and the fallback text: "Daily" is looked up as
    // "Info.Repeat.Daily".
    const char* pszName;
};
// The repeat kinds in the order the combo lists them.
const std::vector<_CRepeatChoice>& repeatChoices()
{
    static const std::vector<_CRepeatChoice> s_v{
        {0, "None"}, {1, "Daily"}, {2, "Weekly"}, {3, "Monthly"}, {4, "Yearly"}};
    return s_v;
}
} // namespace

QDlgLinkCalendar::QDlgLinkCalendar(QWidget* pParent, _CDbItem* pDb, const _CCalendarItem& xItem,
                                   bool bDisableReminder)
    : QDialogEx(pParent)
{
    setWindowTitle(
        g_xOpt.msgOf(QStringLiteral("Dlg.LinkCalendar.Caption"), QStringLiteral("Link with calendar")));

    m_pCalendar = new QCalendarMonthlyView(this, pDb, true, 1);
    m_pCalendar->setObjectName(QStringLiteral("Calendar"));
    // Slots run in the order they were connected, so the end date's minimum is adjusted before the
    // preview reads the field.
    connect(m_pCalendar, &QCalendarMonthlyView::selectionChanged, this,
            &QDlgLinkCalendar::onCalendarDateChanged);
    connect(m_pCalendar, &QCalendarMonthlyView::selectionChanged, this, &QDlgLinkCalendar::onUpdatePreview);

    m_pPreview = new QLineEdit(this);
    m_pPreview->setObjectName(QStringLiteral("Preview"));
    m_pPreview->setReadOnly(true);
    auto* pStartLabel = new QLabel(
        g_xOpt.msgOf(QStringLiteral("Dlg.LinkCalendar.StartDate"), QStringLiteral("Calendar date")), this);

    m_pRepeat = new QComboBoxEx(this);
    m_pRepeat->setObjectName(QStringLiteral("Repeat"));
    m_pRepeat->setEditable(false);
    // An entry whose repeat value is not in the table falls back to row 0, "None".
    int nRow = 0;
    for (int i = 0; i < int(repeatChoices().size()); ++i) {
        const _CRepeatChoice& x = repeatChoices()[i];
        const QString sName = QLatin1String(x.pszName);
        m_pRepeat->addItem(g_xOpt.msgOf(QStringLiteral("Info.Repeat.") + sName, sName), x.nValue);
        if (x.nValue == xItem.m_nRepeat)
            nRow = i;
    }
    // Adding the first item made row 0 current. Going back to -1 makes the later
    // setCurrentIndex(nRow) a real change even for row 0; otherwise onRepeatChanged() would not
    // run and the end date would stay visible for a non-repeating entry.
    m_pRepeat->setCurrentIndex(-1);
    connect(m_pRepeat, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &QDlgLinkCalendar::onUpdatePreview);
    connect(m_pRepeat, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &QDlgLinkCalendar::onRepeatChanged);
    auto* pRepeatLabel =
        new QLabel(g_xOpt.msgOf(QStringLiteral("Dlg.LinkCalendar.Repeat"), QStringLiteral("Repeat")), this);
    pRepeatLabel->setBuddy(m_pRepeat);

    m_pEndDate = new QDateEdit(this);
    m_pEndDate->setObjectName(QStringLiteral("EndDate"));
    m_pEndDate->setCalendarPopup(true);
    // Qt has a calendar widget to return only while the popup is enabled, so
    // setCalendarPopup(true) comes first.
    if (QCalendarWidget* p = m_pEndDate->calendarWidget()) {
        p->setGridVisible(true);
        p->setMinimumWidth(300);
        p->setHorizontalHeaderFormat(QCalendarWidget::NoHorizontalHeader);
        p->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        p->setFirstDayOfWeek(g_xOpt.m_bNavCalendarSundayFirst ? Qt::Sunday : Qt::Monday);
        p->setNavigationBarVisible(true);
    }
    connect(m_pEndDate, &QDateEdit::dateChanged, this, &QDlgLinkCalendar::onUpdatePreview);
    m_pEndDateLabel = new QLabel(
        g_xOpt.msgOf(QStringLiteral("Dlg.LinkCalendar.EndDate"), QStringLiteral("End date")), this);
    m_pEndDateLabel->setBuddy(m_pEndDate);

    m_pReminder = new QCheckBox(
        g_xOpt.msgOf(QStringLiteral("Dlg.LinkCalendar.SetReminder"), QStringLiteral("Set a reminder")), this);
    m_pReminder->setObjectName(QStringLiteral("Reminder"));
    // Disabling only blocks the user. A reminder already set in the entry is still checked below
    // and ends up in the result.
    m_pReminder->setEnabled(!bDisableReminder);
    connect(m_pReminder, &QCheckBox::toggled, this, &QDlgLinkCalendar::onUpdatePreview);

    QPushButton* pOk = QPushButtonEx::okBtn(this, QString());
    QPushButton* pCancel = QPushButtonEx::cancelBtn(this, QString());
    connect(pOk, &QPushButton::clicked, this, &QDlgLinkCalendar::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDlgLinkCalendar::reject);

    auto* pBtns = new QHBoxLayout;
    pBtns->addStretch();
    pBtns->addWidget(pOk);
    pBtns->addWidget(pCancel);
    auto* pCol = new QVBoxLayout;
    pCol->addWidget(pStartLabel);
    pCol->addWidget(m_pPreview);
    pCol->addStretch();
    pCol->addWidget(pRepeatLabel);
    pCol->addWidget(m_pRepeat);
    pCol->addStretch();
    pCol->addWidget(m_pEndDateLabel);
    pCol->addWidget(m_pEndDate);
    pCol->addStretch();
    pCol->addWidget(m_pReminder);
    pCol->addStretch();
    pCol->addLayout(pBtns);
    auto* pLayout = new QHBoxLayout(this);
    pLayout->addWidget(_CGuiUtils::blankOverlaid(m_pCalendar, this));
    pLayout->addLayout(pCol);

    // The start goes in before the end because a change of start sets the end field's minimum. A
    // null end date is ignored by QDateEdit, which then keeps the date it has.
    m_pCalendar->setCurrentDate(xItem.m_dStart);
    m_pRepeat->setCurrentIndex(nRow);
    m_pEndDate->setDate(xItem.m_dEnd);
    m_pReminder->setChecked(xItem.m_nReminder == 1);
    // Fills the preview even if loading the values changed no control and so sent no signal.
    onUpdatePreview();

    resize(_CGuiUtils::sizeOfWidget(this, 0.45, 0, true));
}

_CCalendarItem QDlgLinkCalendar::entryFromControls() const
{
    QDate dStart = m_pCalendar->currentDate();
    QDate dEnd = m_pEndDate->date();
    const int nRepeat = m_pRepeat->currentData().toInt();
    // The hidden end field still holds a date, so it must be dropped here for a non-repeating
    // entry.
    if (nRepeat == 0)
        dEnd = QDate();
    // An end equal to the start is stored as no end date: weekly from 3 May to 3 May becomes
    // weekly from 3 May.
    if (dStart.isValid() && dEnd == dStart)
        dEnd = QDate();
    // Keeps start before end: 10 May with an end of 3 May becomes 3 May to 10 May. A null end is
    // left out of the comparison.
    if (dEnd.isValid() && dEnd < dStart)
        std::swap(dStart, dEnd);
    _CCalendarItem x;
    x.m_nItemId = -1;
    x.m_dStart = dStart;
    x.m_dEnd = dEnd;
    x.m_nRepeat = nRepeat;
    x.m_nReminder = m_pReminder->isChecked() ? 1 : 0;
    x.m_dLastReminded = QDate();
    return x;
}

void QDlgLinkCalendar::onUpdatePreview()
{
    m_pPreview->setText(entryFromControls().displayText());
}

void QDlgLinkCalendar::accept()
{
    // Stored before the base class closes the dialog and reports acceptance, so listeners already
    // find the new entry. Cancelling leaves m_xCalendarItem untouched.
    m_xCalendarItem = entryFromControls();
    QDialogEx::accept();
}

void QDlgLinkCalendar::onCalendarDateChanged()
{
    // Raising the minimum also pulls up an earlier end date. With the end at 5 May, moving the
    // start to 9 May sets the end to 9 May, which entryFromControls() then treats as no end.
    m_pEndDate->setMinimumDate(m_pCalendar->currentDate());
}

void QDlgLinkCalendar::onRepeatChanged(int nIndex)
{
    // Index -1 has no item data, reads as 0 and hides the end date too. Hiding keeps the field's
    // value, so it is back when a repeat kind is chosen again.
    const bool bShow = m_pRepeat->itemData(nIndex).toInt() != 0;
    m_pEndDate->setVisible(bShow);
    m_pEndDateLabel->setVisible(bShow);
}
