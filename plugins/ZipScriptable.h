// The script zip archive object "CZip" ("CZipFile"): writes a new archive from local files
// and folder entries, or lists, describes and extracts the entries of an existing one.
// minizip is loaded at run time into g_xZipDll; every function is resolved by name at the
// moment of the call, and a missing one counts as a failure with the code -1. Handles are
// registered with the run's plug-in context, which closes what a script left open.
//
// Entry names are reported as stored and never turned into paths: an entry is written only
// to the file or byte array the script names, and no folder or link is ever created.
#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QStringList>

class _CZipScriptable : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE _CZipScriptable();
    ~_CZipScriptable() override;

    // The encoding of entry names, trimmed and lower case: "auto" when new, empty after
    // close. "utf8"/"utf-8" writes names as UTF-8, anything else in the local encoding.
    Q_INVOKABLE QString codec() const;
    Q_INVOKABLE void setCodec(const QString& sCodec = QString());
    // Deletes the file, then opens it for writing.
    Q_INVOKABLE bool create(const QString& sFnZip);
    // Closes what is open, then opens for reading (bRO) or creates a new archive.
    Q_INVOKABLE bool open(const QString& sFnZip, bool bRO);
    // Closes the archive through the run's context. Once a close was attempted the handle
    // is forgotten; false (with minizip's code logged) when the library reported failure.
    Q_INVOKABLE bool close();
    Q_INVOKABLE bool isReadonly() const;
    Q_INVOKABLE bool isOpen() const;
    // The names of the entries in archive order (folders end in "/").
    Q_INVOKABLE QStringList listEntries() const;
    // Adds a file (a path or CLocalFile) under sFnDst (default: its file name), or with an
    // empty source a folder entry; the bytes written, 0 on refusal, -1 for an unreadable
    // source (no entry is made).
    Q_INVOKABLE double addEntry(const QJSValue& xFnSrc = QJSValue(), const QString& sFnDst = QString());
    // Extracts an entry to a file (path or CLocalFile), into a CByteArray (the byte count)
    // or, without a destination, into a new CByteArray; undefined on failure.
    Q_INVOKABLE QJSValue extractEntry(const QString& sFnSrc, const QJSValue& xDst0 = QJSValue());
    // The stored details of an entry; undefined when it is not there.
    Q_INVOKABLE QJSValue getEntryInfo(const QJSValue& xFnSrc = QJSValue()) const;

    // Closes an archive being written ("zipClose") or read ("unzClose"); true when the
    // library reports success. False for a null handle or a missing function; a failure
    // code is logged.
    static bool _closeZip(void* hZip);
    static bool _closeUnzip(void* hUnzip);

private:
    QByteArray _T(const QString& sName) const;
    QString _T(const char* pszName) const;
    // unzLocateFile for the name; logs and gives false when it is not there.
    bool locate(const QString& sName) const;

    QString m_sCodec;
    void* m_pHandle = nullptr;
    bool m_bRO = false;
};
