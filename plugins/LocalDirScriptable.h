// The script folder object "CLocalDir": one local folder named by its path, with tests,
// creation, renaming and removal of entries inside it, entry times and sizes, listings
// with wildcard, attribute and sort filters, and showing it in the file browser.
#pragma once

#include "plugins/LocalPathScriptable_p.h"

#include <QDateTime>
#include <QJSValue>
#include <QString>
#include <QStringList>

// A name always stands for an entry below the folder (its leading separators dropped; a
// name with a ".." part is refused), and an object with an empty path changes nothing.
// Nothing is recursive: folders are removed only when empty.
class _CLocalDirScriptable : public _CLocalPathScriptable
{
    Q_OBJECT

public:
    Q_INVOKABLE _CLocalDirScriptable();
    Q_INVOKABLE explicit _CLocalDirScriptable(const QJSValue& xDir);
    Q_INVOKABLE _CLocalDirScriptable(const QJSValue& xDir, const QString& sLeaf);

    // "DOS" or "\" backslashes, "UNIX" or "/" slashes (upper-cased, not trimmed); any other
    // style the path unchanged.
    Q_INVOKABLE QString toStr(const QString& sSlashType = QString()) const;
    // An empty path stands for the working folder here.
    Q_INVOKABLE bool exists() const;
    Q_INVOKABLE bool launch() const;

    Q_INVOKABLE bool createFile(const QString& sFileName) const;
    Q_INVOKABLE bool createDirectory(const QString& sDirName) const;
    // Creates the folder itself, one level (its parent must exist).
    Q_INVOKABLE bool create() const;
    Q_INVOKABLE bool mkdir() const;
    // Removes the folder itself when it is empty.
    Q_INVOKABLE bool remove() const;
    Q_INVOKABLE bool removeFile(const QString& sFileName) const;
    Q_INVOKABLE bool removeDirectory(const QString& sDirName) const;
    Q_INVOKABLE bool rename(const QString& sOldName, const QString& sNewName) const;

    Q_INVOKABLE bool isFile(const QString& sName) const;
    // The folder itself for an empty name.
    Q_INVOKABLE bool isDirectory(const QString& sName = QString()) const;
    Q_INVOKABLE double getFileSize(const QString& sFileName) const;
    Q_INVOKABLE QDateTime getCreateTime(const QString& sFileName) const;
    Q_INVOKABLE QDateTime getModifyTime(const QString& sFileName) const;

    // Names of the folder's own entries: ";"-separated wildcards (any case unless the
    // attributes say CaseSensitive), QDir filter keywords ("Hidden", "NoDotAndDotDot" ...)
    // and QDir sort keywords ("Size Reversed" ...); by name ignoring case by default.
    Q_INVOKABLE QStringList listFiles(const QString& sNameFilters = QStringLiteral("*"),
                                      const QString& sAttrFilters = QString(),
                                      const QString& sSortFlags = QString()) const;
    Q_INVOKABLE QStringList listFolders(const QString& sNameFilters = QStringLiteral("*"),
                                        const QString& sAttrFilters = QString(),
                                        const QString& sSortFlags = QString()) const;
    Q_INVOKABLE QStringList listDirs(const QString& sNameFilters = QStringLiteral("*"),
                                     const QString& sAttrFilters = QString(),
                                     const QString& sSortFlags = QString()) const;

protected:
    QString folderOfFileObject(const QString& sFilePath) const override;

private:
    // The path of an entry below the folder; empty for an empty name or one with "..".
    QString entryPath(const QString& sName) const;
    QStringList list(const QString& sNameFilters, const QString& sAttrFilters, const QString& sSortFlags,
                     bool bFiles) const;
};
