// Stream operators of named values.
#include "core/NamedVar.h"

namespace {

// Prints a named value to a debug stream as one unbroken name=value item. The overloads for
// concrete types all end in one template, which changes the stream's settings only within an inner
// block.
template <typename T> QDebug writeNamed(QDebug xDbg, const _CNamedVar<T>& x)
{
    {
        QDebugStateSaver xSaver(xDbg);
        xDbg.noquote().nospace() << x.m_pszName << '=' << x.m_xValue;
    }
    // The inner block has ended here, so the stream handed back already has its own quoting and
    // spacing again.
    return xDbg;
}

} // namespace

QDebug operator<<(QDebug xDbg, const _CNamedVar<int>& x)
{
    return writeNamed(xDbg, x);
}
QDebug operator<<(QDebug xDbg, const _CNamedVar<long>& x)
{
    return writeNamed(xDbg, x);
}
QDebug operator<<(QDebug xDbg, const _CNamedVar<unsigned long>& x)
{
    return writeNamed(xDbg, x);
}
QDebug operator<<(QDebug xDbg, const _CNamedVar<qint64>& x)
{
    return writeNamed(xDbg, x);
}
QDebug operator<<(QDebug xDbg, const _CNamedVar<double>& x)
{
    return writeNamed(xDbg, x);
}

QDebug operator<<(QDebug xDbg, const _CNamedVar<bool>& x)
{
    // The temporary holds only pointers, to the name and to a literal.
    return writeNamed(xDbg, _CNamedVar<const char*>(x.m_pszName, x.m_xValue ? "true" : "false"));
}

QDebug operator<<(QDebug xDbg, const _CNamedVar<QString>& x)
{
    return writeNamed(xDbg, x);
}
