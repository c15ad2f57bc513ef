// A named value for log messages, printed as name=value:
//     qDebug() << "Saved:" << _CNamedVar("sFn", sFn) << _CNamedVar("nBytes", n);
#pragma once

#include <QDebug>
#include <QString>

template <typename T> struct _CNamedVar
{
    _CNamedVar(const char* pszName, const T& xValue) : m_pszName(pszName), m_xValue(xValue) {}

    const char* m_pszName; // not owned; usually a literal
    T m_xValue;
};

// Each writes the name, "=" and the value with no quotes, escaping or blanks, then restores
// the stream's state: a stream that added blanks between items adds one after the pair.
QDebug operator<<(QDebug xDbg, const _CNamedVar<int>& x);
QDebug operator<<(QDebug xDbg, const _CNamedVar<long>& x);
QDebug operator<<(QDebug xDbg, const _CNamedVar<unsigned long>& x);
QDebug operator<<(QDebug xDbg, const _CNamedVar<qint64>& x);
QDebug operator<<(QDebug xDbg, const _CNamedVar<double>& x);
QDebug operator<<(QDebug xDbg, const _CNamedVar<bool>& x);
QDebug operator<<(QDebug xDbg, const _CNamedVar<QString>& x);
