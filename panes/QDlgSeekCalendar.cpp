// The seek-calendar dialog.
#include "panes/QDlgSeekCalendar.h"

#include "settings/AppSettings.h"
#include "widgets/GuiUtils.h"
#include "widgets/QPushButtonEx.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

// Asks for a date in one edit field and repeats the choice as a "Go to" line above it. The
// month-only flag picks the format of both. Each change of the field passes through
// onDateChanged() to the label, and accept() copies the field into m_tDate for the caller.
QDlgSeekCalendar::QDlgSeekCalendar(QWidget* pParent, const QDate& tDate, bool bMonthOnly)
    : QDialogEx(pParent), m_bMonthOnly(bMonthOnly)
{
    setWindowTitle(g_xOpt.msgOf(QStringLiteral("Dlg.SeekDate.Caption"), QStringLiteral("Seek Calendar")));
    m_pDateEdit = new QDateEdit(this);
    m_pDateEdit->setObjectName(QStringLiteral("Date"));
    m_pDateEdit->setDisplayFormat(bMonthOnly ? QStringLiteral("yyyy/M") : QStringLiteral("yyyy/M/d"));
    m_pDateEdit->setCalendarPopup(false);
    connect(m_pDateEdit, &QDateEdit::dateChanged, this, &QDlgSeekCalendar::onDateChanged);
    m_pLabel = new QLabel(this);
    m_pLabel->setObjectName(QStringLiteral("Descr"));
    m_pLabel->setBuddy(m_pDateEdit);

    QPushButton* pOk = QPushButtonEx::okBtn(this, QString());
    QPushButton* pCancel = QPushButtonEx::cancelBtn(this, QString());
    connect(pOk, &QPushButton::clicked, this, &QDlgSeekCalendar::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDlgSeekCalendar::reject);
    auto* pBtns = new QHBoxLayout;
    pBtns->addStretch();
    pBtns->addWidget(pOk);
    pBtns->addWidget(pCancel);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pLabel);
    pLayout->addWidget(m_pDateEdit);
    pLayout->addStretch();
    pLayout->addLayout(pBtns);

    m_pDateEdit->setDate(tDate);
    // setDate() sends no signal if the field already shows that date or the date is invalid, so
    // the label is filled directly.
    onDateChanged(m_pDateEdit->date());
    resize(_CGuiUtils::sizeOfWidget(this, 0.25, 0, true));
}

void QDlgSeekCalendar::onDateChanged(QDate tDate)
{
    // For 17 May 2024 the month form gives "2024/5"; the day form follows the default locale.
    const QString sDate = m_bMonthOnly ? tDate.toString(QStringLiteral("yyyy/M"))
                                       : QLocale().toString(tDate, QLocale::ShortFormat);
    m_pLabel->setText(g_xOpt.msgOf(QStringLiteral("Dlg.SeekDate.Descr"), QStringLiteral("Go to")) +
                      QLatin1Char(' ') + sDate);
}

void QDlgSeekCalendar::accept()
{
    // Copied before the base class announces acceptance; cancelling leaves m_tDate null.
    m_tDate = m_pDateEdit->date();
    QDialogEx::accept();
}
