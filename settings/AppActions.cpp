// Action factory and registry.
#include "settings/AppActions.h"

#include "core/KeyValEntries.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "settings/UiIcons.h"

#include <QAbstractButton>
#include <QAction>
#include <QDebug>
#include <QKeySequence>

namespace {

// "caption|hint" split at the first bar; without a bar the hint is empty.
QPair<QString, QString> splitCaption(const QString& sText)
{
    // Later bars stay in the hint: "Open|Load a|b" gives the caption "Open" and the hint "Load
    // a|b". A leading bar gives index 0, so the caption is empty and the hint is kept.
    const int iBar = sText.indexOf(QLatin1Char('|'));
    if (iBar < 0)
        return {sText, QString()};
    return {sText.left(iBar), sText.mid(iBar + 1)};
}

} // namespace

_CAppActions& appActions()
{
    // Holds just a reference to g_xOpt, so language, shortcut or icon entries loaded later count
    // for the actions made after that.
    static _CAppActions s_xActions(g_xOpt);
    return s_xActions;
}

QAction* _CAppActions::createActionSimply(const QString& sId, const QString& sText, const QString& sHint,
                                          QWidget* pParent, bool bRegister)
{
    QString sCaption = sText;
    // Qt takes a single "&" as the mnemonic mark, so "Cut & Paste" is stored as "Cut && Paste".
    // The tool tip below uses the undoubled sText.
    sCaption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    auto* pAction = new QAction(sCaption, pParent);
    pAction->setStatusTip(sHint);

    QString sShortcut;
    iniGet(m_xOpt.m_xShortcutEntries, sId, sShortcut, QString());
    if (!sShortcut.isEmpty()) {
        // The entry is parsed as portable text, while the tool tip shows the platform's own
        // spelling. With no shortcut, no tool tip is set and QAction derives one from its text.
        const QKeySequence xKeys(sShortcut, QKeySequence::PortableText);
        pAction->setShortcut(xKeys);
        const QString sNative = xKeys.toString(QKeySequence::NativeText);
        if (!sNative.isEmpty())
            pAction->setToolTip(sText + QStringLiteral(" ( %1 )").arg(sNative));
    }

    const int n = m_xOpt.m_nAppUIIconSizeCommon;
    QIcon xIcon = _CUiIcons::iconByKey(m_xOpt, sId, QSize(n, n));
    if (!xIcon.isNull()) {
        // The blank icon below records no id, so idOfAppAction() returns an empty string for such
        // an action.
        m_mAppActionIds.insert(pAction, sId);
        // The entry goes with its action: the actions of every tab and menu made and deleted
        // would pile up here, and a later action at the same address is another one.
        QObject::connect(pAction, &QObject::destroyed, pAction,
                         [this, pAction] { m_mAppActionIds.remove(pAction); });
    } else if (m_xOpt.m_bAppUIShowMenuIcons)
        xIcon = commonIcons().m_icoBlank;
    if (!xIcon.isNull())
        pAction->setIcon(xIcon);
    pAction->setIconVisibleInMenu(m_xOpt.m_bAppUIShowMenuIcons);
    if (m_xOpt.m_bAppUIShowMenuIcons) {
        // A menu entry draws its icon in place of its check box, so a checkable command shows
        // its check box there instead: its state stays in sight. Commands become checkable
        // after they are made, hence the watch.
        QObject::connect(pAction, &QAction::changed, pAction, [pAction] {
            // createActionForPopup() sets checkable once this connection exists; the changed
            // signal then arrives with bIcon false and hides the icon. Setting the visibility
            // emits changed again, and the comparison ends that second round.
            const bool bIcon = !pAction->isCheckable();
            if (pAction->isIconVisibleInMenu() != bIcon)
                pAction->setIconVisibleInMenu(bIcon);
        });
    }
    pAction->setShortcutVisibleInContextMenu(true);

    if (bRegister && !sId.isEmpty()) {
        // The id is compared with letter case, unlike the prefix in resizeDynamicActions().
        // Erasing drops just the entry; the earlier action is not deleted.
        const auto isId = [&sId](const QPair<QString, QPointer<QAction>>& x) { return x.first == sId; };
        auto it = std::find_if(m_vAppActions.begin(), m_vAppActions.end(), isId);
        if (it != m_vAppActions.end())
            m_vAppActions.erase(it);
        it = std::find_if(m_vAppActions.begin(), m_vAppActions.end(), isId);
        if (it != m_vAppActions.end() && !it->second.isNull())
            qWarning().noquote() << "Duplicate action ID:" << sId;
        else
            m_vAppActions.append(qMakePair(sId, QPointer<QAction>(pAction)));
    }
    return pAction;
}

