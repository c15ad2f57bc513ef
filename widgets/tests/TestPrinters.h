// Readable GoogleTest output for Qt strings in the widget tests.
#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* pOut)
{
    *pOut << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QStringList& v, std::ostream* pOut)
{
    *pOut << '[' << v.join(QStringLiteral(" | ")).toStdString() << ']';
}
