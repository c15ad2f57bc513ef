// The script XML document: its document's lifetime with the plug-in run, reading and
// writing.
#include "plugins/XmlDocScriptable.h"

#include "plugins/PluginContext.h"
#include "plugins/XmlDocument.h"
#include "plugins/XmlElmScriptable.h"
#include "plugins/XmlText.h"

#include <QJSEngine>

// Gives a script an XML document that it can fill from text, walk and write out again. A
// constructor has no engine yet, so the object first owns the document; a later call of _doc that
// finds the run's context hands it over. Script calls reach the document through _doc, which also
// checks the liveness flag, since the context may delete the document while this object still
// points at it.
_CXmlDocScriptable::_CXmlDocScriptable()
{
    initWith(QString());
}

_CXmlDocScriptable::_CXmlDocScriptable(const QString& sXml)
{
    initWith(sXml);
}

_CXmlDocScriptable::~_CXmlDocScriptable()
{
    // Once handed over, the document is the context's to delete; deleting it here as well would
    // free it twice.
    if (m_bOwned && m_pAlive && *m_pAlive)
        delete m_pDoc;
}

_CXmlDocument* _CXmlDocScriptable::_doc()
{
    if (!m_pDoc || !m_pAlive || !*m_pAlive)
        return nullptr;
    if (m_bOwned) {
        if (_CPluginContext* pContext = _CPluginContext::context(qjsEngine(this))) {
            pContext->scheduleXmlDocToReleaseWhenDone(m_pDoc);
            m_bOwned = false;
        }
    }
    return m_pDoc;
}

void _CXmlDocScriptable::_init()
{
    if (_doc())
        return;
    m_pDoc = new _CXmlDocument();
    m_pAlive = m_pDoc->aliveToken();
    m_bOwned = true;
    _doc(); // registers it when the engine is known already
}

void _CXmlDocScriptable::_destory()
{
    // _doc may itself hand the document over, so ownership is tested only after this call.
    if (_CXmlDocument* p = _doc()) {
        if (m_bOwned) {
            delete p;
        } else if (_CPluginContext* pContext = _CPluginContext::context(qjsEngine(this))) {
            pContext->deleteXmlDocImmediately(p);
        }
    }
    m_pDoc = nullptr;
    m_pAlive.reset();
    m_bOwned = false;
}

bool _CXmlDocScriptable::isValid()
{
    return _doc() != nullptr;
}

bool _CXmlDocScriptable::initWith(const QString& sXml)
{
    // The old document goes first, so a read that stops early cannot bring it back.
    _destory();
    _init();
    _CXmlDocument* p = _doc();
    if (!p || sXml.trimmed().isEmpty())
        return p != nullptr;
    return readDocument(*p, xmlBytesOf(sXml));
}

bool _CXmlDocScriptable::load(const QString& sXml)
{
    return initWith(sXml);
}

bool _CXmlDocScriptable::loadFromString(const QString& sXml)
{
    return initWith(sXml);
}

void _CXmlDocScriptable::clear()
{
    _destory();
}

void _CXmlDocScriptable::release()
{
    _destory();
}

QJSValue _CXmlDocScriptable::getElement(const QString& sPath, bool bCreate)
{
    _CXmlDocument* p = _doc();
    if (!p)
        return QJSValue();
    // A null node from walkPath becomes undefined in _makeJSValue.
    return _CXmlElmScriptable::_makeJSValue(this, p->walkPath(xmlBytesOf(sPath), bCreate));
}

QString _CXmlDocScriptable::serialize(const QString& sDocType, const QString& sLineDelimiter,
                                      bool bSelfClosing)
{
    const _CXmlDocument* p = _doc();
    if (!p)
        return QString();
    const QByteArray sDelim = sLineDelimiter.isEmpty() ? QByteArray("\n") : xmlBytesOf(sLineDelimiter);
    return QString::fromUtf8(writeDocument(*p, xmlBytesOf(sDocType), sDelim, bSelfClosing));
}

QString _CXmlDocScriptable::toStr()
{
    return serialize();
}
