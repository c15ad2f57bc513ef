// Small helpers shared by the settings tests: fresh settings objects and file access.
#pragma once

#include "settings/AppSettings.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <string>

#include <ostream>

#include <sys/stat.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* pOs)
{
    *pOs << '"' << s.toStdString() << '"';
}

namespace settings_test {

// A settings object loaded from the given entries (empty: every default).
inline std::unique_ptr<_CAppSettings> loadedFrom(_CKeyValEntries xEntries = _CKeyValEntries())
{
    auto pOpt = std::make_unique<_CAppSettings>();
    pOpt->_ddx_settings(xEntries, true);
    return pOpt;
}

inline _CKeyValEntries savedFrom(_CAppSettings& xOpt)
{
    _CKeyValEntries xEntries;
    xOpt._ddx_settings(xEntries, false);
    return xEntries;
}

inline QString stored(const _CKeyValEntries& xEntries, const QString& sKey)
{
    QString s;
    iniGet(xEntries, sKey, s, QStringLiteral("<missing>"));
    return s;
}

inline QByteArray readBytes(const QString& sPath)
{
    QFile f(sPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeText(const QString& sPath, const QString& sText)
{
    QFile f(sPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(sText.toUtf8()) >= 0;
}

// The permission bits of a file, 0 when it cannot be read.
inline unsigned int modeOf(const QString& sPath)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(sPath).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

inline QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace settings_test
