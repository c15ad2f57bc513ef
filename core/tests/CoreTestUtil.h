// Text conversions the core utility tests write their expectations with.
#pragma once

#include <QString>

#include <string>

namespace core_test {

inline QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

inline std::string str(const QString& s)
{
    return s.toStdString();
}

inline QString u8(const char* psz)
{
    return QString::fromUtf8(psz);
}

} // namespace core_test
