// Shared helpers of the dialog tests: the storage library of the run-time folder, scratch
// databases, and a guard that restores the settings a test changes.
#pragma once

#include "model/DbItem.h"

#include <QString>

#include <memory>

namespace dialogs_test
{
// Loads qsf5.so of the run-time folder (once); false when it is missing.
bool loadQsf5();
// A new database at the path, open read-write; null on failure.
std::unique_ptr<_CDbItem> createDb(const QString& sPath);
// Every setting back at its default.
void resetSettings();
// Writes bytes to a new file; false on failure.
bool writeFile(const QString& sPath, const QByteArray& xBytes);
} // namespace dialogs_test
