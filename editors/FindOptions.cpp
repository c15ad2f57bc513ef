// Find flags: the tree panes' item test and the flag names.
#include "editors/FindOptions.h"

#include <QRegularExpression>
#include <QStringList>

// Matches item texts against a typed pattern and turns the set flags into words. The form of the
// pattern alone decides between a regular expression and a plain search, so bRegExp plays no part
// in match.
bool _CFindOptions::match(const QString& sText, const QString& sPattern) const
{
    // The group is greedy and runs to the last slash: "/a/b/i" yields "a/b". A lone "/" does not
    // fit the form and is searched as plain text.
    static const QRegularExpression s_reSlashForm(QStringLiteral("^/(.*)/[i]?$"));
    static const QRegularExpression s_reNoCase(QStringLiteral("^/(.*)/i$"));
    const QRegularExpressionMatch m = s_reSlashForm.match(sPattern);
    if (!m.hasMatch())
        return sText.contains(sPattern, bCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    QRegularExpression::PatternOptions nOpts = QRegularExpression::NoPatternOption;
    if (s_reNoCase.match(sPattern).hasMatch())
        nOpts |= QRegularExpression::CaseInsensitiveOption;
    const QRegularExpression re(m.captured(1), nOpts);
    // An expression that does not compile matches nothing; there is no fallback to a plain search.
    return re.isValid() && re.match(sText).hasMatch();
}

QString _CFindOptions::toString(const QString& sSeparator) const
{
    const struct
    {
        bool bSet;
        const char* pszWord;
    } vFlags[] = {
        {bRegExp, "RegExp"},     {bCaseSensitive, "CaseSensitive"}, {bWholeWords, "WholeWords"},
        {bBackward, "Backward"}, {bWrapAround, "WrapAround"},       {bAllOccurrences, "AllOccurrences"},
    };
    QStringList v;
    for (const auto& f : vFlags) {
        if (f.bSet)
            v << QLatin1String(f.pszWord);
    }
    return v.join(sSeparator);
}
