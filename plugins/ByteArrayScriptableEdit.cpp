// Script byte arrays: reading single bytes, editing, searching and comparing.
#include "plugins/ByteArrayScriptable.h"

// Lets scripts read and edit a byte array held in m_xBytes. Arguments that stand for bytes go
// through _parseParamArray() first, so inserting, searching, comparing and replacing accept the
// same kinds of value. Edits work in place, while clone() and mid() hand back new script values. A
// byte is read as 0 to 255, so 0xFF gives 255 and not -1.
int _CByteArrayScriptable::at(int iPos, int nDef) const
{
    return (iPos >= 0 && iPos < m_xBytes.size()) ? int(uchar(m_xBytes.at(iPos))) : nDef;
}

bool _CByteArrayScriptable::isNull() const
{
    return m_xBytes.isNull();
}

void _CByteArrayScriptable::clear()
{
    // A default-constructed array is null as well as empty, so isNull() is true afterwards.
    m_xBytes = QByteArray();
}

int _CByteArrayScriptable::insert(int iPos, const QJSValue& xObj, const QJSValue& xOpt)
{
    const QByteArray x = _parseParamArray(xObj, xOpt);
    if (iPos >= 0 && !x.isEmpty())
        m_xBytes.insert(iPos, x); // a gap past the end is filled with blanks
    return x.size();
}

int _CByteArrayScriptable::append(const QJSValue& xObj, const QJSValue& xOpt)
{
    return insert(m_xBytes.size(), xObj, xOpt);
}

int _CByteArrayScriptable::chop(int nBytes)
{
    if (nBytes < 1)
        return 0;
    const int n = qMin(nBytes, m_xBytes.size());
    m_xBytes.chop(n);
    return n;
}

int _CByteArrayScriptable::remove(int iPos, int nLen)
{
    if (iPos < 0 || iPos >= m_xBytes.size() || nLen <= 0)
        return 0;
    // With 10 bytes, remove(8, 5) takes the last 2 and returns 2.
    const int n = qMin(nLen, m_xBytes.size() - iPos);
    m_xBytes.remove(iPos, n);
    return n;
}

QJSValue _CByteArrayScriptable::clone() const
{
    return _makeJSValue(m_xBytes);
}

QJSValue _CByteArrayScriptable::mid(int iPos, int nLen) const
{
    if (iPos < 0 || iPos >= m_xBytes.size())
        return _makeJSValue(QByteArray());
    const int nRest = m_xBytes.size() - iPos;
    // A negative nLen means up to the end. With 10 bytes, mid(7, 5) gives the 3 that are left.
    return _makeJSValue(m_xBytes.mid(iPos, (nLen < 0 || nLen > nRest) ? nRest : nLen));
}

int _CByteArrayScriptable::indexOf(const QJSValue& xObj, int iFrom, const QJSValue& xOpt) const
{
    const QByteArray x = _parseParamArray(xObj, xOpt);
    return m_xBytes.indexOf(x, iFrom);
}

int _CByteArrayScriptable::lastIndexOf(const QJSValue& xObj, int iFrom, const QJSValue& xOpt) const
{
    const QByteArray x = _parseParamArray(xObj, xOpt);
    return m_xBytes.lastIndexOf(x, iFrom);
}

bool _CByteArrayScriptable::equals(const QJSValue& xObj, const QJSValue& xOpt) const
{
    const QByteArray x = _parseParamArray(xObj, xOpt);
    return x.size() == m_xBytes.size() && x == m_xBytes;
}

bool _CByteArrayScriptable::replace(int iPos, int nLen, const QJSValue& xObj, const QJSValue& xOpt)
{
    // A zero length is refused, so this cannot serve as an insert.
    if (iPos < 0 || nLen == 0 || iPos >= m_xBytes.size())
        return false;
    m_xBytes.replace(iPos, nLen, _parseParamArray(xObj, xOpt));
    return true;
}
