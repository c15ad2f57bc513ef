// Collectors handed to functions that report values one by one: each is a container whose
// call operator takes one value (an ordered set, a vector, a QSet, a QList).
#pragma once

#include <QList>
#include <QSet>

#include <set>
#include <vector>

// Ordered by T's operator<, no duplicates; the call inserts an absent value and answers
// whether it was inserted.
template <typename T, typename A = std::allocator<T>> class _CPredSet : public std::set<T, std::less<T>, A>
{
public:
    _CPredSet() = default;
    // Declared, since the virtual destructor would leave a set only copied, never moved.
    _CPredSet(const _CPredSet&) = default;
    _CPredSet(_CPredSet&&) = default;
    _CPredSet& operator=(const _CPredSet&) = default;
    _CPredSet& operator=(_CPredSet&&) = default;
    virtual ~_CPredSet() = default;
    virtual bool operator()(const T& x) { return this->insert(x).second; }
};

// Every value in call order, duplicates kept; the call always answers true.
template <typename T> class _CPredVector : public std::vector<T>
{
public:
    virtual ~_CPredVector() = default;
    virtual bool operator()(const T& x)
    {
        this->push_back(x);
        return true;
    }
};

// As _CPredSet over a QSet (no order).
template <typename T> class _CPredQSet : public QSet<T>
{
public:
    virtual ~_CPredQSet() = default;
    virtual bool operator()(const T& x)
    {
        const int n = this->size();
        this->insert(x);
        return this->size() > n;
    }
};

// As _CPredVector over a QList.
template <typename T> class _CPredQList : public QList<T>
{
public:
    virtual ~_CPredQList() = default;
    virtual bool operator()(const T& x)
    {
        this->append(x);
        return true;
    }
};
