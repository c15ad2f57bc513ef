// The custom time-stamp dialog.
#include "dialogs/QDlgCustomTimeStamp.h"

#include "core/Clock.h"
#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QComboBoxEx.h"
#include "widgets/QPushButtonEx.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// Builds a time-stamp text from a date and a time, each written in a pattern picked from a list of
// ready-made samples. A change in either editor refills its list through refill, the list's index
// change runs onUpdateResult, and that writes the preview and enables OK. accept takes the preview
// as the result and remembers both list positions in the settings. Since positions are stored, not
// patterns, reordering or inserting patterns changes what a remembered choice means. The empty
// last pattern leaves that part out of the result.
QStringList datePictures()
{
    return {QStringLiteral("yyyy/M/d"),
            QStringLiteral("MM/dd/yyyy"),
            QStringLiteral("MM/dd/yy"),
            QStringLiteral("MMM dd, yyyy"),
            QStringLiteral("MMMM dd, yyyy"),
            QStringLiteral("M/d/yyyy"),
            QStringLiteral("M/d/yy"),
            QStringLiteral("dddd, MMMM dd, yyyy"),
            QStringLiteral("yyyy-MM-dd"),
            QStringLiteral("yyyy-M-d"),
            QStringLiteral("yy-MM-dd"),
            QStringLiteral("yy-M-d"),
            QString()};
}

// Positions here are remembered as well, so the order matters. For 15:04:09, "H:m:s" gives 15:4:9
// and "HH:mm" gives 15:04; with "ap" the hour runs on the 12-hour clock, so "hh:mm ap" gives 03:04
// pm.
QStringList timePictures()
{
    return {QStringLiteral("H:mm:ss"),
            QStringLiteral("HH:mm"),
            QStringLiteral("HH:mm:ss"),
            QStringLiteral("H:mm"),
            QStringLiteral("H:mm:ss"),
            QStringLiteral("H:m"),
            QStringLiteral("H:m:s"),
            QStringLiteral("hh:mm ap"),
            QStringLiteral("hh:mm:ss ap"),
            QStringLiteral("h:mm ap"),
            QStringLiteral("h:m ap"),
            QStringLiteral("h:m:s ap"),
            QString()};
}

// Refills a list with the value written by each pattern, keeping its position (or, on
// the first fill, taking the remembered one).
template <typename T>
void refill(QComboBoxEx* pList, const QStringList& vPictures, const T& xValue, int nStored)
{
    // Read before clear(), which resets the index to -1.
    const int iCur = pList->currentIndex();
    pList->clear();
    // An empty pattern still adds an entry, so row i of the list always belongs to pattern i.
    for (const QString& sPicture : vPictures)
        pList->addItem(sPicture.isEmpty() ? QString() : xValue.toString(sPicture));
    // Position 0 is a real choice and is kept; only -1, as on the first fill, falls back to the
    // remembered position. Clearing and filling emit index changes too, so onUpdateResult may run
    // several times, the last time with the final choice.
    pList->setCurrentIndex(iCur >= 0 ? iCur : nStored);
}
} // namespace

