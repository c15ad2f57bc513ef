// Builders of the options dialog's controls.
#include "dialogs/OptionsPage_p.h"

#include "settings/AppSettings.h"
#include "widgets/QCheckBoxEx.h"
#include "widgets/QComboBoxEx.h"
#include "widgets/QMsgBox.h"
#include "widgets/QTextSampleWidget.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace options_p {

// Creates the controls of the options pages as children of the widget passed in, which then owns
// them. The input controls take their key as object name, so their values can be found again by
// key; group boxes and labels get none. fillColumns() arranges finished controls in a grid, while
// showMessage() and errorStyleSheet() serve to report input that was not accepted. promptEntries()
// is plain data that ties a caption to the setting it switches.
QCheckBox* check(QWidget* pParent, const char* pszKey, const char* pszDef, bool bChecked)
{
    auto* pChk = new QCheckBoxEx(QString::fromLatin1(pszKey), QString::fromUtf8(pszDef), pParent);
    pChk->setObjectName(QString::fromLatin1(pszKey));
    // Set before the caller can connect to the box, so showing the stored state triggers no
    // handler.
    pChk->setChecked(bChecked);
    return pChk;
}

// Without a key the box stays untitled and pszDef is not used, which suits a group that is a mere
// frame.
QGroupBox* group(QWidget* pParent, const char* pszKey, const char* pszDef)
{
    auto* pGroup = new QGroupBox(pParent);
    if (pszKey)
        pGroup->setTitle(msg(pszKey, pszDef));
    return pGroup;
}

// Sets no object name, so a label cannot be looked up by its key as the input controls can.
QLabel* label(QWidget* pParent, const char* pszKey, const char* pszDef)
{
    return new QLabel(msg(pszKey, pszDef), pParent);
}

QSpinBox* spin(QWidget* pParent, const char* pszKey, int nMin, int nMax, int nValue)
{
    auto* pSpin = new QSpinBox(pParent);
    pSpin->setObjectName(QString::fromLatin1(pszKey));
    // The range has to come before the value. A new spin box allows 0 to 99, so a value of 500 set
    // first would be cut to 99 and stay there even with a maximum of 1000.
    pSpin->setRange(nMin, nMax);
    pSpin->setValue(nValue); // a value outside the range shows as the nearest bound
    return pSpin;
}

// Returns the box empty; the caller adds the items. A list longer than nMaxVisible scrolls.
QComboBoxEx* combo(QWidget* pParent, const char* pszKey, int nMaxVisible)
{
    auto* pCmb = new QComboBoxEx(pParent);
    pCmb->setObjectName(QString::fromLatin1(pszKey));
    pCmb->setMaxVisibleItems(nMaxVisible);
    return pCmb;
}

QLineEdit* lineEdit(QWidget* pParent, const char* pszKey, const QString& sText)
{
    auto* pEdit = new QLineEdit(sText, pParent);
    pEdit->setObjectName(QString::fromLatin1(pszKey));
    return pEdit;
}

QTextSampleWidget* sample(QWidget* pParent, const char* pszKey, const char* pszDef, bool bGlobal,
                          const _CWidgetDispAttr& xAttr)
{
    // The key serves twice, to look up the sample text and as the object name below.
    auto* pSample = new QTextSampleWidget(pParent, msg(pszKey, pszDef));
    pSample->setObjectName(QString::fromLatin1(pszKey));
    pSample->addButtons(bGlobal);
    pSample->setDisplayAttr(xAttr);
    return pSample;
}

void fillColumns(QGridLayout* pGrid, const QList<QWidget*>& vWidgets)
{
    // Rounds up, so the first column takes the odd widget: 5 widgets give 3 rows, with 0, 1 and 2
    // in the first column and 3 and 4 in the second. Null entries count here, so one null among
    // the 5 still gives 3 rows, and the second column gets a single widget. An empty list gives 0
    // rows, but the loop that divides by it does not run then.
    const int nRows = (vWidgets.size() + 1) / 2;
    int nPlaced = 0;
    for (QWidget* pWidget : vWidgets) {
        if (!pWidget)
            continue;
        // The remainder is the row and the quotient the column. Counting placed widgets instead of
        // list positions closes the gap a null would leave.
        pGrid->addWidget(pWidget, nPlaced % nRows, nPlaced / nRows);
        ++nPlaced;
    }
}

void showMessage(QWidget* pParent, const QStringList& vLines, bool bWarning)
{
    // value(0) gives an empty message for an empty list, where at(0) would be out of range.
    QMsgBox xBox(vLines.value(0), QString(), false, 0, pParent);
    xBox.m_vMsgLines << vLines.mid(1);
    if (bWarning)
        xBox.warning();
    else
        xBox.info();
}

QString errorStyleSheet()
{
    // Trimmed first, so a colour setting made of blanks counts as unset and falls through to the
    // default.
    QString sColor = g_xOpt.m_sAppUIErrMsgColor.trimmed();
    if (sColor.isEmpty())
        sColor = g_xOpt.isDarkMode() ? QStringLiteral("orange") : QStringLiteral("red");
    // The selector confines the colour to line edits. With no colour set, dark mode yields
    // "QLineEdit{color: orange;}".
    return QStringLiteral("QLineEdit{color: %1;}").arg(sColor);
}

