// What the script file and folder objects share: one local path in normal form, set from a
// folder (text or object) and a leaf, and the path-only tests.
#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QStringList>

// Normal form: separators unified to "/", repeated separators and "." parts dropped (a
// leading "." kept), ".." kept, the leaf joined with one "/", trailing separators removed.
class _CLocalPathScriptable : public QObject
{
    Q_OBJECT

public:
    const QString& path() const { return m_sPath; }

    // The normal form of a folder text and a leaf.
    static QString normalPath(const QString& sDir, const QString& sLeaf);
    // Splits a keyword text at runs of white space and "-,;+*#%&/" (empty pieces kept).
    static QStringList keywordsOf(const QString& sText);
    // The path of a script value that names a file or folder (a CLocalFile or CLocalDir
    // object, else its string); empty for undefined.
    static QString pathOfValue(const QJSValue& v);

    Q_INVOKABLE void initWithPath(const QJSValue& xDir, const QString& sLeaf = QString());
    Q_INVOKABLE void append(const QString& sLeaf);
    Q_INVOKABLE QString getParent() const;
    Q_INVOKABLE QString getLeafName() const;
    Q_INVOKABLE bool equals(const QString& sPath) const;
    Q_INVOKABLE bool contains(const QString& sPath) const;
    Q_INVOKABLE bool setHidden(bool bHidden) const;
    Q_INVOKABLE bool setReadonly(bool bRO) const;

protected:
    explicit _CLocalPathScriptable(const char* pszClass) : m_pszClass(pszClass) {}
    void _initWithPath(const QString& sDir, const QString& sLeaf) { m_sPath = normalPath(sDir, sLeaf); }
    // The folder text a CLocalFile object stands for as the base of this object.
    virtual QString folderOfFileObject(const QString& sFilePath) const = 0;

    QString m_sPath;

private:
    const char* m_pszClass; // "CLocalFile" or "CLocalDir", for the log
};
