// The fixed-seed vocabulary the note corpora of the benchmarks draw their words from.
#pragma once

#include <QChar>
#include <QString>

#include <random>
#include <vector>

// nWords words of nMinLength to 9 random lower-case letters, drawn from xGen (so a corpus
// built after it from the same generator stays the same for a seed).
inline std::vector<QString> benchVocabulary(std::mt19937& xGen, int nMinLength, size_t nWords = 5000)
{
    std::uniform_int_distribution<int> xLetter(0, 25), xLen(nMinLength, 9);
    std::vector<QString> vWords;
    while (vWords.size() < nWords) {
        QString w;
        for (int n = xLen(xGen); n > 0; --n)
            w += QChar('a' + xLetter(xGen));
        vWords.push_back(w);
    }
    return vWords;
}
