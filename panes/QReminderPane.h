// The reminder pane of the main window: the due reminders of every open database, one
// tool-box page per database, with open, dismiss, dismiss-all, postpone and refresh; and
// the status-bar button that carries the number of listed reminders as a badge.
#pragma once

#include "model/AlarmEntry.h"
#include "widgets/QToolButtonTransparent.h"

#include <QFrame>
#include <QMap>
#include <QString>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QStackedLayout;
class QTimer;
class QToolBox;
class QPushButtonWhite;
class _CDbItem;

// One due reminder: the item's icon and title, and (while expanded) its due-date line with
// the Open and Dismiss buttons.
class QReminderItem : public QWidget
{
    Q_OBJECT

public:
    // pDb: the open database of the reminder, not owned.
    QReminderItem(QWidget* pParent, _CDbItem* pDb);

    QString dbPath() const;
    QString qsfPath() const { return m_sQsfPath; }
    _CDbItem* db() const { return m_pDb; }
    // Stores the item's path and shows its title and icon.
    void setQsfPath(const QString& sQsfPath);
    void setSubTitle(const QString& sText);
    void setExpanded(bool bExpanded);
    bool isExpanded() const { return m_bExpanded; }
    // Takes the item off its page, records today as the reminded day and deletes it later.
    void dismiss();

    QLabel* titleLabel() const { return m_pTitle; }
    QLabel* dueDateLabel() const { return m_pDueDate; }

signals:
    void clicked();
    void openItem(QString sDb, QString sQsfPath);
    void dismissReminder(QString sDb, QString sQsfPath);

public slots:
    void onOpen();
    void onDismiss();

protected:
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    _CDbItem* m_pDb = nullptr; // not owned
    QString m_sQsfPath;
    bool m_bExpanded = false;
    QLabel* m_pTitle = nullptr;
    QLabel* m_pIcon = nullptr;
    QLabel* m_pDueDate = nullptr;
    QToolButtonWhite* m_pBtnOpen = nullptr;
    QToolButtonWhite* m_pBtnDismiss = nullptr;
};

class QReminderPane : public QFrame
{
    Q_OBJECT

public:
    explicit QReminderPane(QWidget* pParent);
    ~QReminderPane() override;

    // Adds the reminder unless it is listed already (or the database is null).
    void addReminder(_CDbItem* pDb, const _CAlarmEntry& xEntry);
    bool hasReminder(const QString& sDbPath, const QString& sQsfPath) const;
    // Items on all pages for an empty path, else on that database's page.
    int count(const QString& sDbPath = QString()) const;
    void closeDatabase(const QString& sDbPath);
    void closeDatabase(_CDbItem* pDb);
    void refreshInterface();
    void updateUI();
    void setVisible(bool bVisible) override;

    // The due-date line of an item due on dDue, as of dToday.
    static QString dueDateText(const QDate& dDue, const QDate& dToday);

    // Read by the main window and tests.
    QToolBox* toolBox() const { return m_pToolBox; }
    QMenu* postponeMenu() const { return m_pMenuPostpone; }
    QTimer* postponeTimer() const { return m_pTimerPostpone; }
    QAbstractButton* refreshButton() const { return m_pBtnRefresh; }
    QAbstractButton* dismissAllButton() const { return m_pBtnDismissAll; }
    QAbstractButton* postponeButton() const;
    QLabel* emptyLabel() const { return m_pLabelNone; }
    bool isEmptyStateShown() const;
    QReminderItem* currentItem() const { return m_pCurItem; }
    // The items of a database's page, top first.
    QList<QReminderItem*> items(const QString& sDbPath) const;

signals:
    void refresh();
    void openReminder(QString sDb, QString sQsfPath);
    void visibilityChanged(bool bVisible);
    void reminderItemsCountChanged(int nCount);

public slots:
    void onRefresh();
    void onDismissAll();
    void onPostponeRemind();
    void onCollapse();
    void onPostponeTimeout();
    void onReminderClicked();
    void onOpenReminder(const QString& sDb, const QString& sQsfPath);
    void onDismissReminder(const QString& sDb, const QString& sQsfPath);

protected:
    bool event(QEvent* pEvent) override;

private:
    QLabel* m_pLabelIcon = nullptr;
    QLabel* m_pLabelCaption = nullptr;
    QToolButtonWhite* m_pBtnRefresh = nullptr;
    QToolButtonWhite* m_pBtnDismissAll = nullptr;
    QPushButtonWhite* m_pBtnPostpone = nullptr;
    QMenu* m_pMenuPostpone = nullptr;
    QToolButtonTransparent* m_pBtnClose = nullptr;
    QStackedLayout* m_pBody = nullptr;
    QToolBox* m_pToolBox = nullptr;
    QLabel* m_pLabelNone = nullptr;
    QReminderItem* m_pCurItem = nullptr;
    QMap<QString, QWidget*> m_mPages;
    QTimer* m_pTimerPostpone = nullptr;
    bool m_bAutoHide = true;
};

// The status-bar button of the reminder pane: shows its action and a red badge with the
// number of listed reminders.
class QBtnReminder : public QToolButtonTransparent
{
    Q_OBJECT

public:
    explicit QBtnReminder(QWidget* pParent);

    // Takes the action's icon and texts once and follows its checked state.
    void setDefaultAction(QAction* pAction);
    int badgeNumber() const { return m_nBadgeNumber; }
    // The badge text of a number: empty for 0 and below, "99+" from 100 on.
    static QString badgeText(int nNum);

public slots:
    // Also draws the badge again over the action's present icon (after a theme change).
    void setBadgeNumber(int nNum);
    void onTriggered();
    void onToggled(bool bChked);

private:
    int m_nBadgeNumber = 0;
    QAction* m_pDefAction = nullptr; // not owned
    // While the badge stands beside the text: the style the button had before.
    bool m_bBadgeBesideText = false;
    Qt::ToolButtonStyle m_nPlainStyle = Qt::ToolButtonIconOnly;
};
