// Reading and merging of style sheets: each selector once, each property once, the last
// value given winning.
#pragma once

#include <QMap>
#include <QString>

class _CCssUtils
{
public:
    // Selector -> (property name -> value); both ordered by plain code-unit order. Letter
    // case is kept; inner runs of white space are single blanks.
    using _CStyleMap = QMap<QString, QMap<QString, QString>>;

    // Reads the rules of sCss; comments are dropped, malformed rules and declarations skipped.
    // Nested blocks (at-rules) are not understood.
    [[nodiscard]] static _CStyleMap parse(const QString& sCss);

    // One block per selector in map order, "\t<name>: <value>;" per property, lines joined
    // by "\n" without a final line break; empty for a sheet without rules.
    [[nodiscard]] static QString eliminateRedundant(const QString& sCss);
};
