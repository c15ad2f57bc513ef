// Small builders and checks the dialogs share.
#include "dialogs/DialogParts_p.h"

#include "model/DbItems.h"
#include "settings/AppSettings.h"
#include "widgets/QPushButtonEx.h"

namespace dialog_parts {

// Turns message keys into UI texts, builds named push buttons and compares database paths for the
// dialogs.
QString msg(const char* pszKey, const char* pszDef)
{
    return g_xOpt.msgOf(QString::fromLatin1(pszKey), QString::fromUtf8(pszDef));
}

QPushButtonEx* button(const char* pszKey, const char* pszDef, const char* pszName, QWidget* pParent)
{
    auto* p = new QPushButtonEx(QString::fromLatin1(pszKey), QString::fromUtf8(pszDef), pParent);
    p->setObjectName(QString::fromLatin1(pszName));
    return p;
}

bool sameDbFile(const QString& sA, const QString& sB)
{
    // An empty sA matches nothing, not even an empty sB; otherwise the two paths' identities
    // decide, not their spelling.
    return !sA.isEmpty() && _CDbItems::identityOf(sA) == _CDbItems::identityOf(sB);
}

} // namespace dialog_parts
