// Publishing the program's objects and classes to a script engine under global names;
// one object or class may stand under several names at once ("plugin,ui,app").
#pragma once

#include <QJSValue>
#include <QString>
#include <QStringList>

class QJSEngine;
class QObject;
struct QMetaObject;

class _CJSEngineUtils
{
public:
    // One constructor value under each name of a ","-separated list; the number of names
    // set, -1 for a null engine or meta-object or an empty list.
    static int extend(QJSEngine* pEngine, const QString& sNames, const QMetaObject* pMeta);
    // The object wrapped once (the engine owns an object without a parent) under each name
    // of a list separated by runs of ",;|:+"; the number of names set, -1 as above.
    static int extend(QJSEngine* pEngine, const QString& sNames, QObject* pObject);
    // The object as the global "g_xGlobal" and each of its invokable methods as a global
    // function of the same name; 0, or -1 for a null engine or object.
    static int extend(QJSEngine* pEngine, QObject* pObject);
    // A script array of the strings (a real Array, unlike the engine's list conversion).
    static QJSValue stringArray(QJSEngine& xEngine, const QStringList& v);
};
