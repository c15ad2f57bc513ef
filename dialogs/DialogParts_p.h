// Small builders and checks the dialogs share.
#pragma once

#include <QString>

class QPushButtonEx;
class QWidget;

namespace dialog_parts {

// The UI text of the key, else the default.
QString msg(const char* pszKey, const char* pszDef);

// A push button captioned from the key, with the object name the tests and style sheets use.
QPushButtonEx* button(const char* pszKey, const char* pszDef, const char* pszName, QWidget* pParent);

// Database files compared as the open-database list compares them.
bool sameDbFile(const QString& sA, const QString& sB);

} // namespace dialog_parts
