// A script value with the helpers the script-facing code needs again and again: reading
// an option under alias names, calling it when it is a function, and showing a script
// error to the user with its file and line.
#pragma once

#include <QJSValue>
#include <QJSValueList>
#include <QString>

class _CJSValue
{
public:
    _CJSValue(const QJSValue& v = QJSValue()) : m_v(v) {}

    // The first of the names (separated by runs of ";", "|", "," or white space) that the
    // held object has with a value neither undefined nor null; else the value of the last
    // listed property it has (undefined or null); else undefined, also for a non-object.
    QJSValue property(const QString& sNames) const;
    // Calls the held value with the engine's global object as this-object; undefined when
    // it is not callable.
    QJSValue call(const QJSValueList& vArgs = QJSValueList()) const;
    // When the held value is a script error: shows a critical message box with the message
    // (or "Uncaught exception running js code."), "File: %1" when a file name is given,
    // "Line: %1" and the error text, each after an empty line, and returns true once the
    // box is closed. Anything else: false, nothing shown.
    bool showErrMsg(const QString& sMsg, const QString& sFileName) const;

    const QJSValue& value() const { return m_v; }

private:
    QJSValue m_v;
};
