// A vector of trivially copyable values that keeps its first N values inside itself and
// moves to a heap block only when it grows beyond them. A container holds one record per
// file and folder, most with one extent and at most one value of application data: kept
// inline, they cost neither a heap block each nor the block's bookkeeping.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <stdexcept>
#include <type_traits>

namespace kestrow_qsf5 {

// Values live either in the inline bytes or in one malloc block, and m_nCapacity alone tells
// which: above N it is the block's size, otherwise the inline room is in use. Insertions make room
// through openGap, which calls grow when the values no longer fit; moving goes through takeFrom
// and freeing through release. Growing, inserting, erasing or moving the vector can invalidate
// pointers and iterators, since the values may change place.
template <typename T, size_t N> class _CSmallVector
{
    // realloc, memcpy and memmove relocate the values, and no destructor is run when they are
    // dropped; both are valid only for trivially copyable types.
    static_assert(std::is_trivially_copyable_v<T>, "values are moved as bytes");

public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    _CSmallVector() noexcept {}
    _CSmallVector(std::initializer_list<T> v) { assign(v.begin(), v.end()); }
    explicit _CSmallVector(size_t n, const T& x = T()) { assign(n, x); }
    // The second template parameter drops this overload for types that are not iterators, so a
    // vector of int built from (5, 3) gets five values of 3 through the count constructor.
    template <typename TIt, typename = typename std::iterator_traits<TIt>::iterator_category>
    _CSmallVector(TIt first, TIt last)
    {
        assign(first, last);
    }
    _CSmallVector(const _CSmallVector& o) { assign(o.begin(), o.end()); }
    _CSmallVector(_CSmallVector&& o) noexcept { takeFrom(o); }
    ~_CSmallVector() { release(); }

    // The copy goes through assign, so a heap block already held is kept and reused when it is
    // large enough.
    _CSmallVector& operator=(const _CSmallVector& o)
    {
        if (this != &o)
            assign(o.begin(), o.end());
        return *this;
    }
    _CSmallVector& operator=(_CSmallVector&& o) noexcept
    {
        if (this != &o) {
            // takeFrom overwrites the union without looking at it, so the block held here must be
            // freed first or its pointer would be lost.
            release();
            takeFrom(o);
        }
        return *this;
    }
    _CSmallVector& operator=(std::initializer_list<T> v)
    {
        assign(v.begin(), v.end());
        return *this;
    }

    void assign(size_t n, const T& x)
    {
        clear();
        reserve(n);
        std::fill_n(data(), n, x);
        m_nSize = uint32_t(n);
    }
    template <typename TIt, typename = typename std::iterator_traits<TIt>::iterator_category>
    void assign(TIt first, TIt last)
    {
        clear();
        insert(end(), first, last);
    }

    T* data() noexcept { return onHeap() ? m_u.pHeap : inlineData(); }
    const T* data() const noexcept { return onHeap() ? m_u.pHeap : inlineData(); }
    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + m_nSize; }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + m_nSize; }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    size_t size() const noexcept { return m_nSize; }
    bool empty() const noexcept { return m_nSize == 0; }
    size_t capacity() const noexcept { return onHeap() ? m_nCapacity : N; }
    static constexpr size_t max_size() noexcept { return UINT32_MAX; }

    T& operator[](size_t i) noexcept { return data()[i]; }
    const T& operator[](size_t i) const noexcept { return data()[i]; }
    T& at(size_t i)
    {
        if (i >= m_nSize)
            throw std::out_of_range("_CSmallVector::at");
        return data()[i];
    }
    const T& at(size_t i) const
    {
        if (i >= m_nSize)
            throw std::out_of_range("_CSmallVector::at");
        return data()[i];
    }
    T& front() noexcept { return data()[0]; }
    const T& front() const noexcept { return data()[0]; }
    // The vector must not be empty: the index is m_nSize - 1, which wraps around for a size of 0.
    // pop_back has the same precondition.
    T& back() noexcept { return data()[m_nSize - 1]; }
    const T& back() const noexcept { return data()[m_nSize - 1]; }

    void reserve(size_t n)
    {
        if (n > capacity())
            grow(n);
    }
    // Gives a heap block back when the values fit again where it started (or in less).
    void shrink_to_fit()
    {
        if (!onHeap() || m_nCapacity == m_nSize)
            return;
        if (m_nSize <= N) {
            // The pointer is saved first because it shares the union with the inline bytes, which
            // the copy then overwrites.
            T* p = m_u.pHeap;
            std::memcpy(static_cast<void*>(inlineData()), p, m_nSize * sizeof(T));
            std::free(p);
            // Zero marks the values as inline again, so release will not free the block a second
            // time.
            m_nCapacity = 0;
            return;
        }
        // Here the size is above N, so the new capacity still reads as a heap block. If realloc
        // fails, the old block and capacity stay in force and nothing is lost.
        void* p = std::realloc(m_u.pHeap, m_nSize * sizeof(T));
        if (!p)
            return;
        m_u.pHeap = static_cast<T*>(p);
        m_nCapacity = m_nSize;
    }
    // Only the count is reset; a heap block stays for reuse until release or shrink_to_fit.
    void clear() noexcept { m_nSize = 0; }
    // Growing fills the new places with x; shrinking only lowers the count and keeps the capacity.
    void resize(size_t n, const T& x = T())
    {
        if (n > m_nSize) {
            reserve(n);
            std::fill(data() + m_nSize, data() + n, x);
        }
        m_nSize = uint32_t(n);
    }
    void push_back(const T& x)
    {
        if (m_nSize == capacity()) {
            const T xCopy = x; // x may lie in the block that growing frees
            grow(size_t(m_nSize) + 1);
            data()[m_nSize++] = xCopy;
            return;
        }
        data()[m_nSize++] = x;
    }
    template <typename... TArgs> T& emplace_back(TArgs&&... args)
    {
        push_back(T(std::forward<TArgs>(args)...));
        return back();
    }
    void pop_back() noexcept { --m_nSize; }

    iterator insert(const_iterator pos, const T& x) { return insert(pos, size_t(1), x); }
    iterator insert(const_iterator pos, size_t n, const T& x)
    {
        // The position is kept as an index because openGap may move the values to another block
        // and leave pos dangling.
        const size_t i = size_t(pos - begin());
        // x may be one of this vector's own values, which the gap would shift or a reallocation
        // would free.
        const T xCopy = x;
        openGap(i, n);
        std::fill_n(data() + i, n, xCopy);
        return data() + i;
    }
    template <typename TIt, typename = typename std::iterator_traits<TIt>::iterator_category>
    iterator insert(const_iterator pos, TIt first, TIt last)
    {
        const size_t i = size_t(pos - begin());
        // A forward range can be walked twice, once to count and once to copy, so a single gap
        // serves it. A single-pass range is inserted value by value, with the position recomputed
        // from begin() each time because any insertion may reallocate.
        if constexpr (std::is_base_of_v<std::forward_iterator_tag,
                                        typename std::iterator_traits<TIt>::iterator_category>) {
            const size_t n = size_t(std::distance(first, last));
            if (n == 0)
                return data() + i;
            // The source may lie in this vector: copied aside before the gap moves it.
            if (sourceInside(first, n)) {
                // Nothing has moved yet, so pos is still valid for the nested call. Its source is
                // the copy's own storage, so it does not come back to this branch.
                const _CSmallVector xCopy(first, last);
                return insert(pos, xCopy.begin(), xCopy.end());
            }
            openGap(i, n);
            std::copy(first, last, data() + i);
        } else {
            size_t k = i;
            for (; first != last; ++first, ++k)
                insert(begin() + k, *first);
        }
        return data() + i;
    }
    iterator insert(const_iterator pos, std::initializer_list<T> v)
    {
        return insert(pos, v.begin(), v.end());
    }

    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        const size_t i = size_t(first - begin()), n = size_t(last - first);
        if (n > 0) {
            T* p = data();
            // Erasing indexes 1 and 2 of five values moves the last 5 - 1 - 2 = 2 values down from
            // index 3 to index 1, leaving a size of 3. The ranges may overlap, hence memmove.
            std::memmove(static_cast<void*>(p + i), p + i + n, (m_nSize - i - n) * sizeof(T));
            m_nSize -= uint32_t(n);
        }
        return data() + i;
    }

    // Three moves, each passing on either a block pointer or the inline bytes; no memory is
    // allocated, so it cannot fail.
    void swap(_CSmallVector& o) noexcept
    {
        _CSmallVector x(std::move(o));
        o = std::move(*this);
        *this = std::move(x);
    }

    friend bool operator==(const _CSmallVector& a, const _CSmallVector& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator!=(const _CSmallVector& a, const _CSmallVector& b) { return !(a == b); }

private:
    bool onHeap() const noexcept { return m_nCapacity > N; }
    T* inlineData() noexcept { return reinterpret_cast<T*>(m_u.aInline); }
    const T* inlineData() const noexcept { return reinterpret_cast<const T*>(m_u.aInline); }

    template <typename TIt> bool sourceInside(TIt first, size_t n) const
    {
        if constexpr (std::is_pointer_v<TIt>) {
            // The addresses are compared as integers because ordering pointers into unrelated
            // objects is unspecified.
            const auto nFirst = reinterpret_cast<uintptr_t>(&*first);
            const auto nBegin = reinterpret_cast<uintptr_t>(data());
            return n > 0 && nFirst >= nBegin && nFirst < nBegin + m_nSize * sizeof(T);
        } else {
            (void)first;
            (void)n;
            return false;
        }
    }

    // Room for at least n values; the values kept. Doubles, as a std::vector grows.
    void grow(size_t n)
    {
        // Size and capacity are stored in 32 bits, so a larger request must be refused before it
        // is cut down to fit.
        if (n > max_size())
            throw std::length_error("_CSmallVector");
        // With N = 3 the fourth value asks for 4 and gets max(4, 6) = 6 places; with N = 1 the
        // second value asks for 2 and gets the minimum of 4. Callers pass an n above the current
        // capacity, so the result exceeds N and onHeap() turns true.
        size_t nCap = std::max<size_t>(n, std::min<size_t>(max_size(), 2 * capacity()));
        nCap = std::max<size_t>(nCap, 4);
        nCap = std::min<size_t>(nCap, max_size());
        T* pNew = nullptr;
        if (onHeap()) {
            // On failure realloc leaves the old block alone and no member has changed yet, so the
            // vector is intact when the exception leaves.
            pNew = static_cast<T*>(std::realloc(m_u.pHeap, nCap * sizeof(T)));
            if (!pNew)
                throw std::bad_alloc();
        } else {
            pNew = static_cast<T*>(std::malloc(nCap * sizeof(T)));
            if (!pNew)
                throw std::bad_alloc();
            // The inline values must be copied out before pHeap is set, since the pointer
            // overwrites the same bytes.
            std::memcpy(static_cast<void*>(pNew), inlineData(), m_nSize * sizeof(T));
        }
        m_u.pHeap = pNew;
        m_nCapacity = uint32_t(nCap);
    }
    // n values' room at i, the values from i on moved behind it (their bytes left as were).
    void openGap(size_t i, size_t n)
    {
        if (size_t(m_nSize) + n > capacity())
            grow(size_t(m_nSize) + n);
        T* p = data();
        // With five values, i = 2 and n = 2, the three values from index 2 move to index 4 and the
        // size becomes 7. The caller must fill the gap.
        std::memmove(static_cast<void*>(p + i + n), p + i, (m_nSize - i) * sizeof(T));
        m_nSize += uint32_t(n);
    }
    void release() noexcept
    {
        if (onHeap())
            std::free(m_u.pHeap);
        m_nSize = 0;
        m_nCapacity = 0;
    }
    void takeFrom(_CSmallVector& o) noexcept
    {
        // The whole union is copied, whichever member is in use. The source is then reset to empty
        // and inline, so only this vector will free a block that was passed on.
        std::memcpy(static_cast<void*>(&m_u), &o.m_u, sizeof(m_u));
        m_nSize = o.m_nSize;
        m_nCapacity = o.m_nCapacity;
        o.m_nSize = 0;
        o.m_nCapacity = 0;
    }

    // The inline values, or the heap block once the capacity is above N.
    union _CRoom {
        // An array cannot have zero length, so N = 0 still gets one byte; its capacity stays 0 and
        // the first value goes to the heap.
        alignas(T) unsigned char aInline[N > 0 ? N * sizeof(T) : 1];
        T* pHeap;
    } m_u;
    uint32_t m_nSize = 0;
    uint32_t m_nCapacity = 0; // N and below: inline
};

} // namespace kestrow_qsf5
