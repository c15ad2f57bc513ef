// The named text styles: the style entries of the stylesheet menu, applying one, defining
// one from the selection and the style manager.
#include "app/QMainWnd.h"

#include "editors/EditInterface.h"
#include "editors/NamedTextStyleIcon.h"
#include "editors/QDlgStylesheetManage.h"
#include "editors/QDlgTextCharFormat.h"
#include "model/DbTableOps.h"
#include "panes/QDbOutlineView.h"
#include "plugins/PluginItems.h"
#include "settings/AppActions.h"
#include "settings/AppSettings.h"
#include "widgets/QMsgBox.h"

#include <QAction>
#include <QMenu>

// Fills the style menu from the shared list g_xOpt.m_xTextStyle and turns a picked entry back into
// formatting. A menu action carries just the id of its style; onApplyStylesheet looks that id up
// again, so an entry whose style has gone by then does nothing. The style goes to the outline's
// selected items or to the note editor, depending on the focus. Defining a style starts from the
// same focus, passes through a dialog and ends in the same list, which the next filling of the
// menu reads.
int QMainWnd::prepareMenuStylesheetEntries(QMenu* pMenu)
{
    if (!pMenu)
        return 0;
    g_xOpt.resizeDynamicActions(QStringLiteral("Menu.StyleSheet.Item"), 0);
    // The entries of the last filling go with this one.
    for (QAction* p : m_vStylesheetActions) {
        if (p) {
            pMenu->removeAction(p);
            // The action stays alive until control returns to the event loop, so a signal it is
            // still delivering is not cut short; taking it off the menu first keeps it from
            // showing meanwhile.
            p->deleteLater();
        }
    }
    m_vStylesheetActions.clear();
    int n = 0;
    const QVector<_CNamedTextStyle>& vStyles = g_xOpt.m_xTextStyle.m_vStyles;
    if (!vStyles.isEmpty() && !isLockScreenVisible()) {
        pMenu->addSeparator();
        const bool bEnabled = isStyleEntryAllowed();
        const QString sApply =
            g_xOpt.msgOf(QStringLiteral("Menu.Stylesheet.Apply"), QStringLiteral("Apply stylesheet"));
        for (const _CNamedTextStyle& x : vStyles) {
            // Ids up to 299 except -1 take their name from nameOfDefStyleItem; -1 and 300 upward
            // show the stored m_sName.
            const QString sName =
                (x.m_nID == -1 || x.m_nID > 299) ? x.m_sName : _CNamedTextStyles::nameOfDefStyleItem(x);
            QAction* p =
                g_xOpt.createActionSimply(x.makeLocaleID(), QStringLiteral("%1. %2").arg(n + 1).arg(sName),
                                          sApply + QStringLiteral(": ") + sName, this, true);
            // A failed action leaves n as it was, so the next entry takes its number and the menu
            // is numbered without a gap.
            if (!p)
                continue;
            // onUI_StylesheetItems finds the entries by this name to refresh their enabled state,
            // so both places must use the same text.
            p->setObjectName(QStringLiteral("Menu.Stylesheet.Item"));
            p->setIcon(makeIcon(x, QSize()));
            p->setIconVisibleInMenu(true);
            p->setData(x.m_nID);
            p->setEnabled(bEnabled);
            connect(p, &QAction::triggered, this, &QMainWnd::onApplyStylesheet);
            pMenu->addAction(p);
            m_vStylesheetActions << p;
            ++n;
        }
    }
    // Reached with an empty list and also behind the lock screen. The placeholder is remembered
    // like an entry, so the next filling removes it, but it does not count in the result.
    if (n == 0) {
        QAction* p =
            new QAction(g_xOpt.msgOf(QStringLiteral("Menu.Action.Empty"), QStringLiteral("( Empty )")), this);
        p->setEnabled(false);
        pMenu->addAction(p);
        m_vStylesheetActions << p;
    }
    return n;
}

void QMainWnd::onPrepareMenuStylesheet1()
{
    if (!m_pMenuStylesheet)
        return;
    m_pMenuStylesheet->clear();
    addEntries(m_pMenuStylesheet, {"Menu.Stylesheet.Define", "Menu.Stylesheet.Manage", ""}, nullptr);
    prepareMenuStylesheetEntries(m_pMenuStylesheet);
    _CPluginItems::s_vItems._addToMenu(m_pMenuStylesheet, QStringLiteral("MainMenu.Stylesheet"));
}

