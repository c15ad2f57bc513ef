// Check boxes labelled from message keys.
#include "widgets/QCheckBoxEx.h"

#include "widgets/UiResources_p.h"

QCheckBoxEx::QCheckBoxEx(const QString& sKey, const QString& sDef, QWidget* pParent) : QCheckBox(pParent)
{
    widgets_p::setButtonDispInfo(sKey, sDef, this);
}
