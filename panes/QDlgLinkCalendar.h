// Two small calendar dialogs: editing one calendar entry for linking info items (start
// day, repeat kind, end date, reminder, with a preview), and asking for a day or month to
// move the calendar pane to. Neither touches the database.
#pragma once

#include "widgets/CalendarItem.h"
#include "widgets/QDialogEx.h"

#include <QDate>

class QCheckBox;
class QComboBoxEx;
class QDateEdit;
class QLabel;
class QLineEdit;
class QCalendarMonthlyView;
class _CDbItem;

class QDlgLinkCalendar : public QDialogEx
{
    Q_OBJECT

public:
    // pDb (not owned) marks the dated days of the picker.
    QDlgLinkCalendar(QWidget* pParent, _CDbItem* pDb, const _CCalendarItem& xItem, bool bDisableReminder);

    // The entry produced by accept(): item id -1, a null last-reminded date.
    const _CCalendarItem& calendarItem() const { return m_xCalendarItem; }
    // The entry the controls describe now.
    _CCalendarItem entryFromControls() const;

    void accept() override;

    _CCalendarItem m_xCalendarItem;

public slots:
    void onUpdatePreview();
    void onCalendarDateChanged();
    void onRepeatChanged(int nIndex);

private:
    QCalendarMonthlyView* m_pCalendar = nullptr;
    QLineEdit* m_pPreview = nullptr;
    QComboBoxEx* m_pRepeat = nullptr;
    QLabel* m_pEndDateLabel = nullptr;
    QDateEdit* m_pEndDate = nullptr;
    QCheckBox* m_pReminder = nullptr;
};
