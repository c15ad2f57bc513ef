// The XML document's lifetime.
#include "plugins/XmlDocument.h"

_CXmlDocument::~_CXmlDocument() = default;
