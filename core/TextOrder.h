// Ordering many texts as QString's operator< does, by numbers instead of whole-text
// comparisons: the order of search hits' paths, which share long beginnings.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// The indices of v in the order of their texts by UTF-16 code units, a text before the
// longer ones it begins (QString's operator<); equal texts keep their order. Each text is
// read once, in the order of v, into one buffer of copies; of those, a beginning all texts
// of a group share is passed over once, and the rest is ordered three units at a time as
// numbers. The texts must stay valid during the call.
std::vector<int> orderOfTexts(const std::vector<QStringView>& v);
// The same for the texts behind the pointers, each read only for its copy (its size and its
// units at once), so that a text spread over the heap is met once. With pCopies, it also
// receives a copy of each text (sharing its data, in the order of v), made at that one
// reading: a caller that keeps the texts need not meet them again in their new order.
std::vector<int> orderOfTexts(const std::vector<const QString*>& v, std::vector<QString>* pCopies = nullptr);
