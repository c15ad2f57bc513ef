// Replies the program answers itself: the whole resource in memory, finished at once, its
// signals queued so that the requester can connect first.
#pragma once

#include "htmledit/AppWebResource.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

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

// A network reply of the web views and of the program's own downloads, checked on its way:
// the requester gets the bytes of the network reply it wraps only once they are known not
// to be a picture past the bounds. The first bytes are held until they tell whether they
// are a picture Qt reads and, for one, its declared size; a picture declaring more pixels
// than the program decodes or than its page has left (xCtx), or whose data runs past what
// that size takes, is aborted there (OperationCanceledError, the reason as the error text),
// so no decoder ever gets it. Where the answer is for a picture (its address names one or
// its type is a picture's) and its first bytes are none, it is aborted at once. Anything
// else streams through unchanged, headers and errors included, up to the most bytes a
// picture may take (_CImageBounds::s_nMaxEncodedBytes): every answer ends at a bound.
class QNetReplyBounded : public QNetworkReply
{
    Q_OBJECT

public:
    // Takes pInner over: it goes with this reply. pInner stays the manager's child, as the
    // manager deletes the replies it finds among its children (their children too) when it
    // goes; so this reply is given no parent by the manager: the requester owns it.
    QNetReplyBounded(QNetworkReply* pInner, QObject* pParent,
                     const _CWebRequestContext& xCtx = _CWebRequestContext());
    ~QNetReplyBounded() override;

    // Held while a picture's size is not told yet; a picture that tells none within them
    // is refused.
    static constexpr int s_nMaxHeldBytes = 1024 * 1024;
    // Bytes enough for any picture's signature: data that is no picture by then streams.
    static constexpr int s_nSniffBytes = 64;

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    void abort() override;
    void close() override;
    void ignoreSslErrors() override;
    // Whether the reply was refused as a picture past the bounds.
    bool isRefused() const { return m_nState == _TState::Refused; }

protected:
    qint64 readData(char* pData, qint64 nMaxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    enum class _TState { Held, Picture, Streaming, Refused, Ended };
    void onMetaData();
    void onReadyRead();
    void onFinished();
    // Looks at the held bytes (bEnd: nothing more comes) and releases or refuses them.
    void decide(bool bEnd);
    void release(const QByteArray& xData);
    // Aborts the network reply and ends this one with the reason.
    void refuse(const QString& sReason);
    void endWithError(QNetworkReply::NetworkError nCode, const QString& sText);
    void copyMetaData();
    // Whether the answer is for a picture: its type is a picture's (a data URL's too), or its
    // address's extension.
    bool isForPicture() const;

    QPointer<QNetworkReply> m_pInner;
    const _CWebRequestContext m_xCtx;
    _TState m_nState = _TState::Held;
    QByteArray m_xHeld; // the first bytes, while undecided
    QByteArray m_xOut;  // released, not read yet from m_nOutPos on
    qint64 m_nOutPos = 0;
    qint64 m_nBytes = 0; // bytes passed on (a picture's, or any other answer's) so far
    qint64 m_nMaxBytes = 0;
};
