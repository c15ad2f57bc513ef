// The find flags that travel from a find panel to the editors, documents and tree panes.
#pragma once

#include <QMetaType>
#include <QString>

class _CFindOptions
{
public:
    // Whether sText contains sPattern. A pattern written "/expr/" is a case-sensitive
    // regular expression, "/expr/i" a case-insensitive one (everything between the first
    // and the last slash); any other pattern is plain text, case-sensitive exactly when
    // bCaseSensitive is set. No other flag counts here.
    bool match(const QString& sText, const QString& sPattern) const;
    // The words of the set flags ("RegExp", "CaseSensitive", "WholeWords", "Backward",
    // "WrapAround", "AllOccurrences"), in field order, joined by sSeparator.
    QString toString(const QString& sSeparator) const;

    bool bRegExp = false;
    bool bCaseSensitive = false;
    bool bWholeWords = false;
    bool bBackward = false;
    bool bWrapAround = false;
    bool bAllOccurrences = false;
};

Q_DECLARE_METATYPE(_CFindOptions)
