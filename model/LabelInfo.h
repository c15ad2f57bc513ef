// One entry of a child-label listing: the label's name and icon.
#pragma once

#include <QString>
#include <QtGlobal>

class _CLabelInfo
{
public:
    QString m_sName;       // the label's own name, not its path
    qint64 m_nIconId = -1; // custom icon id, -1 for the default icon
};
