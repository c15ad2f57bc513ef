// Replies the program answers itself: the whole resource in memory, finished at once, its
// signals queued so that the requester can connect first.
#pragma once

#include "htmledit/AppWebResource.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>

class QNetReplyEx : public QNetworkReply
{
    Q_OBJECT

public:
    explicit QNetReplyEx(QObject* pParent);

    bool isSequential() const override { return true; }
    void close() override;
    qint64 size() const override { return m_xContent.size(); }
    qint64 bytesAvailable() const override;
    void abort() override;
    // Fills the content and its type; nothing in the base class.
    virtual void handleRequest(const QNetworkRequest& xReq, QNetworkAccessManager::Operation nOp);

    // Sets the reply up, lets handleRequest fill it, publishes the headers and queues
    // metaDataChanged, downloadProgress, readyRead and finished. An invalid URL gets an
    // empty reply with ProtocolUnknownError.
    void run(const QNetworkRequest& xReq, QNetworkAccessManager::Operation nOp);

    // Who asked (the requesting page and its database).
    _CWebRequestContext m_xCtx;

protected:
    qint64 readData(char* pData, qint64 nMaxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

    QByteArray m_xContent;
    qint64 m_nReadPos = 0;
    int m_nStatusCode = 200;
    QString m_sContentType = QStringLiteral("application/octet-stream");
    QDateTime m_tLastModified = QDateTime::currentDateTime();
};

class QNetReplyLocalFile : public QNetReplyEx
{
    Q_OBJECT
public:
    using QNetReplyEx::QNetReplyEx;
    void handleRequest(const QNetworkRequest& xReq, QNetworkAccessManager::Operation nOp) override;
};

class QNetReplyQsfKvx : public QNetReplyEx
{
    Q_OBJECT
public:
    using QNetReplyEx::QNetReplyEx;
    void handleRequest(const QNetworkRequest& xReq, QNetworkAccessManager::Operation nOp) override;
};

class QNetReplyAppWebRes : public QNetReplyEx
{
    Q_OBJECT
public:
    using QNetReplyEx::QNetReplyEx;
    void handleRequest(const QNetworkRequest& xReq, QNetworkAccessManager::Operation nOp) override;
};

class QNetReplyWebOffline : public QNetReplyEx
{
    Q_OBJECT
public:
    using QNetReplyEx::QNetReplyEx;
    void handleRequest(const QNetworkRequest& xReq, QNetworkAccessManager::Operation nOp) override;
};
