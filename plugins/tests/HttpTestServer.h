// The local test web server (http_test_server.py) for one test: started on 127.0.0.1 with a
// port the system picks, optionally over TLS with a certificate made by openssl at test
// time; what each request brought is read back from its log.
#pragma once

#include "PythonHelper.h"
#include "testsupport/BuildPaths.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace plugins_test {

class _CHttpTestServer
{
public:
    explicit _CHttpTestServer(bool bTls = false)
    {
        m_sLogPath = m_xDir.path() + QStringLiteral("/requests.log");
        QStringList vArgs{tarnel_test::qBuildPath("PLUGINS_TESTS_DIR", "/http_test_server.py"), m_sLogPath};
        if (bTls) {
            const QString sCert = m_xDir.path() + QStringLiteral("/cert.pem"),
                          sKey = m_xDir.path() + QStringLiteral("/key.pem");
            QProcess x;
            x.start(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                                                "-subj", "/CN=127.0.0.1", "-keyout", sKey, "-out", sCert});
            x.waitForFinished(60000);
            vArgs << sCert << sKey;
        }
        m_xProc.start(pythonProgram(), vArgs);
        if (m_xProc.waitForReadyRead(30000))
            m_nPort = m_xProc.readLine().trimmed().toInt();
    }
    ~_CHttpTestServer()
    {
        m_xProc.closeWriteChannel();
        if (!m_xProc.waitForFinished(10000))
            m_xProc.kill();
        m_xProc.waitForFinished();
    }
    int port() const { return m_nPort; }
    QString url(const QString& sPath, bool bTls = false) const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(bTls ? "https" : "http").arg(m_nPort).arg(sPath);
    }
    // The requests that arrived so far, one object each.
    QList<QJsonObject> requests() const
    {
        QFile f(m_sLogPath);
        QList<QJsonObject> v;
        if (!f.open(QIODevice::ReadOnly))
            return v;
        for (const QString& s : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            v << QJsonDocument::fromJson(s.toUtf8()).object();
        return v;
    }

private:
    QTemporaryDir m_xDir;
    QProcess m_xProc;
    QString m_sLogPath;
    int m_nPort = 0;
};

} // namespace plugins_test
