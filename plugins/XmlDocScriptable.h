// The script XML document "CXmlDocument" (also "CXmlDoc"): reads XML text into the
// program's XML tree, hands out its nodes as element objects and writes it as text.
#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>

#include <memory>

class _CXmlDocument;

// The document belongs to the plug-in run's context, which deletes it when the script
// releases it or the run ends; the object only points at it. Until the object first runs
// in an engine (a constructor cannot know its engine) it holds the document itself.
// Strings go in as UTF-8 up to their first NUL character.
class _CXmlDocScriptable : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE _CXmlDocScriptable();
    Q_INVOKABLE explicit _CXmlDocScriptable(const QString& sXml);
    ~_CXmlDocScriptable() override;

    Q_INVOKABLE bool isValid();
    // Releases the held document and reads sXml (XML text, never a file name) into a new
    // one; true when the whole text was read, false when reading stopped early (the tree
    // then keeps what was read). A blank text gives an empty document and true.
    Q_INVOKABLE bool initWith(const QString& sXml);
    Q_INVOKABLE bool load(const QString& sXml);
    Q_INVOKABLE bool loadFromString(const QString& sXml);
    // Releases the document; the object is invalid until the next initWith.
    Q_INVOKABLE void clear();
    Q_INVOKABLE void release();
    // The node at the "/"-separated path of tags (created with bCreate; "" is the document
    // node itself); undefined when missing or invalid.
    Q_INVOKABLE QJSValue getElement(const QString& sPath, bool bCreate = false);
    // The whole document as text; "" when invalid. An empty delimiter is "\n".
    Q_INVOKABLE QString serialize(const QString& sDocType = QString(),
                                  const QString& sLineDelimiter = QString(), bool bSelfClosing = true);
    Q_INVOKABLE QString toStr();

    // The held document, registered with the run's context once an engine is known; null
    // when invalid (also once the context has deleted it).
    _CXmlDocument* _doc();

private:
    void _init();
    void _destory();

    _CXmlDocument* m_pDoc = nullptr;
    std::shared_ptr<bool> m_pAlive; // the document's liveness
    bool m_bOwned = false;          // not yet handed to a context
};
