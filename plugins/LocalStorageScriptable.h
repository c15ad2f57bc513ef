// The script object "localStorage" ("config", "prefs"): key=value pairs that plug-ins keep
// between runs, held by the settings object and saved with the settings file.
#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>

// All plug-ins share one store; keys are trimmed and compared exactly. The values are never
// logged.
class _CLocalStorageScriptable : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE _CLocalStorageScriptable() = default;

    // The value under the trimmed key, sDef when there is none; "" for an empty key.
    Q_INVOKABLE QString getItem(const QString& sKey, const QString& sDef = QString()) const;
    // Stores the value's script string (undefined as ""); false for an empty key or a key
    // holding "=" (the settings file could not tell it from its value).
    Q_INVOKABLE bool setItem(const QString& sKey, const QJSValue& sVal);
    // Removes the pair of the trimmed key; false only for an empty key.
    Q_INVOKABLE bool removeItem(const QString& sKey);
    Q_INVOKABLE void clear();
};
