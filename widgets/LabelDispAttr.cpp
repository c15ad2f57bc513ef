// Meta-type registration of label chip lists.
#include "widgets/LabelDispAttr.h"

void _CLabelDispAttr::registerMetaType()
{
    static const int s_nId = qRegisterMetaType<QList<_CLabelDispAttr>>("QList<_CLabelDispAttr>");
    Q_UNUSED(s_nId);
}
