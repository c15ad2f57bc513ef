// The path handling shared by the script file and folder objects.
#include "plugins/LocalPathScriptable_p.h"

#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "plugins/LocalDirScriptable.h"
#include "plugins/LocalFileScriptable.h"

#include <QDebug>
#include <QJSEngine>
#include <QRegularExpression>

// Keeps one path in normal form for the script file and folder objects and answers questions about
// its text. Whatever a script passes as folder is first reduced to text by initWithPath, then
// _initWithPath sends it with the leaf through normalPath, the one place where m_sPath gets its
// form. Trailing separators go last because the leaf can bring its own. The comparisons and name
// methods work on the stored text through _CLocalFile.
QString _CLocalPathScriptable::normalPath(const QString& sDir, const QString& sLeaf)
{
    QString s = _CLocalFile::qualifyFilePath(sDir, QLatin1Char('/'));
    if (!sLeaf.isEmpty())
        s = _CLocalFile::concatenate(s, sLeaf, QStringLiteral("/"));
    return _CLocalFile::eliminateTrailingSlashes(s);
}

// A run of separators splits once, so "ReadOwner, WriteOwner" gives two words. A separator at the
// start or end leaves an empty piece that callers must tolerate.
QStringList _CLocalPathScriptable::keywordsOf(const QString& sText)
{
    static const QRegularExpression s_reSep(QStringLiteral("[\\s\\-,;+*#%&/]+"));
    return sText.split(s_reSep);
}

QString _CLocalPathScriptable::pathOfValue(const QJSValue& v)
{
    if (v.isUndefined())
        return QString();
    // A QObject of another class is not an error here: it falls through to its script string.
    if (v.isQObject()) {
        if (const auto* p = qobject_cast<const _CLocalPathScriptable*>(v.toQObject()))
            return p->path();
    }
    return v.toString();
}

void _CLocalPathScriptable::initWithPath(const QJSValue& xDir, const QString& sLeaf)
{
    QString sFolder;
    if (xDir.isUndefined()) {
        // no folder text
    } else if (xDir.isObject()) {
        // Without an owning engine, as during construction, a folder object is not resolved: the
        // call is logged and the path is built from the leaf alone. Folder text needs no engine.
        if (!qjsEngine(this)) {
            qCritical().noquote() << QStringLiteral("Cannot call qjsEngine(this) from within %1::ctor;")
                                         .arg(QLatin1String(m_pszClass))
                                  << _CNamedVar<QString>("xDir", xDir.toString())
                                  << _CNamedVar<QString>("sLeaf", sLeaf);
        } else if (const auto* pDir = qobject_cast<const _CLocalDirScriptable*>(xDir.toQObject())) {
            sFolder = pDir->path();
        } else if (const auto* pFile = qobject_cast<const _CLocalFileScriptable*>(xDir.toQObject())) {
            // The derived class decides what a file object means as a base, so the same argument
            // may give different folders. Objects of other kinds leave the folder empty.
            sFolder = folderOfFileObject(pFile->path());
        }
    } else {
        sFolder = xDir.toString();
    }
    _initWithPath(sFolder, sLeaf);
}

// Uses the current path as the folder: "a/b" with leaf "c" becomes "a/b/c".
void _CLocalPathScriptable::append(const QString& sLeaf)
{
    _initWithPath(m_sPath, sLeaf);
}

QString _CLocalPathScriptable::getParent() const
{
    return _CLocalFile::parentOf(m_sPath);
}

QString _CLocalPathScriptable::getLeafName() const
{
    return _CLocalFile::leafOf(m_sPath);
}

bool _CLocalPathScriptable::equals(const QString& sPath) const
{
    return _CLocalFile::isEquivalent(m_sPath, sPath);
}

bool _CLocalPathScriptable::contains(const QString& sPath) const
{
    return _CLocalFile::contains(m_sPath, sPath);
}

bool _CLocalPathScriptable::setHidden(bool) const
{
    return false;
}

bool _CLocalPathScriptable::setReadonly(bool) const
{
    return false;
}
