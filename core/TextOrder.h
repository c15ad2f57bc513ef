// Ordering many texts as QString's operator< does, by numbers instead of whole-text
// comparisons: the order of search hits' paths, which share long beginnings.
#pragma once

#include <QStringView>

#include <vector>

// The indices of v in the order of their texts by UTF-16 code units, a text before the
// longer ones it begins (QString's operator<); equal texts keep their order. Each text is
// read once, in the order of v, into one buffer of copies; of those, a beginning all texts
// of a group share is passed over once, and the rest is ordered three units at a time as
// numbers. The texts must stay valid during the call.
std::vector<int> orderOfTexts(const std::vector<QStringView>& v);
