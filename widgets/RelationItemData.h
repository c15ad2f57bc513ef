// Payload of a row of the relation list (Qt::UserRole): the row's type id, a text and a
// colour. Type 1005 marks an applied-label row whose text is the label and whose colour
// is its chip colour. The relation list names it as its _CItemData.
#pragma once

#include <QColor>
#include <QMetaType>
#include <QString>

class _CRelationItemData
{
public:
    enum : int { TypeAppliedLabel = 1005 };

    int m_nType = -1;
    QString m_sText;
    QColor m_clr; // invalid = none
};

Q_DECLARE_METATYPE(_CRelationItemData)
