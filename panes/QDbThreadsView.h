// The threads tab of a database view: one row per thread that still has member items, the
// member count and an HTML tool tip of the members' titles, the current thread in the
// status text, and find-next by name. It never changes the thread table.
#pragma once

#include "widgets/QTreeWidgetEx.h"

#include <QMetaType>
#include <QString>

class _CDbItem;
class _CFindOptions;

class QDbThreadsView : public QTreeWidgetEx
{
    Q_OBJECT

public:
    // Payload of column 0 under Qt::UserRole: the thread's names as the table lists them.
    struct _CItemData
    {
        QString sName;
    };

    // pDb must outlive the pane (not owned).
    QDbThreadsView(QWidget* pParent, const _CDbItem* pDb);

    void loadThreadItems();
    void reloadThreadItems();
    void refreshInterface();
    QTreeWidgetItem* createItem(QTreeWidgetItem* pParent, const QString& sName, int nPos);
    QTreeWidgetItem* itemOf(const QString& sName) const;
    static QString nameOf(QTreeWidgetItem* pItem);
    QString curThreadName() const;
    bool setCurThreadName(const QString& sName, bool bTrigger);
    void refreshItem(QTreeWidgetItem* pItem);
    void updateStatusMsg();
    bool seekToNextMatch(const QString& sFind, const _CFindOptions& xOptions);

signals:
    void itemTrigger(QString sCurItem, QString sPrevItem);
    void statusMsgChanged(QString sMsg);
    void threadDoubleClicked(QString sThread);
    void itemContextMenuRequest(QString sThread);

protected:
    void focusInEvent(QFocusEvent* pEvent) override;

private:
    const _CDbItem* m_pDb; // not owned
};

Q_DECLARE_METATYPE(QDbThreadsView::_CItemData)
