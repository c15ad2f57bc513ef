// Memory asked for ahead of its use: a walk over many texts spread over the heap, in an
// order other than the one they were made in, meets a cache miss for nearly every text,
// and these come one after the other unless the texts a few steps on are asked for first.
#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>

// Asks the processor to fetch the first bytes at p (up to two cache lines of them) into
// the cache; nothing is read now, and a wrong guess costs only the fetch.
inline void prefetchBytes(const void* p, size_t nBytes)
{
#if defined(__GNUC__)
    const char* pc = static_cast<const char*>(p);
    for (size_t i = 0; i < nBytes && i < 128; i += 64)
        __builtin_prefetch(pc + i);
#else
    (void)p;
    (void)nBytes;
#endif
}

// The units of the text (up to 64 of them).
inline void prefetchText(QStringView s)
{
    prefetchBytes(s.utf16(), size_t(s.size()) * 2);
}

// The text's data as the string holds it: its size and its first units, read without
// reading the string's data itself (as taking a view of it would).
inline void prefetchText(const QString& s)
{
    prefetchBytes(const_cast<QString&>(s).data_ptr(), 128);
}
