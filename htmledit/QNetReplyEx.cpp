// The local replies of the program's network access manager.
#include "htmledit/QNetReplyEx.h"

#include "core/ImageBounds.h"
#include "core/LocalFile.h"
#include "settings/AppSettings.h"

#include <QBuffer>
#include <QDebug>
#include <QImageReader>
#include <QSslError>

// Answers requests in two ways. The local replies fill a memory buffer: run() calls the subclass's
// handleRequest, sets headers from the result and queues the signals, after which readData hands
// the buffer out from m_nReadPos. QNetReplyBounded wraps a running network reply instead:
// onReadyRead collects its bytes, decide() takes the state from Held to Picture, Streaming or
// Refused, and release() passes bytes on to readData. Its endings meet in endWithError, queued
// from refuse() and onFinished() but called directly by abort().
QNetReplyEx::QNetReplyEx(QObject* pParent) : QNetworkReply(pParent) {}

void QNetReplyEx::close()
{
    QNetworkReply::close();
}

// There is no transfer to stop, as run() has the whole content before it returns, so aborting only
// closes the device.
void QNetReplyEx::abort()
{
    QNetworkReply::close();
}

qint64 QNetReplyEx::bytesAvailable() const
{
    // With 10 bytes of content and 4 read, 6 remain; the base adds what QIODevice itself still
    // holds, such as bytes put back.
    return QNetworkReply::bytesAvailable() + m_xContent.size() - m_nReadPos;
}

void QNetReplyEx::handleRequest(const QNetworkRequest&, QNetworkAccessManager::Operation) {}

qint64 QNetReplyEx::readData(char* pData, qint64 nMaxSize)
{
    // -1 means the end, not "nothing yet": the content is complete before the requester reads, so
    // an empty one ends at the first read.
    if (m_nReadPos >= m_xContent.size())
        return -1;
    const qint64 n = qMin<qint64>(nMaxSize, m_xContent.size() - m_nReadPos);
    memcpy(pData, m_xContent.constData() + m_nReadPos, size_t(n));
    m_nReadPos += n;
    return n;
}

// handleRequest runs inside this call, so m_xCtx must be set before it; otherwise the request is
// judged with an empty context.
void QNetReplyEx::run(const QNetworkRequest& xReq, QNetworkAccessManager::Operation nOp)
{
    setRequest(xReq);
    setUrl(xReq.url());
    setOperation(nOp);
    setFinished(true);
    // Unbuffered keeps QIODevice from reading ahead into a buffer of its own, so m_nReadPos stays
    // the true read position.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    const bool bValid = xReq.url().isValid();
    if (bValid)
        handleRequest(xReq, nOp);
    // The headers come after handleRequest because the length and type are known only then.
    setHeader(QNetworkRequest::LastModifiedHeader, m_tLastModified);
    setHeader(QNetworkRequest::ContentLengthHeader, qint64(m_xContent.size()));
    if (!m_sContentType.isEmpty())
        setHeader(QNetworkRequest::ContentTypeHeader, m_sContentType);
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_nStatusCode);
    // The same URL may have other content next time, so no cache may keep this answer.
    setRawHeader("Cache-Control", "no-cache, no-store, must-revalidate");
    setRawHeader("Pragma", "no-cache");
    setRawHeader("Expires", "0");
    const qint64 nSize = m_xContent.size();
    // Queued calls arrive in the order they are posted: headers first, then any error, progress
    // and data, with finished last.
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
    // The content type goes in as application/octet-stream and stays that unless the call replaces
    // it.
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
    // The requester sees an ordinary, successful empty text with status 200, not a network error.
    m_nReadPos = 0;
    m_xContent.clear();
    m_sContentType = QStringLiteral("text/plain; charset=UTF-8");
}