// Takes the style from the action that sent the signal, so a direct call without a sender does
// nothing. The outline is asked for the focus before the editor; with the focus in neither,
// nothing changes. A read-only view blocks both ways, a read-only editor just its own.
void QMainWnd::onApplyStylesheet()
{
    auto* pAct = qobject_cast<QAction*>(sender());
    QDbView* pView = currentDbView();
    _CEditInterface* pEditor = pView ? pView->curContentEditor() : nullptr;
    if (!pAct || !pView || pView->isReadonly() || !pEditor || isBusy() || isLockScreenVisible())
        return;
    bool bOk = false;
    const qint64 nID = pAct->data().toLongLong(&bOk);
    const int i = g_xOpt.m_xTextStyle.indexOf(bOk ? nID : 0);
    if (i < 0 || g_xOpt.m_xTextStyle.m_vStyles[i].m_nID == -1)
        return;
    const _CNamedTextStyle& xStyle = g_xOpt.m_xTextStyle.m_vStyles[i];
    // An empty list stands for the outline's selection.
    if (pView->outlinePaneHasFocus())
        pView->applyStyleToInfoItems(xStyle, QStringList());
    else if (pEditor->hasFocus() && !pEditor->isReadonly())
        pEditor->setTextStyle(xStyle);
}

void QMainWnd::onDefineStylesheet()
{
    if (isBusy() || isLockScreenVisible())
        return;
    _CNamedTextStyle xStyle;
    bool bHtml = true;
    QDbView* pView = currentDbView();
    if (_CEditInterface* pEditor = pView ? pView->curContentEditor() : nullptr) {
        // The first selected item with a style of its own gives the start; else the caret's format.
        bool bFromItem = false;
        if (pView->outlinePaneHasFocus() && pView->outlineView() && pView->db()) {
            QStringList vItems;
            pView->outlineView()->selectedInfoItems(vItems);
            for (const QString& sItem : vItems) {
                _CTextStyle xItemStyle;
                if (!sItem.isEmpty() && _CDbTableOps::styleOfInfoItem(*pView->db(), sItem, xItemStyle)) {
                    // Copies the style part alone; the name and id of xStyle keep their initial
                    // values.
                    static_cast<_CTextStyle&>(xStyle) = xItemStyle;
                    bFromItem = true;
                    break;
                }
            }
        }
        _CTextCharFormat xFmt;
        if (!bFromItem && pEditor->getTextFormatAtCursor(xFmt))
            static_cast<_CTextCharFormat&>(xStyle) = xFmt;
        // A flag that is already set stays set; otherwise a value that is present sets it. A font
        // size of 12 sets m_bSizeSet, 0 or 1 does not, and bold alone is enough for the flag
        // shared by the four font styles.
        xStyle.m_bFamilySet = xStyle.m_bFamilySet || !xStyle.m_sFontFamily.isEmpty();
        xStyle.m_bSizeSet = xStyle.m_bSizeSet || xStyle.m_dFontSize > 1.0;
        xStyle.m_bStyleSet = xStyle.m_bStyleSet || xStyle.m_bBold || xStyle.m_bItalic ||
                             xStyle.m_bUnderline || xStyle.m_bStrikeout;
        xStyle.m_bForegroundSet = xStyle.m_bForegroundSet || xStyle.m_clrForeground.isValid();
        xStyle.m_bBackgroundSet = xStyle.m_bBackgroundSet || xStyle.m_clrBackground.isValid();
        bHtml = pEditor->isHtmlEdit();
    }
    QDlgTextCharFormat xDlg(this, QDlgTextCharFormat::DefineStylesheet, bHtml,
                            g_xOpt.msgOf(QStringLiteral("Dlg.DefineStylesheet.Caption"),
                                         QStringLiteral("Define stylesheet from selection")));
    xDlg.initWith(QString(), xStyle);
    if (xDlg.exec() != QDialog::Accepted)
        return;
    _CNamedTextStyle xNew;
    static_cast<_CTextStyle&>(xNew) = xDlg.m_xStyle;
    xNew.m_sName = xDlg.m_sName;
    const int iOld = g_xOpt.m_xTextStyle.indexOf(xNew.m_sName);
    if (iOld >= 0) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.OverwriteStylesheet"),
                                  QStringLiteral("The stylesheet name already exists; Overwrite it?")),
                     QString(), false, 0, this);
        xBox.m_vMsgLines << xNew.m_sName;
        // Declining drops the new definition altogether; the dialog does not open again.
        if (!QMsgBox::isYes(xBox.confirm()))
            return;
        // Under the old id the replacing add removes the old entry instead of adding a second one.
        xNew.m_nID = g_xOpt.m_xTextStyle.m_vStyles[iOld].m_nID;
    }
    g_xOpt.m_xTextStyle.add(xNew, true);
}

void QMainWnd::onManageStylesheet()
{
    if (isBusy() || isLockScreenVisible())
        return;
    QDlgStylesheetManage xDlg(this);
    connect(&xDlg, &QDlgStylesheetManage::stylesheetChanged, this, &QMainWnd::onUpdateMenusStylesheet);
    xDlg.exec();
}

void QMainWnd::onUpdateMenusStylesheet()
{
    // The style menus are rebuilt whenever they open.
}
