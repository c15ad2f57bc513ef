// A slash-separated path inside a container (or a local path) split into directory, leaf
// name, title and extension. Works on bytes; no character decoding.
#pragma once

#include <string>

class _CPathBase
{
public:
    _CPathBase() = default;
    _CPathBase(const std::string& sText, char cSeparator = '/', bool bAddTrailing = false, bool bFlag = true)
    {
        _init(sText, cSeparator, bAddTrailing, bFlag);
    }

    // Unifies the separators ('/' and '\\' both become cSeparator, or with '\\' or '/' as
    // separator the other one becomes it); with bAddTrailing a non-empty path ends with
    // exactly one separator.
    void _init(const std::string& sText, char cSeparator, bool bAddTrailing, bool bFlag);

    const std::string& getPath() const { return m_sPath; }
    char getSeparator() const { return m_cSeparator; }
    // Carried over by append to the path it appends; read by nothing else.
    bool getFlag() const { return m_bFlag; }

    // Up to and including the last separator or ':'; empty when there is none or the path
    // ends with one. bWithTrailing makes a non-empty result end with exactly one separator.
    std::string getDirectory(bool bWithTrailing = true) const;
    // After the last separator or ':'; the whole path when there is none.
    std::string getLeafName() const;
    // The leaf name without its last '.' and what follows.
    std::string getTitle() const;
    // What follows the last '.' of the leaf name ("." prepended when asked).
    std::string getExtensionName(bool bWithDot = false) const;

    // Appends a text taken as a path with this separator and flag.
    _CPathBase& append(const std::string& sText);
    // this + separator + other, without doubled separators at the joint.
    _CPathBase _append(const _CPathBase& other);

    static std::string __replace(const std::string& sText, char cOld, char cNew);
    static std::string __ensure_trailing_slash(const std::string& sText, char cSeparator);
    static std::string __remove_trailing_slash(const std::string& sText);
    static std::string __remove_leading_slash(const std::string& sText);

private:
    bool isBreak(char c) const { return c == m_cSeparator || c == ':'; }

    std::string m_sPath;
    char m_cSeparator = '/';
    bool m_bFlag = true;
};
