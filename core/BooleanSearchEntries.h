// Boolean search phrases: words joined by AND, OR and NOT (keywords in any case, or the
// operator characters standing alone or glued to the front of a word), parsed into a flat
// list of terms; the text test of the direct scan and the per-term hit combining of the
// index search.
#pragma once

#include "core/PredCollectors.h"

#include <QPair>
#include <QString>

#include <algorithm>
#include <iterator>
#include <vector>

// The operator of one word or character: "+", "&", "and", "all" 0 (AND); "|", "or", "any"
// 1 (OR); "-", "!", "^", "~", "not", "none", "no", "without" 2 (NOT); anything else -1.
// Trimmed and compared in lower case. The same values serve as the label logic.
int logicOprOf(const QString& s);
// "AND", "OR", "NOT", or "?" for any other value (for log lines).
QString logicOprText(int nOpr);

// The log lines of one combining step: a warning for an operator other than 0 to 2, then
// "boolean/<operator>: <before> --> <after>".
void logCombinedHits(int nOpr, size_t nBefore, size_t nAfter);

// Combines sorted hits (any sorted container without repeats: a set, a sorted vector) into
// the running result by the operator: AND the intersection (the hits themselves into an
// empty result), OR the union, NOT the difference; any other operator empties the result.
template <class C> void combineSortedHits(int nOpr, C& vResult, const C& vHits)
{
    const size_t nBefore = vResult.size();
    C vNew;
    switch (nOpr) {
    case 0:
        if (vResult.empty())
            vNew = vHits;
        else
            std::set_intersection(vResult.begin(), vResult.end(), vHits.begin(), vHits.end(),
                                  std::inserter(vNew, vNew.end()));
        break;
    case 1:
        std::set_union(vResult.begin(), vResult.end(), vHits.begin(), vHits.end(),
                       std::inserter(vNew, vNew.end()));
        break;
    case 2:
        std::set_difference(vResult.begin(), vResult.end(), vHits.begin(), vHits.end(),
                            std::inserter(vNew, vNew.end()));
        break;
    default:
        break;
    }
    vResult.swap(vNew);
    logCombinedHits(nOpr, nBefore, vResult.size());
}

// The terms of a phrase: (operator, text), the text never empty.
class _CBooleanSearchEntries : public std::vector<QPair<int, QString>>
{
public:
    // Appends the terms of the phrase: blanks between words, "and"/"or"/"not" between
    // blanks and the characters "+", "&", "&&", "|", "||", "-", "!" standing alone set the
    // operator of the next word; "+", "&", "|", "-", "!" glued to the front of a word set
    // it too, and a word cut at "-" or "!" is moved behind all others. "*" is ignored;
    // quotes are part of the word they touch. Logs "Boolean phrase:" when terms came out.
    void init(const QString& sPhrase);

    // The text test (case-insensitive substrings): false when a NOT term occurs; true when
    // there are AND terms and all occur, or when an OR term occurs, or when there are
    // neither AND nor OR terms; false otherwise.
    bool operator()(const QString& sText) const;

    // The terms that are not NOT terms, in order, joined by one blank.
    QString textToFind() const;
};

// One term of the index search with the entries found for it.
class _CBooleanSearchEntry
{
public:
    _CBooleanSearchEntry() = default;
    _CBooleanSearchEntry(int nOpr, const QString& sText) : m_nLogicOpr(nOpr), m_sText(sText) {}

    // Combines a hit set into the running result by the operator: AND the intersection (the
    // hits themselves into an empty result), OR the union, NOT the difference; any other
    // operator empties the result with the warning "Bad boolean operator.".
    void operator()(_CPredSet<QString>& vResult, const _CPredSet<QString>& vHits) const;

    int m_nLogicOpr = 0;
    QString m_sText;
    _CPredSet<QString> m_vHits;
};
