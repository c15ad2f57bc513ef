// Resolves an export of the storage library by name at the moment of the call, typed by
// its prototype in storage/qsf5.h; null when the library or the export is missing.
#pragma once

#include "core/QLibraryEx.h"
#include "storage/qsf5.h"

#define QSF_FN(name) (g_xQsfDll.resolveAs<decltype(&::name)>(#name))
