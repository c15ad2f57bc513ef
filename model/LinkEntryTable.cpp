// Shared rule of the link-entry tables: fields never carry the format's separators.
#include "model/LinkEntryTable.h"

QString _CLinkEntryTable::cleanTableField(const QString& sField)
{
    QString s = sField;
    for (QChar& c : s)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return s;
}
