// Path splitting and joining on byte strings.
#include "storage/PathBase.h"

void _CPathBase::_init(const std::string& sText, char cSeparator, bool bAddTrailing, bool bFlag)
{
    m_cSeparator = cSeparator;
    m_bFlag = bFlag;
    if (cSeparator == '\\')
        m_sPath = __replace(sText, '/', '\\');
    else if (cSeparator == '/')
        m_sPath = __replace(sText, '\\', '/');
    else
        m_sPath = __replace(__replace(sText, '/', cSeparator), '\\', cSeparator);
    if (bAddTrailing)
        m_sPath = __ensure_trailing_slash(m_sPath, cSeparator);
}

std::string _CPathBase::getDirectory(bool bWithTrailing) const
{
    // A path that ends in a break has no leaf, so "a/b/" gives an empty directory, not "a/".
    if (m_sPath.empty() || isBreak(m_sPath.back()))
        return std::string();
    size_t i = m_sPath.size();
    while (i > 0 && !isBreak(m_sPath[i - 1]))
        --i;
    if (i == 0)
        return std::string();
    // With separator '/', "a/b.txt" stops the scan at i = 2 and gives "a/"; "C:x" gives "C:",
    // which bWithTrailing turns into "C:/".
    std::string sDir = m_sPath.substr(0, i);
    if (bWithTrailing)
        sDir = __ensure_trailing_slash(sDir, m_cSeparator);
    return sDir;
}

std::string _CPathBase::getLeafName() const
{
    size_t i = m_sPath.size();
    while (i > 0 && !isBreak(m_sPath[i - 1]))
        --i;
    return m_sPath.substr(i);
}

std::string _CPathBase::getTitle() const
{
    const std::string sLeaf = getLeafName();
    const size_t iDot = sLeaf.rfind('.');
    // The last dot decides: "a.tar.gz" gives "a.tar", and ".cfg" gives an empty title.
    return iDot == std::string::npos ? sLeaf : sLeaf.substr(0, iDot);
}

std::string _CPathBase::getExtensionName(bool bWithDot) const
{
    const std::string sLeaf = getLeafName();
    const size_t iDot = sLeaf.rfind('.');
    // A leaf that ends in a dot has no extension, so bWithDot adds nothing.
    if (iDot == std::string::npos || iDot + 1 == sLeaf.size())
        return std::string();
    return (bWithDot ? "." : "") + sLeaf.substr(iDot + 1);
}

_CPathBase& _CPathBase::append(const std::string& sText)
{
    _append(_CPathBase(sText, m_cSeparator, false, m_bFlag));
    return *this;
}

// Changes this path and returns a copy of it, which append discards.
_CPathBase _CPathBase::_append(const _CPathBase& other)
{
    // An empty path becomes other entirely, taking over its separator and flag too.
    if (m_sPath.empty()) {
        *this = other;
        return *this;
    }
    if (other.m_sPath.empty())
        return *this;
    const _CPathBase otherHere(other.m_sPath, m_cSeparator, false, m_bFlag);
    // Slashes are stripped on both sides of the joint and one separator is put back: "a/" and "/b"
    // give "a/b", and "/" with "b" gives "/b".
    m_sPath = __remove_trailing_slash(m_sPath) + m_cSeparator + __remove_leading_slash(otherHere.m_sPath);
    return *this;
}

std::string _CPathBase::__replace(const std::string& sText, char cOld, char cNew)
{
    std::string s = sText;
    for (char& c : s)
        if (c == cOld)
            c = cNew;
    return s;
}

std::string _CPathBase::__ensure_trailing_slash(const std::string& sText, char cSeparator)
{
    // Empty stays empty, since a lone separator would turn no path into a root.
    if (sText.empty())
        return sText;
    return __remove_trailing_slash(sText) + cSeparator;
}

std::string _CPathBase::__remove_trailing_slash(const std::string& sText)
{
    size_t n = sText.size();
    while (n > 0 && (sText[n - 1] == '/' || sText[n - 1] == '\\'))
        --n;
    return sText.substr(0, n);
}

std::string _CPathBase::__remove_leading_slash(const std::string& sText)
{
    size_t i = 0;
    while (i < sText.size() && (sText[i] == '/' || sText[i] == '\\'))
        ++i;
    return sText.substr(i);
}