namespace {
// An icon or cursor directory: an entry's own data (a PNG of any size) may lie anywhere in
// the file, so its size is known only from the whole of it.
bool isIconDirectory(const QByteArray& x)
{
    // The bytes 0 0 1 0 start an icon, 0 0 2 0 a cursor. The size test comes first because at()
    // must not go past the end.
    return x.size() >= 4 && x.at(0) == 0 && x.at(1) == 0 && (x.at(2) == 1 || x.at(2) == 2) && x.at(3) == 0;
}

// The format Qt tells the data by: empty for no picture of any reader, "svg" also for any
// text that starts as markup.
QByteArray pictureFormatOf(const QByteArray& x)
{
    QBuffer xBuf;
    xBuf.setData(x);
    if (!xBuf.open(QIODevice::ReadOnly))
        return QByteArray();
    return QImageReader::imageFormat(&xBuf).toLower();
}

// Data a raster reader of Qt takes (the engine draws SVG itself).
bool isRasterPicture(const QByteArray& x)
{
    const QByteArray sFormat = pictureFormatOf(x);
    // The prefix test covers both "svg" and "svgz".
    return !sFormat.isEmpty() && !sFormat.startsWith("svg");
}

// The most bytes an answer that is no picture of a known size may run to.
constexpr qint64 kMaxOtherBytes = _CImageBounds::s_nMaxEncodedBytes;
} // namespace

QNetReplyBounded::QNetReplyBounded(QNetworkReply* pInner, QObject* pParent, const _CWebRequestContext& xCtx)
    : QNetworkReply(pParent), m_pInner(pInner), m_xCtx(xCtx)
{
    // Copied at once, since the checks and log lines use url() before the headers arrive.
    setRequest(pInner->request());
    setUrl(pInner->url());
    setOperation(pInner->operation());
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    connect(pInner, &QNetworkReply::metaDataChanged, this, &QNetReplyBounded::onMetaData);
    connect(pInner, &QNetworkReply::readyRead, this, &QNetReplyBounded::onReadyRead);
    connect(pInner, &QNetworkReply::finished, this, &QNetReplyBounded::onFinished);
    connect(pInner, &QNetworkReply::downloadProgress, this, &QNetworkReply::downloadProgress);
    connect(pInner, &QNetworkReply::uploadProgress, this, &QNetworkReply::uploadProgress);
    connect(pInner, &QNetworkReply::encrypted, this, &QNetworkReply::encrypted);
    connect(pInner, &QNetworkReply::sslErrors, this, &QNetworkReply::sslErrors);
    connect(pInner, &QNetworkReply::redirected, this, &QNetworkReply::redirected);
}

QNetReplyBounded::~QNetReplyBounded()
{
    // The pointer is null if the manager has already deleted its child, so it is not deleted
    // twice. Disconnecting first keeps signals of the dying reply from reaching this
    // half-destroyed object.
    if (m_pInner) {
        disconnect(m_pInner, nullptr, this, nullptr);
        delete m_pInner; // aborts it when it still runs
    }
}

qint64 QNetReplyBounded::bytesAvailable() const
{
    return QNetworkReply::bytesAvailable() + m_xOut.size() - m_nOutPos;
}

qint64 QNetReplyBounded::readData(char* pData, qint64 nMaxSize)
{
    const qint64 nLeft = m_xOut.size() - m_nOutPos;
    // Until the reply is finished an empty buffer means "wait" (0); only afterwards does it mean
    // the end (-1).
    if (nLeft <= 0)
        return isFinished() ? -1 : 0;
    const qint64 n = qMin(nMaxSize, nLeft);
    memcpy(pData, m_xOut.constData() + m_nOutPos, size_t(n));
    m_nOutPos += n;
    // Read bytes stay at the front of the buffer until it is drained; this reset frees them.
    if (m_nOutPos >= m_xOut.size()) {
        m_xOut.clear();
        m_nOutPos = 0;
    }
    return n;
}

