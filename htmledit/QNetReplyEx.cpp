// The local replies of the program's network access manager.
#include "htmledit/QNetReplyEx.h"

QNetReplyEx::QNetReplyEx(QObject* pParent) : QNetworkReply(pParent) {}

void QNetReplyEx::close()
{
    QNetworkReply::close();
}

void QNetReplyEx::abort()
{
    QNetworkReply::close();
}

qint64 QNetReplyEx::bytesAvailable() const
{
    return QNetworkReply::bytesAvailable() + m_xContent.size() - m_nReadPos;
}

void QNetReplyEx::handleRequest(const QNetworkRequest&, QNetworkAccessManager::Operation) {}

qint64 QNetReplyEx::readData(char* pData, qint64 nMaxSize)
{
    if (m_nReadPos >= m_xContent.size())
        return -1;
    const qint64 n = qMin<qint64>(nMaxSize, m_xContent.size() - m_nReadPos);
    memcpy(pData, m_xContent.constData() + m_nReadPos, size_t(n));
    m_nReadPos += n;
    return n;
}

void QNetReplyEx::run(const QNetworkRequest& xReq, QNetworkAccessManager::Operation nOp)
{
    setRequest(xReq);
    setUrl(xReq.url());
    setOperation(nOp);
    setFinished(true);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    const bool bValid = xReq.url().isValid();
    if (bValid)
        handleRequest(xReq, nOp);
    setHeader(QNetworkRequest::LastModifiedHeader, m_tLastModified);
    setHeader(QNetworkRequest::ContentLengthHeader, qint64(m_xContent.size()));
    if (!m_sContentType.isEmpty())
        setHeader(QNetworkRequest::ContentTypeHeader, m_sContentType);
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_nStatusCode);
    setRawHeader("Cache-Control", "no-cache, no-store, must-revalidate");
    setRawHeader("Pragma", "no-cache");
    setRawHeader("Expires", "0");
    const qint64 nSize = m_xContent.size();
    QMetaObject::invokeMethod(this, "metaDataChanged", Qt::QueuedConnection);
    if (!bValid) {
        setError(QNetworkReply::ProtocolUnknownError, QStringLiteral("Invalid URL"));
        QMetaObject::invokeMethod(this, "errorOccurred", Qt::QueuedConnection,
                                  Q_ARG(QNetworkReply::NetworkError, QNetworkReply::ProtocolUnknownError));
    }
    QMetaObject::invokeMethod(this, "downloadProgress", Qt::QueuedConnection, Q_ARG(qint64, nSize),
                              Q_ARG(qint64, nSize));
    QMetaObject::invokeMethod(this, "readyRead", Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, "finished", Qt::QueuedConnection);
}

void QNetReplyLocalFile::handleRequest(const QNetworkRequest& xReq, QNetworkAccessManager::Operation)
{
    CAppWebResource::handleRequestOfLocalFile(xReq.url(), m_xContent, m_sContentType, m_xCtx);
}

void QNetReplyQsfKvx::handleRequest(const QNetworkRequest& xReq, QNetworkAccessManager::Operation)
{
    CAppWebResource::handleRequestOfQsfEntry(xReq.url(), m_xContent, m_sContentType, m_xCtx);
}

void QNetReplyAppWebRes::handleRequest(const QNetworkRequest& xReq, QNetworkAccessManager::Operation)
{
    CAppWebResource::handleRequestOfAppResource(xReq.url(), m_xContent, m_sContentType, m_xCtx);
}

void QNetReplyWebOffline::handleRequest(const QNetworkRequest&, QNetworkAccessManager::Operation)
{
    m_nReadPos = 0;
    m_xContent.clear();
    m_sContentType = QStringLiteral("text/plain; charset=UTF-8");
}
