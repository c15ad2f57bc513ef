// Small builders shared by the options dialog's page files: every control they make
// carries its caption key as object name, which is how accept() finds it again.
#pragma once

#include "dialogs/DialogParts_p.h"

#include <QList>
#include <QString>
#include <QVector>

class QCheckBox;
class QComboBoxEx;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTextSampleWidget;
class QWidget;
class _CAppSettings;
class _CWidgetDispAttr;

namespace options_p {

// The UI text of the key, else the default.
using dialog_parts::msg;

// A check box captioned "caption|tool tip" from the key, checked as given.
QCheckBox* check(QWidget* pParent, const char* pszKey, const char* pszDef, bool bChecked);
QGroupBox* group(QWidget* pParent, const char* pszKey = nullptr, const char* pszDef = nullptr);
QLabel* label(QWidget* pParent, const char* pszKey, const char* pszDef);
QSpinBox* spin(QWidget* pParent, const char* pszKey, int nMin, int nMax, int nValue);
// A non-editable combo box (at most nMaxVisible items shown) named by the key.
QComboBoxEx* combo(QWidget* pParent, const char* pszKey, int nMaxVisible = 32);
QLineEdit* lineEdit(QWidget* pParent, const char* pszKey, const QString& sText);
// A text sample in pane mode (bGlobal false) or main-window mode, showing xAttr.
QTextSampleWidget* sample(QWidget* pParent, const char* pszKey, const char* pszDef, bool bGlobal,
                          const _CWidgetDispAttr& xAttr);

// Places the widgets in a grid column by column, ceil(n / 2) rows per column; a null
// widget takes no place.
void fillColumns(QGridLayout* pGrid, const QList<QWidget*>& vWidgets);

// A message box on pParent: the first line is the message, the others follow it.
void showMessage(QWidget* pParent, const QStringList& vLines, bool bWarning);

// The style sheet of a path edit whose path fails its check: the theme's error colour,
// else orange in dark mode and red otherwise.
QString errorStyleSheet();

// One entry of the Prompt page: its caption key and English text, and the setting it
// switches.
struct _CPromptEntry
{
    const char* pszCaption;
    const char* pszText;
    const char* pszKey;
    bool _CAppSettings::*pMember;
};
// The 24 entries in list order.
const QVector<_CPromptEntry>& promptEntries();

} // namespace options_p
