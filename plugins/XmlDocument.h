// The document behind the script XML objects; so far only what the plug-in context needs
// to release one (the tree comes with the script data objects).
#pragma once

class _CXmlDocument
{
public:
    _CXmlDocument() = default;
    virtual ~_CXmlDocument();
    _CXmlDocument(const _CXmlDocument&) = delete;
    _CXmlDocument& operator=(const _CXmlDocument&) = delete;
};
