// Command actions: made from an id with the caption and hint of its language text, its
// keyboard shortcut and its icon, and kept in an ordered registry for the shortcut editor
// and the dynamic menus.
#pragma once

#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVector>

class QAbstractButton;
class QAction;
class QWidget;
class _CAppSettings;

class _CAppActions
{
public:
    // The settings must outlive this object; they are read at each call.
    explicit _CAppActions(const _CAppSettings& xOpt) : m_xOpt(xOpt) {}
    _CAppActions(const _CAppActions&) = delete;
    _CAppActions& operator=(const _CAppActions&) = delete;

    // A new action owned by pParent (never null). "&" in the text shows literally; with a
    // shortcut the tool tip is the text + " ( <shortcut> )". With bRegister and a non-empty
    // id it replaces the id's earlier registration at the end of the registry (a live
    // duplicate left after that is warned about, "Duplicate action ID:", and not added).
    QAction* createActionSimply(const QString& sId, const QString& sText, const QString& sHint,
                                QWidget* pParent, bool bRegister);
    // Caption and hint from the language text of the id ("caption|hint"), else (also for a
    // blank entry) sDefText.
    QAction* createAction(const QString& sId, const QString& sDefText, QWidget* pParent,
                          bool bRegister = true);
    // Never registered.
    QAction* createActionForPopup(const QString& sId, const QString& sDefText, bool bCheckable,
                                  QWidget* pParent);
    // The button's text and tool tip from "caption|hint"; nothing for a null button.
    void setButtonDispInfo(const QString& sKey, const QString& sDefText, QAbstractButton* pButton) const;
    // Keeps at most nMax registered actions whose id starts with sPrefix (any letter case);
    // returns the change in the registry's size (zero or negative). Actions stay as they are.
    int resizeDynamicActions(const QString& sPrefix, int nMax);
    // Drops the registration of exactly this id (not of the ids it begins); how many went.
    int dropAction(const QString& sId);
    // The id of an action that got its icon from the button-icon table; empty otherwise.
    QString idOfAppAction(const QAction* pAction) const;

    // The registry in order of registration; an entry's action reads null once deleted.
    const QVector<QPair<QString, QPointer<QAction>>>& registry() const { return m_vAppActions; }

private:
    const _CAppSettings& m_xOpt;
    QVector<QPair<QString, QPointer<QAction>>> m_vAppActions;
    QMap<const QAction*, QString> m_mAppActionIds;
};

// The program's registry, over g_xOpt.
_CAppActions& appActions();