QDlgCustomTimeStamp::QDlgCustomTimeStamp(QWidget* pParent)
    : QDialogEx(pParent), m_vDatePictures(datePictures()), m_vTimePictures(timePictures())
{
    setWindowTitle(g_xOpt.msgOf(QStringLiteral("Dlg.InsCustomTimestamp.Caption"),
                                QStringLiteral("Insert custom timestamp")));

    m_pDate = new QDateEdit(this);
    m_pDate->setObjectName(QStringLiteral("Date"));
    // Must come before calendarWidget(), which returns null while the calendar popup is off.
    m_pDate->setCalendarPopup(true);
    QCalendarWidget* pCalendar = m_pDate->calendarWidget();
    pCalendar->setGridVisible(true);
    pCalendar->setMinimumWidth(300);
    pCalendar->setHorizontalHeaderFormat(QCalendarWidget::NoHorizontalHeader);
    pCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    pCalendar->setNavigationBarVisible(true);
    pCalendar->setFirstDayOfWeek(g_xOpt.m_bNavCalendarSundayFirst ? Qt::Sunday : Qt::Monday);
    m_pTime = new QTimeEdit(this);
    m_pTime->setObjectName(QStringLiteral("Time"));

    m_pDatePictures = new QComboBoxEx(this);
    m_pDatePictures->setObjectName(QStringLiteral("DatePicture"));
    m_pTimePictures = new QComboBoxEx(this);
    m_pTimePictures->setObjectName(QStringLiteral("TimePicture"));
    m_pPreview = new QLineEdit(this);
    m_pPreview->setObjectName(QStringLiteral("Preview"));
    m_pPreview->setReadOnly(true);
    m_pPreview->setMinimumWidth(300);

    m_pOk = QPushButtonEx::okBtn(this);
    QPushButtonEx* pCancel = QPushButtonEx::cancelBtn(this);
    // The casts give the braced list a single element type; without them the loop would not
    // compile. StrongFocus lets each control take the focus by Tab as well as by click.
    for (QWidget* p : {static_cast<QWidget*>(m_pDatePictures), static_cast<QWidget*>(m_pTimePictures),
                       static_cast<QWidget*>(m_pOk), static_cast<QWidget*>(pCancel)})
        p->setFocusPolicy(Qt::StrongFocus);

    auto* pForm = new QFormLayout;
    pForm->setSpacing(20);
    pForm->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* pTimeRow = new QHBoxLayout;
    pTimeRow->addWidget(m_pDate);
    pTimeRow->addWidget(m_pTime);
    auto* pFormatRow = new QHBoxLayout;
    pFormatRow->addWidget(m_pDatePictures);
    pFormatRow->addWidget(m_pTimePictures);
    pForm->addRow(g_xOpt.msgOf(QStringLiteral("Dlg.InsCustomTimestamp.Time"), QStringLiteral("Date/Time")),
                  pTimeRow);
    pForm->addRow(g_xOpt.msgOf(QStringLiteral("Dlg.InsCustomTimestamp.Format"), QStringLiteral("Format")),
                  pFormatRow);
    pForm->addRow(g_xOpt.msgOf(QStringLiteral("Dlg.InsCustomTimestamp.Preview"), QStringLiteral("Preview")),
                  m_pPreview);
    auto* pBtns = new QHBoxLayout;
    pBtns->addStretch();
    pBtns->addWidget(m_pOk);
    pBtns->addWidget(pCancel);
    auto* pMain = new QVBoxLayout(this);
    pMain->addLayout(pForm);
    pMain->addLayout(pBtns);

    // The connections must be in place before the editors get their first value below, because
    // those signals do the first fill.
    connect(m_pDate, &QDateEdit::dateChanged, this, &QDlgCustomTimeStamp::onUpdateDatePictures);
    connect(m_pTime, &QTimeEdit::timeChanged, this, &QDlgCustomTimeStamp::onUpdateTimePictures);
    // QOverload picks the int version of the signal, which Qt 5 also offers with a text argument.
    // The slot takes no argument and reads both lists itself.
    connect(m_pDatePictures, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QDlgCustomTimeStamp::onUpdateResult);
    connect(m_pTimePictures, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QDlgCustomTimeStamp::onUpdateResult);
    connect(m_pOk, &QPushButton::clicked, this, &QDlgCustomTimeStamp::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Now: the change signals fill both lists and the preview (called directly when the
    // editors already show that value).
    const QDateTime tNow = _CClock::now();
    // Date and time both come from the one tNow, so a dialog opened around midnight does not pair
    // one day with the time of the next.
    if (m_pDate->date() == tNow.date())
        onUpdateDatePictures(tNow.date());
    else
        m_pDate->setDate(tNow.date());
    if (m_pTime->time() == tNow.time())
        onUpdateTimePictures(tNow.time());
    else
        m_pTime->setTime(tNow.time());

    resize(_CGuiUtils::sizeOfWidget(this, 1.0 / 3.0, 0.2, false));
}

// Runs on every date change. The remembered position matters only while the list has no current
// entry; after that the user's choice is kept.
void QDlgCustomTimeStamp::onUpdateDatePictures(const QDate& xDate)
{
    refill(m_pDatePictures, m_vDatePictures, xDate, g_xOpt.m_nDlgCustomTimeStampDatePicture);
}

void QDlgCustomTimeStamp::onUpdateTimePictures(const QTime& xTime)
{
    refill(m_pTimePictures, m_vTimePictures, xTime, g_xOpt.m_nDlgCustomTimeStampTimePicture);
}

// Joins the two samples: "2024-03-05" and "09:07" give "2024-03-05 09:07". If one is empty, the
// other stands alone without a blank.
void QDlgCustomTimeStamp::onUpdateResult()
{
    QString sResult;
    // While the constructor fills the date list, the time list is still empty with index -1, so
    // the result stays empty until both lists have a choice.
    if (m_pDatePictures->currentIndex() >= 0 && m_pTimePictures->currentIndex() >= 0) {
        sResult = m_pDatePictures->currentText();
        const QString sTime = m_pTimePictures->currentText();
        if (!sTime.isEmpty()) {
            if (!sResult.isEmpty())
                sResult += QLatin1Char(' ');
            sResult += sTime;
        }
    }
    m_pPreview->setText(sResult);
    // Choosing the empty entry in both lists leaves nothing to insert, so OK is disabled.
    m_pOk->setEnabled(!sResult.isEmpty());
}

void QDlgCustomTimeStamp::accept()
{
    // The text is taken exactly as previewed. Cancel goes to reject instead, so neither the result
    // nor the remembered positions change.
    m_sResult = m_pPreview->text();
    g_xOpt.m_nDlgCustomTimeStampDatePicture = m_pDatePictures->currentIndex();
    g_xOpt.m_nDlgCustomTimeStampTimePicture = m_pTimePictures->currentIndex();
    QDialogEx::accept();
}
