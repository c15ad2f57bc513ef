// The quick-calendar pop-up: a one-month calendar, a reminder switch, an unlink button and
// the switch that links new info items automatically. Prepared with the selected info
// items before it opens; it acts only through signals.
#pragma once

#include "widgets/CalendarItem.h"

#include <QMenu>
#include <QStringList>

class QCheckBox;
class QCalendarMonthlyView;
class QToolButtonTransparent;
class _CDbItem;

class QMenuQuickCalendar : public QMenu
{
    Q_OBJECT

public:
    // pDb must outlive the menu (not owned).
    QMenuQuickCalendar(const QString& sTitle, _CDbItem* pDb, QWidget* pParent);

    void prepareMenuItems(const QStringList& vInfoItems);

    QCalendarMonthlyView* calendar() const { return m_pCalendar; }
    QCheckBox* reminderBox() const { return m_pReminder; }
    QToolButtonTransparent* unlinkButton() const { return m_pBtnUnlink; }
    QCheckBox* autoLinkBox() const { return m_pAutoLink; }
    const QStringList& infoItems() const { return m_vInfoItems; }

signals:
    void linkCalendar(_CCalendarItem xCI);
    void unlinkCalendar();
    void toggleReminder(bool bReminder);

public slots:
    void onCalendarDateChanged();
    void onUnlinkCalendarDate();
    void onToggleReminder();
    void onUpdateBtns();

private:
    QStringList m_vInfoItems;
    _CDbItem* m_pDb; // not owned
    QCalendarMonthlyView* m_pCalendar = nullptr;
    QCheckBox* m_pReminder = nullptr;
    QToolButtonTransparent* m_pBtnUnlink = nullptr;
    QCheckBox* m_pAutoLink = nullptr;
    bool m_bNotify = true;
};
