// Global names for objects, classes and the global functions of a script engine.
#include "plugins/JSEngineUtils.h"

#include <QJSEngine>
#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>
#include <QRegularExpression>

namespace {

// Sets one and the same value under each name, so the names are aliases, and replaces a global
// that already has the name. Blank names are neither set nor counted: "ui,,app" gives 2.
int publish(QJSEngine* pEngine, const QStringList& vNames, const QJSValue& xValue)
{
    QJSValue xGlobal = pEngine->globalObject();
    int n = 0;
    for (const QString& sRaw : vNames) {
        const QString sName = sRaw.trimmed();
        if (sName.isEmpty())
            continue;
        xGlobal.setProperty(sName, xValue);
        ++n;
    }
    return n;
}

} // namespace

int _CJSEngineUtils::extend(QJSEngine* pEngine, const QString& sNames, const QMetaObject* pMeta)
{
    if (!pEngine || !pMeta || sNames.isEmpty())
        return -1;
    // Only commas separate names here, so "ui;app" would become one global with that odd name,
    // while the object overload makes two of it.
    return publish(pEngine, sNames.split(QLatin1Char(',')), pEngine->newQMetaObject(pMeta));
}

int _CJSEngineUtils::extend(QJSEngine* pEngine, const QString& sNames, QObject* pObject)
{
    if (!pEngine || !pObject || sNames.isEmpty())
        return -1;
    static const QRegularExpression s_reSep(QStringLiteral("[,;|:+]+"));
    return publish(pEngine, sNames.split(s_reSep), pEngine->newQObject(pObject));
}

int _CJSEngineUtils::extend(QJSEngine* pEngine, QObject* pObject)
{
    if (!pEngine || !pObject)
        return -1;
    const QJSValue xWrapper = pEngine->newQObject(pObject);
    QJSValue xGlobal = pEngine->globalObject();
    xGlobal.setProperty(QStringLiteral("g_xGlobal"), xWrapper);
    const QMetaObject* pMeta = pObject->metaObject();
    for (int i = 0; i < pMeta->methodCount(); ++i) {
        const QMetaMethod m = pMeta->method(i);
        // Leaves out signals, slots and constructors. The loop starts at 0, so invokable methods
        // inherited from base classes are published too.
        if (m.methodType() != QMetaMethod::Method)
            continue;
        const QString sName = QString::fromLatin1(m.name());
        // Overloads share a name, so the later ones just set the same property again.
        xGlobal.setProperty(sName, xWrapper.property(sName));
    }
    return 0;
}

QJSValue _CJSEngineUtils::stringArray(QJSEngine& xEngine, const QStringList& v)
{
    QJSValue a = xEngine.newArray(uint(v.size()));
    for (int i = 0; i < v.size(); ++i)
        a.setProperty(quint32(i), v.at(i));
    return a;
}
