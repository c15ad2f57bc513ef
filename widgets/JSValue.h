// A script value with the helpers the script-facing code needs again and again: an option
// read under alias names, a call when it is a function, and the error box of a script error.
#pragma once

#include <QJSValue>
#include <QList>
#include <QString>

class _CJSValue
{
public:
    _CJSValue(const QJSValue& v = QJSValue()) : m_v(v) {}

    const QJSValue& value() const { return m_v; }

    // Names separated by runs of ";", "|", "," and white space ("sHtml;html;htm"): the
    // first property that is neither undefined nor null; else the last one present
    // (undefined or null); else undefined. Undefined for a value that is no object.
    QJSValue property(const QString& sNames) const;

    // Calls the value with the global object as this; undefined when it is not callable.
    QJSValue call(const QList<QJSValue>& vArgs = QList<QJSValue>()) const;

    // When the value is an error: a critical box with the message (a default when it is
    // empty), "File: <file>" when a file is given, "Line: <lineNumber>" and the error text,
    // each after an empty line. False (and nothing shown) when it is no error.
    bool showErrMsg(const QString& sMsg, const QString& sFile) const;

private:
    QJSValue m_v;
};
