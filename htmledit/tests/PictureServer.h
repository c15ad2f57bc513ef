// A web server on the loopback address for the tests of remote pictures: each path has its
// answer (status, type, body, and where the body stops to wait or drips on), and the
// server records who asked (the web engine or the program itself, by the user agent),
// which connections the client broke off before the whole body, how many of the program's
// requests were open at once and how much of a long run of zeros went out.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace htmledit_test {
class _CPictureServer
{
public:
    struct _CAnswer
    {
        QByteArray xStatus = "200 OK";
        QByteArray xType = "image/png";
        QByteArray xBody;
        QByteArray xHeaders; // further header lines, each ending with CR LF
        qint64 nLength = -1; // the Content-Length sent; -1: the body's (and the zeros')
        int nFirst = -1;     // bytes of the body sent at once; -1: all of it
        int nDripMs = 0;     // then one byte each this often (0: the rest is held back)
        qint64 nZeros = 0;   // zero bytes after the whole body, as fast as the client takes them
    };

    _CPictureServer()
    {
        m_xServer.listen(QHostAddress::LocalHost);
        QObject::connect(&m_xServer, &QTcpServer::newConnection, [this]() {
            while (QTcpSocket* pSock = m_xServer.nextPendingConnection())
                serve(pSock);
        });
    }
    bool isListening() const { return m_xServer.isListening(); }
    QString url(const QString& sPath) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_xServer.serverPort()).arg(sPath);
    }
    void answer(const QString& sPath, const _CAnswer& x) { m_mAnswers.insert(sPath, x); }
    // Requests as "engine /path" or "program /path", in order of arrival.
    QStringList m_vRequests;
    // Paths whose connection the client closed before the whole body was sent.
    QStringList m_vBrokenOff;
    int m_nProgramOpen = 0;    // the program's requests being answered now
    int m_nProgramMaxOpen = 0; // the most at one time
    // The zero bytes of each path written to the connection so far.
    QMap<QString, qint64> m_mZerosSent;

private:
    void serve(QTcpSocket* pSock)
    {
        QObject::connect(pSock, &QTcpSocket::readyRead, pSock, [this, pSock]() {
            if (pSock->property("served").toBool()) {
                pSock->readAll();
                return;
            }
            QByteArray& xReq = m_mPending[pSock];
            xReq += pSock->readAll();
            if (!xReq.contains("\r\n\r\n"))
                return;
            pSock->setProperty("served", true);
            const QString sPath = QString::fromLatin1(xReq.split(' ').value(1));
            const bool bEngine = xReq.contains("AppleWebKit");
            m_mPending.remove(pSock);
            m_vRequests << (bEngine ? QStringLiteral("engine ") : QStringLiteral("program ")) + sPath;
            if (!bEngine) {
                m_nProgramMaxOpen = qMax(m_nProgramMaxOpen, ++m_nProgramOpen);
                QObject::connect(pSock, &QTcpSocket::disconnected, [this]() { --m_nProgramOpen; });
            }
            const _CAnswer x =
                m_mAnswers.value(sPath, _CAnswer{"404 Not Found", "text/plain", "missing", {}});
            const qint64 nLength = x.nLength >= 0 ? x.nLength : x.xBody.size() + x.nZeros;
            pSock->write("HTTP/1.1 " + x.xStatus + "\r\nContent-Type: " + x.xType + "\r\nContent-Length: " +
                         QByteArray::number(nLength) + "\r\nConnection: close\r\n" + x.xHeaders + "\r\n");
            const int nFirst = x.nFirst < 0 ? x.xBody.size() : qMin(x.nFirst, x.xBody.size());
            pSock->write(x.xBody.left(nFirst));
            if (nFirst >= nLength) {
                pSock->disconnectFromHost();
                return;
            }
            // The client breaking off: the rest never went.
            auto nLeft = std::make_shared<qint64>(nFirst == x.xBody.size() ? x.nZeros : 0);
            const bool bZeros = x.nZeros > 0;
            QObject::connect(pSock, &QTcpSocket::disconnected, [this, sPath, nLeft, bZeros]() {
                if (!bZeros || *nLeft > 0)
                    m_vBrokenOff << sPath;
            });
            if (*nLeft > 0) {
                // A few chunks ahead of what the client took, never the whole of it at once.
                auto more = [this, pSock, nLeft, sPath]() {
                    static const QByteArray s_xChunk(256 * 1024, '\0');
                    while (*nLeft > 0 && pSock->bytesToWrite() < 4 * s_xChunk.size() &&
                           pSock->state() == QAbstractSocket::ConnectedState) {
                        const qint64 n = qMin<qint64>(*nLeft, s_xChunk.size());
                        pSock->write(s_xChunk.constData(), n);
                        *nLeft -= n;
                        m_mZerosSent[sPath] += n;
                    }
                    if (*nLeft == 0)
                        pSock->disconnectFromHost();
                };
                QObject::connect(pSock, &QTcpSocket::bytesWritten, pSock, more);
                more();
                return;
            }
            if (x.nDripMs > 0) {
                auto* pTimer = new QTimer(pSock);
                auto nSent = std::make_shared<qint64>(nFirst);
                QObject::connect(pTimer, &QTimer::timeout, pSock, [pSock, x, nSent]() {
                    if (*nSent < x.xBody.size())
                        pSock->write(x.xBody.mid(int(*nSent), 1));
                    else
                        pSock->write(QByteArray(1, '\0'));
                    ++*nSent;
                });
                pTimer->start(x.nDripMs);
            }
        });
    }

    QTcpServer m_xServer;
    QMap<QString, _CAnswer> m_mAnswers;
    QMap<QTcpSocket*, QByteArray> m_mPending;
};
} // namespace htmledit_test
