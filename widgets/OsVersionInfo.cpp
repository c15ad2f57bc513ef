// The operating-system version text, from the system's own product data.
#include "widgets/OsVersionInfo.h"

#include <QOperatingSystemVersion>
#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>

QString _COsVersionInfo::format(const QString& sName, int nMajor, int nMinor, int nMicro)
{
    static const QRegularExpression s_xTail(QStringLiteral("\\.0$"));
    QString s = QStringLiteral("%1 %2.%3.%4").arg(sName).arg(nMajor).arg(nMinor).arg(nMicro);
    s.replace(s_xTail, QString());
    return s;
}

QString _COsVersionInfo::osVerInfo()
{
    const QOperatingSystemVersion xOs = QOperatingSystemVersion::current();
    if (xOs.type() != QOperatingSystemVersion::Unknown)
        return format(xOs.name(), qMax(0, xOs.majorVersion()), qMax(0, xOs.minorVersion()),
                      qMax(0, xOs.microVersion()));
    // Linux reports no type here: the distribution's name and version instead.
    const QStringList vParts = QSysInfo::productVersion().split(QLatin1Char('.'));
    auto part = [&vParts](int i) { return i < vParts.size() ? vParts.at(i).toInt() : 0; };
    return format(QSysInfo::productType(), part(0), part(1), part(2));
}
