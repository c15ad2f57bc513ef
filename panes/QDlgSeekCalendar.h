// The dialog that asks for a day, or for a month, to move the calendar pane to.
#pragma once

#include "widgets/QDialogEx.h"

#include <QDate>

class QDateEdit;
class QLabel;

class QDlgSeekCalendar : public QDialogEx
{
    Q_OBJECT

public:
    QDlgSeekCalendar(QWidget* pParent, const QDate& tDate, bool bMonthOnly);

    // The accepted date (null until accepted); month-only keeps the field's day.
    QDate m_tDate;

    void accept() override;

public slots:
    void onDateChanged(QDate tDate);

private:
    bool m_bMonthOnly;
    QDateEdit* m_pDateEdit = nullptr;
    QLabel* m_pLabel = nullptr;
};