void QNetReplyBounded::copyMetaData()
{
    if (!m_pInner)
        return;
    for (const RawHeaderPair& x : m_pInner->rawHeaderPairs())
        setRawHeader(x.first, x.second);
    // Codes below User are Qt's own attributes. There is no list of those set, so each is tried
    // and the invalid ones skipped.
    for (int n = 0; n < int(QNetworkRequest::User); ++n) {
        const auto nAttr = QNetworkRequest::Attribute(n);
        const QVariant v = m_pInner->attribute(nAttr);
        if (v.isValid())
            setAttribute(nAttr, v);
    }
}

void QNetReplyBounded::onMetaData()
{
    copyMetaData();
    emit metaDataChanged();
}

void QNetReplyBounded::onReadyRead()
{
    if (!m_pInner)
        return;
    const QByteArray x = m_pInner->readAll();
    if (x.isEmpty())
        return;
    switch (m_nState) {
    case _TState::Held:
        m_xHeld += x;
        decide(false);
        break;
    case _TState::Picture:
    case _TState::Streaming:
        // Counted before release, so the chunk that crosses the bound is not passed on: with a
        // bound of 1000 and 900 passed, a chunk of 200 makes 1100 and is refused whole.
        m_nBytes += x.size();
        if (m_nBytes <= m_nMaxBytes)
            release(x);
        else if (m_nState == _TState::Picture)
            refuse(QStringLiteral("Image refused, its data runs past what its declared size takes"));
        else
            refuse(QStringLiteral("Answer refused, its data runs past %1 bytes").arg(m_nMaxBytes));
        break;
    case _TState::Refused:
    case _TState::Ended:
        break;
    }
}

// Returns with the state still Held when more bytes are needed. Plain text of 40 bytes waits, and
// at 64 it streams. A PNG whose size is not told yet waits on, until more than 1 MiB is held and
// it is refused. An icon directory waits for the end under that same limit.
void QNetReplyBounded::decide(bool bEnd)
{
    const bool bIcon = isIconDirectory(m_xHeld);
    const QSize xSize = _CImageBounds::declaredSize(m_xHeld);
    if (xSize.isValid() && !xSize.isEmpty() && (bEnd || !bIcon)) {
        if (!CAppWebResource::isImageServable(m_xHeld, url(), m_xCtx)) {
            refuse(QString()); // told in the log by the check
            return;
        }
        // The held bytes already count against the bound worked out from the declared size.
        m_nMaxBytes = _CImageBounds::maxEncodedBytes(xSize);
        m_nBytes = m_xHeld.size();
        if (m_nBytes > m_nMaxBytes) {
            refuse(QStringLiteral("Image refused, its data runs past what its declared size takes"));
            return;
        }
        m_nState = _TState::Picture;
    } else if (bEnd || (m_xHeld.size() >= s_nSniffBytes && !bIcon && !isRasterPicture(m_xHeld))) {
        // No picture, or none whose size this reader knows. What is for a picture and is no
        // picture of any reader goes no further: the engine would take it all to sniff it.
        if (!m_xHeld.isEmpty() && isForPicture() && pictureFormatOf(m_xHeld).isEmpty()) {
            refuse(QStringLiteral("Image refused, its data is no picture"));
            return;
        }
        m_nState = _TState::Streaming;
        m_nMaxBytes = kMaxOtherBytes;
        m_nBytes = m_xHeld.size();
    } else if (m_xHeld.size() > s_nMaxHeldBytes) {
        refuse(QStringLiteral("Image refused, it tells no size within its first bytes"));
        return;
    } else {
        return; // wait for more
    }
    QByteArray x;
    // Emptied, with the state already set, before release() emits readyRead, so a slot that calls
    // back in finds the decision complete.
    x.swap(m_xHeld);
    release(x);
}

// Either sign is enough. The address is judged by its decoded path in lower case, without the
// query; once the network reply is gone, only the address counts.
bool QNetReplyBounded::isForPicture() const
{
    const QString sType =
        m_pInner ? m_pInner->header(QNetworkRequest::ContentTypeHeader).toString() : QString();
    if (sType.trimmed().startsWith(QLatin1String("image/"), Qt::CaseInsensitive))
        return true;
    // A data URL's reply has the type the URL names.
    return g_xOpt.m_vExtsImages.contains(_CLocalFile::extOf(url().path(QUrl::FullyDecoded)).toLower());
}