QAction* _CAppActions::createAction(const QString& sId, const QString& sDefText, QWidget* pParent,
                                    bool bRegister)
{
    QString sText;
    iniGet(m_xOpt.m_xLangEntries, sId, sText, sDefText);
    // A blank language entry keeps the built-in text.
    if (sText.trimmed().isEmpty())
        sText = sDefText;
    auto xParts = splitCaption(sText);
    if (xParts.second.isEmpty())
        xParts.second = xParts.first;
    if (xParts.second.isEmpty())
        xParts.second = QStringLiteral("???");
    return createActionSimply(sId, xParts.first, xParts.second, pParent, bRegister);
}

QAction* _CAppActions::createActionForPopup(const QString& sId, const QString& sDefText, bool bCheckable,
                                            QWidget* pParent)
{
    QAction* pAction = createAction(sId, sDefText, pParent, false);
    if (pAction)
        pAction->setCheckable(bCheckable);
    return pAction;
}

void _CAppActions::setButtonDispInfo(const QString& sKey, const QString& sDefText,
                                     QAbstractButton* pButton) const
{
    if (!pButton)
        return;
    // Without a bar the tool tip is set empty, with no fallback to the caption as in
    // createAction(). A "&" is not doubled either, so the button takes it as its mnemonic mark.
    const auto xParts = splitCaption(m_xOpt.msgOf(sKey, sDefText));
    pButton->setText(xParts.first);
    pButton->setToolTip(xParts.second);
}

// Counts matches in registration order, so the earliest stay. With nMax 2 and three matches, the
// third is marked by an empty id and a null action, and the result is -1.
int _CAppActions::resizeDynamicActions(const QString& sPrefix, int nMax)
{
    const int nOld = m_vAppActions.size();
    int nCount = 0;
    for (auto& x : m_vAppActions) {
        if (!x.first.startsWith(sPrefix, Qt::CaseInsensitive))
            continue;
        if (nCount >= nMax) {
            x.first.clear();
            x.second = nullptr;
        }
        ++nCount;
    }
    m_vAppActions.erase(std::remove_if(m_vAppActions.begin(), m_vAppActions.end(),
                                       [](const QPair<QString, QPointer<QAction>>& x) {
                                           // Both marks are needed: an entry whose action was
                                           // deleted reads null but keeps its id, so it stays and
                                           // still counts toward nMax.
                                           return x.first.isEmpty() && x.second.isNull();
                                       }),
                        m_vAppActions.end());
    return m_vAppActions.size() - nOld;
}

// Registration keeps one entry per id, so the result is 0 or 1. An id recorded for the icon stays
// known to idOfAppAction().
int _CAppActions::dropAction(const QString& sId)
{
    const int nOld = m_vAppActions.size();
    m_vAppActions.erase(
        std::remove_if(m_vAppActions.begin(), m_vAppActions.end(),
                       [&sId](const QPair<QString, QPointer<QAction>>& x) { return x.first == sId; }),
        m_vAppActions.end());
    return nOld - m_vAppActions.size();
}

QString _CAppActions::idOfAppAction(const QAction* pAction) const
{
    return m_mAppActionIds.value(pAction);
}
