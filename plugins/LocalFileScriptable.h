// The script file object "CLocalFile": one local file named by its path, with path algebra,
// tests, times, copying, removal, text and byte input and output, digests and opening it
// in the system's default application.
#pragma once

#include "plugins/LocalPathScriptable_p.h"

#include <QDateTime>
#include <QJSValue>
#include <QString>

// Never holds the file open between calls; every failure comes back as the method's
// failure value (false, "", -1, undefined or an invalid Date).
class _CLocalFileScriptable : public _CLocalPathScriptable
{
    Q_OBJECT

public:
    Q_INVOKABLE _CLocalFileScriptable();
    Q_INVOKABLE explicit _CLocalFileScriptable(const QJSValue& xDir);
    Q_INVOKABLE _CLocalFileScriptable(const QJSValue& xDir, const QString& sLeaf);

    Q_INVOKABLE void changeExtension(const QString& sExt);
    Q_INVOKABLE void changeSuffix(const QString& sExt);

    // "auto", "os", "system" and "unix" or "/" give "/" separators; "dos", "windows" or "\"
    // backslashes; "" the stored path; any other style the path unchanged.
    Q_INVOKABLE QString toStr(const QString& sSlashType = QString()) const;
    Q_INVOKABLE QString getDirectory(bool bTrailingSlash = false) const;
    Q_INVOKABLE QString getFileName() const;
    Q_INVOKABLE QString getBaseName() const;
    Q_INVOKABLE QString getTitle() const;
    Q_INVOKABLE QString getCompleteBaseName() const;
    Q_INVOKABLE QString getSuffix(bool bDot = false) const;
    Q_INVOKABLE QString getExtension(bool bDot = false) const;
    Q_INVOKABLE QString getCompleteSuffix(bool bDot = false) const;
    Q_INVOKABLE QString getSymLinkTarget(bool bOnlyLocalFiles = false) const;

    Q_INVOKABLE bool exists() const;
    Q_INVOKABLE bool isFile() const;
    Q_INVOKABLE bool isDirectory() const;
    Q_INVOKABLE bool isDir() const;
    Q_INVOKABLE bool isExecutable() const;
    Q_INVOKABLE bool isExe() const;
    Q_INVOKABLE bool isHidden() const;
    Q_INVOKABLE bool isReadable() const;
    Q_INVOKABLE bool isWritable() const;
    Q_INVOKABLE bool isRelative() const;
    Q_INVOKABLE bool isAbsolute() const;
    Q_INVOKABLE bool isRoot() const;
    Q_INVOKABLE bool isSymLink() const;
    Q_INVOKABLE bool isBundle() const;
    // Keywords "ReadOwner" ... "ExeOther" (any case, separated as keyword texts are): true
    // when the file has every permission named.
    Q_INVOKABLE bool permission(const QString& sPermissions) const;

    Q_INVOKABLE double getFileSize() const;
    Q_INVOKABLE QDateTime getCreateTime() const;
    Q_INVOKABLE QDateTime getModifyTime() const;
    // Sets access and modification time in whole seconds; false when t is invalid or already
    // the modification time, or the file is missing.
    Q_INVOKABLE bool setModifyTime(const QDateTime& t) const;

    Q_INVOKABLE bool truncate() const;
    Q_INVOKABLE bool createFile() const;
    // "" or now: delete now; "atPluginExit" (and its synonyms): when the run ends;
    // "atAppExit" (and its synonyms): when the program ends. Other words: false.
    Q_INVOKABLE bool remove(const QString& sWhen = QString()) const;
    Q_INVOKABLE bool deleteAtAppExit() const;
    Q_INVOKABLE bool deleteAtPluginExit() const;
    // Moves the file to sNewFn as written; the object keeps its old path.
    Q_INVOKABLE bool rename(const QString& sNewFn) const;
    // Copies into sDstDir (the file's own folder when empty) as sNewName (the same name when
    // empty); never overwrites, never onto itself.
    Q_INVOKABLE bool copyTo(const QString& sDstDir, const QString& sNewName = QString()) const;
    // Opens the file in the system's default application; the parameters are not passed on.
    Q_INVOKABLE bool exec(const QJSValue& vParams = QJSValue()) const;
    Q_INVOKABLE bool launch() const;

    Q_INVOKABLE QString codecName() const;
    Q_INVOKABLE QString loadText(const QString& sCodec = QString()) const;
    // The savers write beside the file and replace it only when every byte is written.
    Q_INVOKABLE double saveText(const QString& sTxt, const QString& sCodec = QString()) const;
    Q_INVOKABLE double saveAnsi(const QString& sTxt) const;
    Q_INVOKABLE double saveUtf8(const QString& sTxt, bool bBOM = true) const;
    // nLen < 0: to the end. A CByteArray of the bytes read; undefined when nothing was read.
    Q_INVOKABLE QJSValue readBytes(double iPos = 0, double nLen = -1) const;
    Q_INVOKABLE QJSValue loadBytes(double iPos = 0, double nLen = -1) const;
    // The bytes of a CByteArray as the whole file; the count written, -1 on failure.
    Q_INVOKABLE double writeBytes(const QJSValue& xBA) const;
    Q_INVOKABLE double saveBytes(const QJSValue& xBA) const;
    // Text digest (SHA bytes as two hex characters padded with "_"), or a CByteArray of
    // the digest bytes with bBinary; "" or undefined on failure.
    Q_INVOKABLE QJSValue digest(const QString& sAlg, bool bBinary = false) const;
    Q_INVOKABLE QJSValue hash(const QString& sAlg, bool bBinary = false) const;

    // A new CByteArray of the bytes, owned by this object's engine; undefined without one.
    QJSValue _makeJSValue(const QByteArray& xBytes) const;

protected:
    QString folderOfFileObject(const QString& sFilePath) const override { return sFilePath; }
};
