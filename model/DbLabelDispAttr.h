// A label's chip attributes from a database: its path and the hue of its custom icon.
#pragma once

#include "widgets/LabelDispAttr.h"

class _CDbItem;

// The name is sLabelPath in any case; the colour is invalid for a missing database or
// label, or a label whose custom icon does not load.
_CLabelDispAttr getLabelDispAttr(const _CDbItem* pDb, const QString& sLabelPath);
