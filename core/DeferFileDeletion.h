// Deletes one file when it goes out of scope, and lists the files it failed to delete so
// that the user can be told at shut-down.
#pragma once

#include <QString>
#include <QStringList>

class _CDeferFileDeletion
{
public:
    // bReportFailure: a file that is still there after an attempt is listed in s_vFailed
    // (once per attempt) and logged as a warning.
    explicit _CDeferFileDeletion(const QString& sPath, bool bReportFailure = true)
        : m_sPath(sPath), m_bReportFailure(bReportFailure)
    {
    }
    ~_CDeferFileDeletion();
    _CDeferFileDeletion(const _CDeferFileDeletion&) = delete;
    _CDeferFileDeletion& operator=(const _CDeferFileDeletion&) = delete;

    // Removes the file now; true when a regular file is still there afterwards (deletion
    // failed). A folder or an empty path removes and reports nothing.
    bool perform() const;

    const QString& path() const { return m_sPath; }

    // Paths whose deletion failed with reporting on, in order of failure; read at shut-down.
    static QStringList s_vFailed;

private:
    QString m_sPath;
    bool m_bReportFailure;
};
