// An XML document of the script XML objects: the document node of the program's XML tree,
// whose children are the top-level nodes. The plug-in run's context deletes it.
#pragma once

#include "plugins/XmlElement.h"

class _CXmlDocument : public _CXmlElement
{
public:
    _CXmlDocument() = default;
    ~_CXmlDocument() override;
};
