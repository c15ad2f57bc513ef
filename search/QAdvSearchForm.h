// The advanced search form: the phrase, where to search, how to match, a label filter and
// two date ranges with named periods. It turns its controls into a query and back and
// announces a search or a save request; the main window runs or stores it.
#pragma once

#include "core/QueryItem.h"

#include <QDate>
#include <QFrame>
#include <QStringList>

class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QLineEditQueryInput;
class QMenu;
class QRadioButtonEx;
class QCheckBoxEx;
class QToolButtonTransparent;
class QToolButtonWhite;
class _CDbItem;

class QAdvSearchForm : public QFrame
{
    Q_OBJECT

public:
    // The number of named periods of the two period menus (0 today ... 21 recent 365 days).
    static constexpr int s_nNamedPeriods = 22;

    explicit QAdvSearchForm(QWidget* pParent = nullptr);

    // Every control from the query (label logic 2 leaves the All/Any choice as it is).
    void fillSearchFormWith(const _CQueryItem& xQuery);
    // The query from the controls; the phrase last, through the phrase setter, so a
    // slash-form phrase still switches it to a regular expression. The case flag, merged
    // titles, id, name, icon and time are left as they are.
    void retrieveQueryItem(_CQueryItem& xQuery) const;
    // Icons and pixmaps again (after a theme change).
    void refreshInterface();
    // Dependent controls enabled by their switches; a recognised slash-form phrase selects
    // the regular-expression match type.
    void updateStateUI();
    void setVisible(bool bVisible) override;

    // The main window's current database (null: none).
    _CDbItem* curDb() const;
    // The label field split at runs of "," and ";" with the blanks around them, empty parts
    // dropped; setLabels joins with "; ".
    QStringList getLabels() const;
    void setLabels(const QStringList& vLabels);
    // The period of a named-period menu entry (its data 0 ... 21) counted from today (the
    // clock seam) with weeks starting on Sunday or Monday ("Nav.Calendar.SundayFirst");
    // false, with the dates untouched, for other entries.
    bool getNamedDatePeriodFromAction(QAction* pAction, QDate& dStart, QDate& dEnd) const;
    // The same for the period number.
    static bool namedDatePeriod(int nPeriod, const QDate& dToday, bool bSundayFirst, QDate& dStart,
                                QDate& dEnd);

    QMenu* modifiedPeriodMenu() const { return m_pMenuModifiedPeriod; }
    QMenu* calendarPeriodMenu() const { return m_pMenuCalendarPeriod; }

signals:
    void visibilityChanged(bool bVisible);
    void advancedSearch(const _CQueryItem& xQuery);
    void saveSearch(const _CQueryItem& xQuery);

public slots:
    void onStateChanged(int nState);
    void onBrowseLabels();
    void onNamedModifyDatePeriod();
    void onNamedCalendarDatePeriod();

protected:
    // Return or Enter without a modifier (the keypad one counts) starts a search.
    bool event(QEvent* pEvent) override;

private:
    void startSearch();
    QMenu* makePeriodMenu(QToolButtonWhite* pButton, void (QAdvSearchForm::*pSlot)());
    void applyNamedPeriod(QDateEdit* pStart, QDateEdit* pEnd, QCheckBox* pSwitch);

    QLabel* m_pLabelIcon = nullptr;
    QToolButtonTransparent* m_pBtnClose = nullptr;
    QLineEditQueryInput* m_pEditPhrase = nullptr;
    QToolButtonWhite* m_pBtnStart = nullptr;
    QToolButtonWhite* m_pBtnSearch = nullptr;
    QToolButtonWhite* m_pBtnSave = nullptr;
    QToolButtonWhite* m_pBtnReset = nullptr;
    QCheckBox* m_pChkTitles = nullptr;
    QCheckBox* m_pChkNotes = nullptr;
    QCheckBox* m_pChkAttachments = nullptr;
    QCheckBox* m_pChkCurBranch = nullptr;
    QCheckBox* m_pChkAllDbs = nullptr;
    QCheckBox* m_pChkWithinResults = nullptr;
    QRadioButtonEx* m_pRadIndexes = nullptr;
    QRadioButtonEx* m_pRadPartialWords = nullptr;
    QRadioButtonEx* m_pRadRegExp = nullptr;
    QCheckBox* m_pChkLabels = nullptr;
    QRadioButtonEx* m_pRadLabelAny = nullptr;
    QRadioButtonEx* m_pRadLabelAll = nullptr;
    QCheckBoxEx* m_pChkSubLabels = nullptr;
    QToolButtonWhite* m_pBtnBrowseLabels = nullptr;
    QLineEdit* m_pEditLabels = nullptr;
    QCheckBox* m_pChkLastModified = nullptr;
    QDateEdit* m_pDateModifiedStart = nullptr;
    QDateEdit* m_pDateModifiedEnd = nullptr;
    QToolButtonWhite* m_pBtnModifiedPeriod = nullptr;
    QMenu* m_pMenuModifiedPeriod = nullptr;
    QCheckBox* m_pChkCalendar = nullptr;
    QDateEdit* m_pDateCalendarStart = nullptr;
    QDateEdit* m_pDateCalendarEnd = nullptr;
    QToolButtonWhite* m_pBtnCalendarPeriod = nullptr;
    QMenu* m_pMenuCalendarPeriod = nullptr;
};