void QNetReplyBounded::release(const QByteArray& xData)
{
    if (xData.isEmpty())
        return;
    // Appended before the signal, as a slot may read straight away.
    m_xOut.append(xData);
    emit readyRead();
}

void QNetReplyBounded::refuse(const QString& sReason)
{
    // An empty reason means the check has logged the refusal itself.
    if (!sReason.isEmpty())
        qWarning().noquote() << sReason + QLatin1Char(':') << CAppWebResource::urlForLog(url());
    m_nState = _TState::Refused;
    m_xHeld.clear();
    // Released bytes not read yet are dropped too; those the requester has already taken cannot be
    // recalled.
    m_xOut.clear();
    m_nOutPos = 0;
    if (m_pInner) {
        // Disconnected before the abort, whose own finished signal would otherwise run onFinished.
        disconnect(m_pInner, nullptr, this, nullptr);
        m_pInner->abort();
    }
    // Ended from the event loop: the requester may delete the reply when it ends, and this
    // runs inside a signal of the network reply, which is its child.
    setError(QNetworkReply::OperationCanceledError,
             sReason.isEmpty() ? QStringLiteral("Image refused, its declared size is past the limit")
                               : sReason);
    // With this object as context, the queued call is dropped if the reply is deleted first.
    QMetaObject::invokeMethod(
        this, [this]() { endWithError(QNetworkReply::OperationCanceledError, errorString()); },
        Qt::QueuedConnection);
}

void QNetReplyBounded::endWithError(QNetworkReply::NetworkError nCode, const QString& sText)
{
    // Keeps finished to one emission: when abort() comes between onFinished and its queued call,
    // that call finds the reply ended and returns.
    if (isFinished())
        return;
    if (nCode != QNetworkReply::NoError) {
        setError(nCode, sText);
        emit errorOccurred(nCode);
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        emit error(nCode); // the engine listens to the old name
        QT_WARNING_POP
    }
    // Set before the signal, so that a slot reading to the end gets -1, not 0.
    setFinished(true);
    emit finished();
}

void QNetReplyBounded::onFinished()
{
    if (!m_pInner || m_nState == _TState::Refused || m_nState == _TState::Ended)
        return;
    // Takes what the network reply still holds; this may decide or refuse, hence the state tests
    // below.
    onReadyRead();
    if (m_nState == _TState::Held)
        decide(true);
    if (m_nState == _TState::Refused)
        return;
    m_nState = _TState::Ended;
    copyMetaData();
    // Read now, as the network reply may be gone when the queued call runs. NoError gives a normal
    // end.
    const QNetworkReply::NetworkError nCode = m_pInner->error();
    const QString sText = m_pInner->errorString();
    QMetaObject::invokeMethod(
        this, [this, nCode, sText]() { endWithError(nCode, sText); }, Qt::QueuedConnection);
}

void QNetReplyBounded::abort()
{
    // After a refusal the end is already queued, so there is nothing to do.
    if (isFinished() || m_nState == _TState::Refused)
        return;
    m_nState = _TState::Ended;
    m_xHeld.clear();
    if (m_pInner) {
        disconnect(m_pInner, nullptr, this, nullptr);
        m_pInner->abort();
    }
    // Unlike a refusal, this ends the reply before returning, and released bytes stay readable.
    endWithError(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
}

void QNetReplyBounded::close()
{
    if (m_pInner)
        m_pInner->close();
    QNetworkReply::close();
}

void QNetReplyBounded::ignoreSslErrors()
{
    // The wrapped reply makes the TLS connection, so the call takes effect only when passed on to
    // it.
    if (m_pInner)
        m_pInner->ignoreSslErrors();
    QNetworkReply::ignoreSslErrors();
}
