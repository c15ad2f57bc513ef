// The entry points of the indexer library "index" as the program calls them: plain C
// functions resolved by name at every call (an opaque handle, UTF-8 strings, one-byte
// flags and truth values, 32-bit ids, 64-bit times).
#pragma once

#include <QtGlobal>

namespace _CIndexerAbi {
using _TOpen = void* (*)(const char* pszPath, bool bReadOnly);
using _TSave = bool (*)(void* pHandle);
using _TClose = bool (*)(void* pHandle);
using _TIndex = int (*)(void* pHandle, int nId, const char* pszTokens, const char* pszSep);
using _TDiscard = int (*)(void* pHandle, int nId);
using _TIdOf = int (*)(void* pHandle, const char* pszPath, bool bCreate);
using _TPathOf = const char* (*)(void* pHandle, int nId);
using _TTimeOf = qint64 (*)(void* pHandle, int nId);
using _TCountOf = int (*)(void* pHandle, int nId);
using _TGetModify = bool (*)(void* pHandle);
using _TAdjustCache = bool (*)(void* pHandle, int nEntries, int nPaths);
using _TQuery = const char* (*)(void* pHandle, const char* pszWord, const char* pszSep);
using _TEnumCallback = bool (*)(int nId, const char* pszPath, qint64 tTime, void* pUser);
using _TEnumPath = int (*)(void* pHandle, _TEnumCallback fnCallback, void* pUser);
// Added later than the others: resolved optionally, without a warning when missing.
using _TPathsOf = int (*)(void* pHandle, const int* pIds, int nCount, _TEnumCallback fnCallback, void* pUser);
using _TGetErrMsg = const char* (*)();
} // namespace _CIndexerAbi
