// Text cut into parts at a separator, packed (blank parts removed) and joined again.
#pragma once

#include <string>
#include <vector>

class _CTextSplitter
{
public:
    _CTextSplitter() = default;
    _CTextSplitter(const std::string& sText, char cSeparator);

    // A leading separator gives an empty first part, adjacent separators an empty part
    // between them, a trailing separator no empty last part; an empty separator keeps
    // the whole text as one part. The separator is kept for toString.
    void _split(const std::string& sText, const std::string& sSeparator);
    // Removes blank parts; returns the count after minus the count before (<= 0).
    int pack();
    // The parts joined with sSeparator, or with the kept separator when it is empty.
    std::string toString(const std::string& sSeparator = std::string()) const;

    const std::vector<std::string>& parts() const { return m_vParts; }
    size_t size() const { return m_vParts.size(); }
    const std::string& operator[](size_t i) const { return m_vParts[i]; }

    // True for a part that is empty after trimming.
    struct _CPredBlankLine
    {
        bool operator()(const std::string& sPart) const;
    };

private:
    std::vector<std::string> m_vParts;
    std::string m_sSeparator;
};
