// The quick-calendar pop-up: a one-month calendar, a reminder switch, an unlink button and
// the switch that links new info items automatically. Prepared with the selected info
// items before it opens; it acts only through signals. Its controls are made when first
// needed (prepared, shown or asked for), so that a new tab does not pay for a menu that may
// never open.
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

    QCalendarMonthlyView* calendar() const { return made()->m_pCalendar; }
    QCheckBox* reminderBox() const { return made()->m_pReminder; }
    QToolButtonTransparent* unlinkButton() const { return made()->m_pBtnUnlink; }
    QCheckBox* autoLinkBox() const { return made()->m_pAutoLink; }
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
    // The menu with its controls, made on the first call.
    QMenuQuickCalendar* made() const;
    void makeControls();

    QStringList m_vInfoItems;
    _CDbItem* m_pDb;         // not owned
    bool m_bAutoLinkAtStart; // the auto-link switch as it was when the menu was made
    QCalendarMonthlyView* m_pCalendar = nullptr;
    QCheckBox* m_pReminder = nullptr;
    QToolButtonTransparent* m_pBtnUnlink = nullptr;
    QCheckBox* m_pAutoLink = nullptr;
    bool m_bNotify = true;
};
