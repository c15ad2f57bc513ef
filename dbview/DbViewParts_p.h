// Small helpers the view's files share.
#pragma once

#include "model/DbItem.h"
#include "settings/AppSettings.h"
#include "settings/TreeViewDispAttr.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"
#include "widgets/TempValueChange.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace dbview_parts {

inline bool hasFocusIn(const QWidget* p)
{
    return p && p->hasFocus();
}

// An item's title, "...." for an untitled one.
inline QString titleOf(const _CDbItem& xDb, const QString& sPath)
{
    return xDb.getHint(sPath, QStringLiteral("...."));
}

// Whether a document of that extension is stored as the HTML the editors hold.
inline bool isHtmlBodied(const QString& sExt)
{
    return sExt == QLatin1String("html") || sExt == QLatin1String("htm") || sExt == QLatin1String("qrich");
}

// What the user picks to take off the selected items vItems in a picker of their links or
// labels (TDlg: QDlgUnlinkInfoItem, QDlgUnlabelInfoItem), shown over the main window. No
// selected item is told in a box. While the picker is open its list draws in the plain look
// (xListLook, the look of that kind of relation list, is set aside). False when there is no
// item or the user cancelled.
template <class TDlg>
bool pickToTakeOff(_CDbItem* pDb, const QStringList& vItems, _CTreeViewDispAttr& xListLook,
                   QStringList& vChosen)
{
    if (vItems.isEmpty()) {
        (void)QMsgBox(g_xOpt.msgOf(QStringLiteral("Prompt.Warn.NoInfoItemSelected"),
                                   QStringLiteral("No info item is currently selected.")))
            .info();
        return false;
    }
    _CTempValueChange<_CTreeViewDispAttr> xLook(&xListLook, _CTreeViewDispAttr());
    TDlg xDlg(QMainWndBase::s_pMainWnd, pDb, vItems);
    if (xDlg.exec() != QDialog::Accepted)
        return false;
    vChosen = xDlg.chosenEntries();
    return true;
}

} // namespace dbview_parts
