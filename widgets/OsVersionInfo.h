// The operating-system name and version as one text ("Name 10.15", one ".0" dropped).
#pragma once

#include <QString>

class _COsVersionInfo
{
public:
    static QString osVerInfo();
    // The formatting step: "%1 %2.%3.%4" less one trailing ".0".
    static QString format(const QString& sName, int nMajor, int nMinor, int nMicro);
};