// The table is built on the first call and then shared, so the returned reference stays valid
// until the program ends. The member pointer lets a caller read or write the setting on a settings
// object without a case for each entry.
const QVector<_CPromptEntry>& promptEntries()
{
    using S = _CAppSettings;
    // Caption key and setting key are both spelled out because one cannot be derived from the
    // other: "OnDbMaintain" goes with "OnDbMaintenance", and "OnMruDeletion" with
    // "OnClearMruList". A new entry needs all four fields, in the order caption key, English text,
    // setting key, member.
    static const QVector<_CPromptEntry> s_v = {
        {"Dlg.Options.Prompt.OnOpenRandomFiles",
         "Prompt on opening random files within the integrated content editors",
         "App.Prompt.OnOpenRandomFiles", &S::m_bAppPromptOnOpenRandomFiles},
        {"Dlg.Options.Prompt.OnDbMaintain", "Prompt on performing database maintenance operations",
         "App.Prompt.OnDbMaintenance", &S::m_bAppPromptOnDbMaintenance},
        {"Dlg.Options.Prompt.OnDbBackup", "Prompt on performing auto-backup operations",
         "App.Prompt.OnDbBackup", &S::m_bAppPromptOnDbBackup},
        {"Dlg.Options.Prompt.OnItemDeletion", "Prompt on deleting info items",
         "App.Prompt.OnInfoItemDeletion", &S::m_bAppPromptOnInfoItemDeletion},
        {"Dlg.Options.Prompt.OnLabelDeletion", "Prompt on deleting label items",
         "App.Prompt.OnLabelItemDeletion", &S::m_bAppPromptOnLabelItemDeletion},
        {"Dlg.Options.Prompt.OnAttachDeletion", "Prompt on deleting attachment files",
         "App.Prompt.OnAttachmentsDeletion", &S::m_bAppPromptOnAttachmentsDeletion},
        {"Dlg.Options.Prompt.OnCustomIconDeletion", "Prompt on deleting custom icons",
         "App.Prompt.OnCustomIconsDeletion", &S::m_bAppPromptOnCustomIconsDeletion},
        {"Dlg.Options.Prompt.OnSavedSearchesDeletion", "Prompt on deleting saved searches",
         "App.Prompt.OnSearchesDeletion", &S::m_bAppPromptOnSearchesDeletion},
        {"Dlg.Options.Prompt.OnUnlabel", "Prompt on unlabelling info items", "App.Prompt.OnInfoItemUnlabel",
         &S::m_bAppPromptOnInfoItemUnlabel},
        {"Dlg.Options.Prompt.OnUncalendar", "Prompt on unlinking calendar date",
         "App.Prompt.OnInfoItemUncalendar", &S::m_bAppPromptOnInfoItemUncalendar},
        {"Dlg.Options.Prompt.OnItemUnlink", "Prompt on cancelling item links", "App.Prompt.OnInfoItemUnlink",
         &S::m_bAppPromptOnInfoItemUnlink},
        {"Dlg.Options.Prompt.OnCancelSymlink", "Prompt on cancelling symbolic links",
         "App.Prompt.OnCancelSymlink", &S::m_bAppPromptOnCancelSymlink},
        {"Dlg.Options.Prompt.OnCancelHyperlink", "Prompt on cancelling hyperlinks",
         "App.Prompt.OnCancelHyperlink", &S::m_bAppPromptOnCancelHyperlink},
        {"Dlg.Options.Prompt.OnMruDeletion", "Prompt on clearing the recently used databases list",
         "App.Prompt.OnClearMruList", &S::m_bAppPromptOnClearMruList},
        {"Dlg.Options.Prompt.OnIndexesOutdated", "Prompt on searching outdated indexes",
         "App.Prompt.OnDbIndexOutdated", &S::m_bAppPromptOnDbIndexOutdated},
        {"Dlg.Options.Prompt.OnOpenDocExternally", "Prompt on opening attachments externally",
         "App.Prompt.OnOpenDocExternally", &S::m_bAppPromptOnOpenDocExternally},
        {"Dlg.Options.Prompt.OnStylesheetDeletion", "Prompt on deleting stylesheet items",
         "App.Prompt.OnStylesheetDeletion", &S::m_bAppPromptOnStylesheetDeletion},
        {"Dlg.Options.Prompt.OnBookmarkDeletion", "Prompt on deleting bookmark items",
         "App.Prompt.OnBookmarkDeletion", &S::m_bAppPromptOnBookmarkDeletion},
        {"Dlg.Options.Prompt.OnQuickCalendar", "Prompt on linking calendar date",
         "App.Prompt.OnQuickCalendar", &S::m_bAppPromptOnQuickCalendar},
        {"Dlg.Options.Prompt.OnQuickLabel", "Prompt on labelling info items", "App.Prompt.OnQuickLabel",
         &S::m_bAppPromptOnQuickLabel},
        {"Dlg.Options.Prompt.OnPasteToApplyLabels", "Prompt on pasting to apply labels to info items",
         "App.Prompt.OnPasteToApplyLabels", &S::m_bAppPromptOnPasteToApplyLabels},
        {"Dlg.Options.Prompt.OnPasteToReplicateInfoItems", "Prompt on pasting to replicating info items",
         "App.Prompt.OnPasteToReplicateInfoItems", &S::m_bAppPromptOnPasteToReplicateInfoItems},
        {"Dlg.Options.Prompt.OnPasteToNewAttachment",
         "Prompt on pasting to save contents as attachment files", "App.Prompt.OnPasteToNewAttachment",
         &S::m_bAppPromptOnPasteToNewAttachment},
        {"Dlg.Options.Prompt.OnPasteToNewImgFile", "Prompt on pasting to save image data as attachment files",
         "App.Prompt.OnPasteToNewImgFile", &S::m_bAppPromptOnPasteToNewImgFile},
    };
    return s_v;
}

} // namespace options_p
