// Shared rule of the link-entry tables: fields never carry the format's separators.
#include "model/LinkEntryTable.h"

QString _CLinkEntryTable::cleanTableField(const QString& sField)
{
    // Shared, not copied, when there is nothing to replace (the common case), which three
    // quick scans tell (a table field may be a long path).
    if (!sField.contains(QLatin1Char('\t')) && !sField.contains(QLatin1Char('\r')) &&
        !sField.contains(QLatin1Char('\n')))
        return sField;
    QString s = sField;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            s[i] = QLatin1Char(' ');
    }
    return s;
}
