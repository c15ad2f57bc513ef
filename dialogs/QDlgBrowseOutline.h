// The picker of info items: the outline of one open database, or those of every open
// database behind a switcher list, with optional tree editing, rules for which items
// relative to a starting item may be confirmed, and a title search.
#pragma once

#include "widgets/QDialogEx.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QListWidget;
class QStackedWidget;
class QPanelFindReplace;
class QPushButtonEx;
class QDbOutlineView;
class _CDbItem;
class _CFindOptions;

class QDlgBrowseOutline : public QDialogEx
{
    Q_OBJECT

public:
    // pDb null: every open database of the main window, behind the switcher; otherwise only
    // that one. sName is the opener's name (kept for nothing); an empty caption gives the
    // dialog's own. The databases must outlive the dialog.
    QDlgBrowseOutline(QWidget* pParent, _CDbItem* pDb, const QString& sName, const QString& sCaption,
                      const QString& sDescr);
    // The panes die after the dialog: their last signals must not reach it.
    ~QDlgBrowseOutline() override;

    // The allow rules, judged against the starting item at the next trigger.
    void setAllowSelf(bool b) { m_bAllowSelf = b; }
    void setAllowParent(bool b) { m_bAllowParent = b; }
    void setAllowChildren(bool b) { m_bAllowChildren = b; }
    void setMultiSelect(bool bMulti);
    // False shows the editing buttons and lets writable databases be renamed in place.
    void setReadonly(bool bReadonly);
    void setInitPath(const QString& sQsfPath);
    // A null database: the current one.
    void setInitPath(_CDbItem* pDb, const QString& sQsfPath);
    // By the database's file path; both must be given.
    void setInitPath(const QString& sDbFile, const QString& sQsfPath);
    // Makes the database of that file current; its row or -1.
    int setCurDb(const QString& sDbFile);

    // The row of that database file (compared as the open-database list does), else -1.
    int posOfDb(const QString& sDbFile) const;
    _CDbItem* dbAt(int i) const { return m_vDbs.value(i); }
    QDbOutlineView* outlineAt(int i) const;
    _CDbItem* curDb() const;
    QDbOutlineView* curOutline() const;
    QPanelFindReplace* findPanel() const { return m_pFind; }
    QListWidget* switcher() const { return m_pSwitcher; }

    const QString& chosenInfoItem() const { return m_sChosenItem; }
    const QStringList& chosenInfoItems() const { return m_vChosenItems; }
    const QString& chosenDbFile() const { return m_sChosenDbFile; }
    // The databases edited through the dialog, each once; also after a rejection.
    const QStringList& modifiedDbFiles() const { return m_vModifiedDbFiles; }

    // The find pattern at the last closing of any browse-outline dialog.
    static QString s_sLastPattern;

protected:
    bool event(QEvent* pEvent) override;

public slots:
    void accept() override;
    void reject() override;
    void onSwitchDb(int iRow);
    void onItemTrigger(const QString& sCurPath, const QString& sPrevPath);
    void onItemRenamed();
    void onNewChild();
    void onNewBefore();
    void onNewAfter();
    void onDeleteInfoItem();

private:
    void mountDbOutline(_CDbItem* pDb);
    void addOutline(_CDbItem* pDb);
    void onFindNext(const QString& sPattern, const _CFindOptions& xOptions);
    void onDoubleClicked();
    void markModified();
    void newItem(int nPos);
    // OK by the allow rules for the current outline's current item.
    void updateOk();

    QListWidget* m_pSwitcher = nullptr;
    QStackedWidget* m_pStack = nullptr;
    QPanelFindReplace* m_pFind = nullptr;
    QPushButtonEx* m_pBtnNewChild = nullptr;
    QPushButtonEx* m_pBtnNewBefore = nullptr;
    QPushButtonEx* m_pBtnNewAfter = nullptr;
    QPushButtonEx* m_pBtnDelete = nullptr;
    QPushButtonEx* m_pBtnOk = nullptr;
    QPushButtonEx* m_pBtnCancel = nullptr;
    bool m_bSearching = false;
    QList<_CDbItem*> m_vDbs; // not owned
    QHash<_CDbItem*, QString> m_mInitPaths;
    bool m_bAllowSelf = true;
    bool m_bAllowParent = true;
    bool m_bAllowChildren = true;
    QString m_sChosenItem;
    QStringList m_vChosenItems;
    QString m_sChosenDbFile;
    QStringList m_vModifiedDbFiles;
};
