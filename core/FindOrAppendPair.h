// Collecting (caption, value) choices in order: a repeated caption keeps its first place
// and takes the later value.
#pragma once

#include <QPair>
#include <QString>
#include <QVector>

// The value slot of the first pair whose caption equals sCaption (case-sensitive); when
// there is none, (sCaption, 0) is appended first. The reference lives until the vector
// next grows.
inline int& findOrAppendPair(QVector<QPair<QString, int>>& vPairs, const QString& sCaption)
{
    for (auto& x : vPairs) {
        if (x.first == sCaption)
            return x.second;
    }
    vPairs.append(qMakePair(sCaption, 0));
    return vPairs.last().second;
}
