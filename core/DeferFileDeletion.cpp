// Scoped deletion of one file and the list of failed deletions.
#include "core/DeferFileDeletion.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

QStringList _CDeferFileDeletion::s_vFailed;

_CDeferFileDeletion::~_CDeferFileDeletion()
{
    try {
        perform();
    } catch (...) {
        // a destructor lets nothing escape
    }
}

bool _CDeferFileDeletion::perform() const
{
    if (m_sPath.isEmpty())
        return false;
    QFile::remove(m_sPath); // the outcome is judged by looking again
    const bool bStays = QFileInfo(m_sPath).isFile();
    if (bStays && m_bReportFailure) {
        s_vFailed.append(m_sPath);
        qWarning().noquote() << "Failed to delete file: " + m_sPath;
    }
    return bStays;
}
