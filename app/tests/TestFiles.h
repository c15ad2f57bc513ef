// Files the app tests work on: names in the test's own temporary folder, private copies
// of the built sample database (the sample itself opens in place and is never written)
// and its items by title.
#pragma once

#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "testsupport/BuildPaths.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace app_test {
// The test's own temporary folder.
inline QString tmpRoot()
{
    return QDir::tempPath();
}

inline QString tmp(const QString& sName)
{
    return QDir::tempPath() + QLatin1Char('/') + sName;
}

// A writable copy of the built sample under sName in the temporary folder.
inline QString sampleCopy(const QString& sName)
{
    QFile::remove(tmp(sName));
    QFile::copy(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/samples/sample0.kvx"), tmp(sName));
    QFile(tmp(sName)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return tmp(sName);
}

// The item folder of the database whose title is sTitle (outside the recycle bin), or an
// empty text.
inline QString itemTitled(const _CDbItem& xDb, const QString& sTitle)
{
    QStringList v;
    (void)xDb.listEntriesRecursively(_CDbLayout::sDataRoot, false, false, v);
    for (const QString& s : v) {
        if (xDb.getHint(s) == sTitle)
            return s;
    }
    return QString();
}
} // namespace app_test
