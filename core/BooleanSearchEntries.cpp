// Parsing and testing boolean search phrases, and combining the hits of their terms.
#include "core/BooleanSearchEntries.h"

#include <QDebug>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {

const QRegularExpression& spaceRuns()
{
    static const QRegularExpression s_re(QStringLiteral("[\\s\\r\\n\\t]+"));
    return s_re;
}

bool isOneOf(const QString& s, std::initializer_list<const char*> vWords)
{
    for (const char* psz : vWords) {
        if (s == QLatin1String(psz))
            return true;
    }
    return false;
}

} // namespace

// Maps an operator word or sign to the code stored with each term: 0 for AND, 1 for OR, 2 for NOT,
// and -1 for anything else. Case and surrounding spaces do not matter.
int logicOprOf(const QString& s)
{
    const QString t = s.trimmed().toLower();
    if (isOneOf(t, {"+", "&", "and", "all"}))
        return 0;
    if (isOneOf(t, {"|", "or", "any"}))
        return 1;
    if (isOneOf(t, {"-", "!", "^", "~", "not", "none", "no", "without"}))
        return 2;
    return -1;
}

QString logicOprText(int nOpr)
{
    switch (nOpr) {
    case 0:
        return QStringLiteral("AND");
    case 1:
        return QStringLiteral("OR");
    case 2:
        return QStringLiteral("NOT");
    default:
        return QStringLiteral("?");
    }
}

void _CBooleanSearchEntries::init(const QString& sPhrase)
{
    // The added outer spaces let an operator word at either end of the phrase match the
    // space-delimited replacements below, while "and" inside "sand" is left alone.
    QString s =
        QLatin1Char(' ') + QString(sPhrase).replace(spaceRuns(), QStringLiteral(" ")) + QLatin1Char(' ');
    s.replace(QStringLiteral(" and "), QStringLiteral(" + "), Qt::CaseInsensitive);
    s.replace(QStringLiteral(" or "), QStringLiteral(" | "), Qt::CaseInsensitive);
    s.replace(QStringLiteral(" not "), QStringLiteral(" - "), Qt::CaseInsensitive);

    std::vector<QPair<int, QString>> vDeferred;
    // The operator waiting for the next term. It falls back to AND after each term, so "a or b c"
    // gives AND a, OR b, AND c.
    QChar cPending = QLatin1Char('+');
    for (QString sPiece : s.split(spaceRuns(), Qt::SkipEmptyParts)) {
        if (isOneOf(sPiece, {"+", "&", "&&"})) {
            cPending = QLatin1Char('&');
            continue;
        }
        if (isOneOf(sPiece, {"|", "||"})) {
            cPending = QLatin1Char('|');
            continue;
        }
        if (isOneOf(sPiece, {"-", "!"})) {
            cPending = QLatin1Char('!');
            continue;
        }
        // A lone "*" is dropped without resetting cPending, so in "a or * b" the OR still reaches
        // b.
        if (sPiece == QLatin1String("*"))
            continue;
        bool bDefer = false;
        const QChar c = sPiece.at(0);
        if (c == QLatin1Char('+') || c == QLatin1Char('&') || c == QLatin1Char('|') ||
            c == QLatin1Char('-') || c == QLatin1Char('!')) {
            cPending = c;
            // Only a sign attached to its word defers the term to the end: "cat -dog bird" gives
            // AND cat, AND bird, NOT dog, whereas "cat - dog bird" keeps NOT dog in the middle.
            bDefer = c == QLatin1Char('-') || c == QLatin1Char('!');
            sPiece.remove(0, 1);
        }
        if (!sPiece.isEmpty()) {
            QPair<int, QString> xTerm(logicOprOf(QString(cPending)), sPiece);
            (bDefer ? vDeferred : *this).push_back(xTerm);
        }
        cPending = QLatin1Char('+');
    }
    insert(end(), vDeferred.begin(), vDeferred.end());

    if (!empty()) {
        QStringList vShown;
        for (const auto& x : *this)
            vShown << logicOprText(x.first) + QLatin1Char(' ') + x.second;
        qDebug().noquote() << "Boolean phrase:" << vShown.join(QStringLiteral(", "));
    }
}

// Terms match as substrings in any case. One NOT term found rejects the text at once; otherwise it
// passes when all AND terms or at least one OR term is found. For "cat or dog" (AND cat, OR dog),
// a text with only "dog" passes.
bool _CBooleanSearchEntries::operator()(const QString& sText) const
{
    bool bAnyAnd = false, bAllAnd = true, bAnyOr = false, bAnyOrFound = false;
    for (const auto& x : *this) {
        const bool bFound = sText.contains(x.second, Qt::CaseInsensitive);
        switch (x.first) {
        case 2:
            if (bFound)
                return false;
            break;
        case 1:
            bAnyOr = true;
            bAnyOrFound = bAnyOrFound || bFound;
            break;
        default:
            bAnyAnd = true;
            bAllAnd = bAllAnd && bFound;
            break;
        }
    }
    if (bAnyAnd && bAllAnd)
        return true;
    if (bAnyOrFound)
        return true;
    // Reached with neither AND nor OR terms, this accepts the text: an empty list matches
    // everything, and a list of NOT terms matches whatever holds none of them.
    return !bAnyAnd && !bAnyOr;
}

// NOT terms are left out, since a text that passes the test does not contain them.
QString _CBooleanSearchEntries::textToFind() const
{
    QStringList v;
    for (const auto& x : *this) {
        if (x.first != 2)
            v << x.second;
    }
    return v.join(QLatin1Char(' '));
}

void logCombinedHits(int nOpr, size_t nBefore, size_t nAfter)
{
    // A bad code is only warned about; the counts are still logged, with "?" as the operator.
    if (nOpr < 0 || nOpr > 2)
        qWarning() << "Bad boolean operator.";
    qDebug().noquote() << QStringLiteral("boolean/%1:").arg(logicOprText(nOpr)) << nBefore << "-->" << nAfter;
}

void _CBooleanSearchEntry::operator()(_CPredSet<QString>& vResult, const _CPredSet<QString>& vHits) const
{
    combineSortedHits(m_nLogicOpr, vResult, vHits);
}
