// Splitting and joining text at a separator.
#include "storage/TextSplitter.h"

#include "storage/StdStringUtil.h"

#include <algorithm>

// Keeps the pieces of a split text in order, so that blank ones can be dropped and the rest joined
// again, by default with the separator of the last split.
_CTextSplitter::_CTextSplitter(const std::string& sText, char cSeparator)
{
    _split(sText, std::string(1, cSeparator));
}

void _CTextSplitter::_split(const std::string& sText, const std::string& sSeparator)
{
    m_vParts.clear();
    m_sSeparator = sSeparator;
    // An empty separator would match at iStart and advance it by nothing, so the loop below would
    // never end.
    if (sSeparator.empty()) {
        m_vParts.push_back(sText);
        return;
    }
    size_t iStart = 0;
    // With "," the text "a,b," ends the loop after "b"; an empty text gives no parts.
    while (iStart < sText.size()) {
        const size_t iFound = sText.find(sSeparator, iStart);
        if (iFound == std::string::npos) {
            m_vParts.push_back(sText.substr(iStart));
            break;
        }
        m_vParts.push_back(sText.substr(iStart, iFound - iStart));
        iStart = iFound + sSeparator.size();
    }
}

int _CTextSplitter::pack()
{
    const size_t nBefore = m_vParts.size();
    m_vParts.erase(std::remove_if(m_vParts.begin(), m_vParts.end(), _CPredBlankLine()), m_vParts.end());
    // Converted before subtracting, as unsigned sizes would wrap: 5 parts with 2 blank give 3 - 5
    // = -2.
    return int(m_vParts.size()) - int(nBefore);
}

std::string _CTextSplitter::toString(const std::string& sSeparator) const
{
    const std::string& sSep = sSeparator.empty() ? m_sSeparator : sSeparator;
    std::string s;
    for (size_t i = 0; i < m_vParts.size(); ++i) {
        if (i > 0)
            s += sSep;
        s += m_vParts[i];
    }
    return s;
}

bool _CTextSplitter::_CPredBlankLine::operator()(const std::string& sPart) const
{
    return _CStdStringUtil(sPart).trim().empty();
}
