// Radio buttons labelled from message keys.
#include "widgets/QRadioButtonEx.h"

#include "widgets/UiResources_p.h"

QRadioButtonEx::QRadioButtonEx(const QString& sKey, const QString& sDef, QWidget* pParent)
    : QRadioButton(pParent)
{
    widgets_p::setButtonDispInfo(sKey, sDef, this);
}
