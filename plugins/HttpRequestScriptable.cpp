// The script HTTP request over the website network manager.
#include "plugins/HttpRequestScriptable.h"

#include "core/NamedVar.h"
#include "core/Url.h"
#include "htmledit/QNetAccManEx.h"
#include "plugins/ByteArrayScriptable.h"
#include "settings/AppSettings.h"
#include "widgets/OsVersionInfo.h"

#include <QDebug>
#include <QEventLoop>
#include <QJSEngine>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

namespace {

// Taken by reference so that the caller's pointer is cleared too. Deletion is deferred because the
// loop may still be running further up the call stack.
void releaseLoop(QEventLoop*& pLoop)
{
    if (pLoop) {
        pLoop->deleteLater();
        pLoop = nullptr;
    }
}

} // namespace

_CHttpRequestScriptable::_CHttpRequestScriptable() = default;

_CHttpRequestScriptable::~_CHttpRequestScriptable()
{
    dropReplyAndLoop();
}

QString _CHttpRequestScriptable::urlForLog(const QUrl& xUrl)
{
    QUrl x = xUrl;
    // Must be read before the query is removed below; it decides whether the marker is added at
    // the end.
    const bool bQuery = x.hasQuery();
    x.setQuery(QString());
    x.setUserInfo(QString());
    QString s =
        _CUrl::redactedForLog(x.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment));
    // The marker tells a reader of the log that there was a query without showing it: a path
    // /a?k=1 is logged as /a?***.
    if (bQuery)
        s += QStringLiteral("?***");
    return s;
}

// Builds name, version and system. Version 7.2.0 is shortened to 7.2, while 7.0.0 becomes 7.0, as
// one trailing ".0" is cut. Encrypting storage adds an "e", and the version state follows after a
// space, giving for instance "7.2e beta".
QString _CHttpRequestScriptable::userAgent()
{
    static const QRegularExpression s_reDotZero(QStringLiteral("\\.0$"));
    const QString sName = (g_xOpt.m_sProductName + QLatin1Char(' ') + g_xOpt.m_sEditionName).trimmed();
    QString sVer = QStringLiteral("%1.%2.%3")
                       .arg(g_xOpt.m_nVerMajor)
                       .arg(g_xOpt.m_nVerMinor)
                       .arg(g_xOpt.m_nVerRevision)
                       .trimmed()
                       .replace(s_reDotZero, QString());
    sVer = QStringLiteral("%1%2")
               .arg(sVer, g_xOpt.m_bStorageCanEncrypt ? QStringLiteral("e") : QString())
               .trimmed();
    sVer = QStringLiteral("%1 %2").arg(sVer, g_xOpt.m_sVerState).trimmed();
    return QStringLiteral("%1 %2").arg(sName, sVer) + QStringLiteral(" (") + _COsVersionInfo::osVerInfo() +
           QStringLiteral(")");
}

// A synchronous send() runs an event loop, in which script handlers can call back into this
// object. A nested open() or send() would drop the very reply and loop being waited for. True
// means refused, and the caller must return at once. abort() has no such check, since ending the
// wait is its purpose.
bool _CHttpRequestScriptable::refuseWhileWaiting(const char* pszWhat) const
{
    if (!m_bWaiting)
        return false;
    qWarning().noquote() << QStringLiteral("XMLHttpRequest::%1(); refused while a synchronous send waits;")
                                .arg(QLatin1String(pszWhat))
                         << _CNamedVar<QString>("sUrl", urlForLog(m_xRequest.url()));
    return true;
}

void _CHttpRequestScriptable::dropReplyAndLoop()
{
    if (m_pReply) {
        // Disconnected first: closing must not reach the slots of a request that is gone.
        disconnect(m_pReply, nullptr, this, nullptr);
        m_pReply->close();
        // Deferred, because this can be reached from a handler called by one of the reply's own
        // signals.
        m_pReply->deleteLater();
        m_pReply = nullptr;
    }
    releaseLoop(m_pEventLoop);
}

void _CHttpRequestScriptable::open(const QString& sMethod, const QString& sUrl, bool bAsync)
{
    if (refuseWhileWaiting("open"))
        return;
    const QUrl xUrl(sUrl, QUrl::TolerantMode);
    // Leaves before anything is changed: after an invalid URL the previous request, its state and
    // its response are still in place.
    if (!xUrl.isValid())
        return;
    m_pJsEngine = qjsEngine(this);
    m_bAsync = bAsync;
    m_sMethod = sMethod;
    m_nStatusCode = 0;
    m_sStatusText.clear();
    m_sResType.clear();
    m_sAutoResType.clear();
    m_baResponse.clear();
    // The script's headers are meant for the server they were set for: another scheme,
    // host or port starts without them.
    if (m_xPrevUrl.isValid() && (m_xPrevUrl.scheme() != xUrl.scheme() || m_xPrevUrl.host() != xUrl.host() ||
                                 m_xPrevUrl.port() != xUrl.port()))
        m_xRequest = QNetworkRequest();
    // Remembered for the comparison in the next open(). port() is -1 when the URL names none, so
    // going from an https URL without a port to the same one with :443 counts as another server
    // and drops the headers.
    m_xPrevUrl = xUrl;
    m_xRequest.setUrl(xUrl);
    // Set after the possible reset above, which would have removed it. A script that wants its own
    // value has to call setRequestHeader() after open().
    m_xRequest.setRawHeader("User-Agent", userAgent().toLatin1());
    // The old reply goes before the state changes, as the state handler runs right inside the next
    // call and should find the new request only.
    dropReplyAndLoop();
    _setReadyState(1);
    qDebug().noquote() << "XMLHttpRequest::open()" << _CNamedVar<bool>("bAsync", m_bAsync)
                       << _CNamedVar<QString>("sMethod", m_sMethod.toUpper())
                       << _CNamedVar<QString>("sUrl", urlForLog(xUrl));
}

void _CHttpRequestScriptable::send(const QJSValue& xObj)
{
    if (refuseWhileWaiting("send"))
        return;
    QNetAccManEx* pMan = QNetAccManEx::getNetAccManWebsite();
    // An empty request is not valid, so this also catches a send() without a successful open()
    // before it.
    if (!pMan || !m_xRequest.url().isValid())
        return;
    // Results are cleared here as well as in open(), because a script may send the same request
    // again without reopening it. The response type the script chose is kept.
    m_nStatusCode = 0;
    m_sStatusText.clear();
    m_sAutoResType.clear();
    m_baResponse.clear();
    dropReplyAndLoop();
    // Brings a finished request back from state 4; otherwise onDownloadProgress() would treat the
    // new body as the rest of an ended request.
    _setReadyState(1);

    const QString sMethod = m_sMethod.toUpper();
    // The redirect policy goes into a copy and leaves the stored request as the script set it up.
    // Redirects are not followed: the script gets the 3xx answer itself, and its headers are not
    // carried on to another address.
    QNetworkRequest xReq = m_xRequest;
    xReq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // An empty method counts as GET. An argument to send() is ignored in this case.
    if (sMethod.isEmpty() || sMethod == QLatin1String("GET")) {
        m_pReply = pMan->get(xReq);
    } else if (sMethod == QLatin1String("POST")) {
        QByteArray xBody;
        // Undefined and null post an empty body. Text, numbers and booleans go out as their text
        // in UTF-8, a byte array object as its raw bytes. An unsupported type is only logged, and
        // the request is still posted with an empty body.
        if (xObj.isUndefined() || xObj.isNull()) {
        } else if (xObj.isString() || xObj.isNumber() || xObj.isBool()) {
            xBody = xObj.toString().toUtf8();
        } else if (xObj.isQObject()) {
            if (const auto* p = qobject_cast<const _CByteArrayScriptable*>(xObj.toQObject());
                p && m_pJsEngine)
                xBody = p->bytes();
        } else {
            qWarning().noquote() << "XMLHttpRequest::send(); Unsupported argument data type."
                                 << _CNamedVar<QString>("sMethod", sMethod)
                                 << _CNamedVar<QString>("sUrl", urlForLog(m_xRequest.url()));
        }
        m_pReply = pMan->post(xReq, xBody);
    } else {
        return;
    }
    connect(m_pReply, &QNetworkReply::metaDataChanged, this, &_CHttpRequestScriptable::onMetaDataChanged);
    connect(m_pReply, &QNetworkReply::uploadProgress, this, &_CHttpRequestScriptable::onUploadProgress);
    connect(m_pReply, &QNetworkReply::downloadProgress, this, &_CHttpRequestScriptable::onDownloadProgress);
    connect(m_pReply, &QNetworkReply::finished, this, &_CHttpRequestScriptable::onFinished);
    connect(m_pReply, &QNetworkReply::errorOccurred, this, &_CHttpRequestScriptable::onErrorOccurred);
    qDebug().noquote() << "XMLHttpRequest::send()" << _CNamedVar<bool>("bAsync", m_bAsync)
                       << _CNamedVar<QString>("sMethod", sMethod)
                       << _CNamedVar<QString>("sUrl", urlForLog(m_xRequest.url()));
    if (!m_bAsync && m_pReply) {
        if (!m_pEventLoop)
            m_pEventLoop = new QEventLoop();
        QEventLoop* pLoop = m_pEventLoop;
        // Stays 0 unless onErrorOccurred() sets -1; onFinished() passes it to the loop as exit
        // code.
        m_nLoopCode = 0;
        // The flag has to enclose exec() exactly: while it is set, refuseWhileWaiting() turns away
        // handlers that run inside the loop.
        m_bWaiting = true;
        // All events are handled, user input included, so the window stays responsive during the
        // wait. The exit code is not used here; the script learns the outcome from the state, the
        // status and its listeners.
        pLoop->exec(QEventLoop::AllEvents);
        m_bWaiting = false;
        if (m_pEventLoop == pLoop)
            m_pEventLoop = nullptr;
        pLoop->deleteLater();
    }
}

void _CHttpRequestScriptable::abort()
{
    if (!m_pReply)
        return;
    // Aborting makes the reply signal its end, so onFinished() may already have released it on
    // return. The lines below therefore do not touch m_pReply, and setting state 4 a second time
    // raises no event.
    m_pReply->abort();
    _setReadyState(4);
    if (m_pEventLoop)
        m_pEventLoop->exit(-2);
}

void _CHttpRequestScriptable::setRequestHeader(const QString& name, const QString& value)
{
    if (name.isEmpty())
        return;
    // Replaces an earlier value of the same name; values are not joined. The header stays for
    // later requests until open() meets another scheme, host or port.
    m_xRequest.setRawHeader(name.toUtf8(), value.toUtf8());
}

// Read from the live reply: empty before state 2 and again once onFinished() has released the
// reply. The handlers of "load" and "loadend" are the last ones that can still ask for it.
QString _CHttpRequestScriptable::getResponseHeader(const QString& name) const
{
    if (name.isEmpty() || m_nReadyState <= 1 || !m_pReply)
        return QString();
    const QByteArray x = m_pReply->rawHeader(name.toLatin1());
    // The value ends at the first NUL byte, if it has one.
    const int i = x.indexOf('\0');
    return QString::fromUtf8(i >= 0 ? x.left(i) : x);
}

QString _CHttpRequestScriptable::getAllResponseHeaders() const
{
    if (m_nReadyState <= 1 || !m_pReply)
        return QString();
    QStringList v;
    for (const QNetworkReply::RawHeaderPair& x : m_pReply->rawHeaderPairs())
        v << QString::fromUtf8(x.first) + QStringLiteral(": ") + QString::fromUtf8(x.second);
    return v.join(QStringLiteral("\r\n"));
}

void _CHttpRequestScriptable::addEventListener(const QString& type, const QJSValue& listener)
{
    if (type.isEmpty() || !listener.isCallable())
        return;
    // One listener per event type: a second one replaces the first. Lower case here matches the
    // lookup in _onEvent(), so "Load" and "load" are the same event.
    m_mEventListeners.insert(type.toLower(), listener);
}

QString _CHttpRequestScriptable::responseType() const
{
    // The script's own choice wins over the type derived from the Content-Type header. open()
    // clears both, so a script has to set its choice after open().
    return m_sResType.isEmpty() ? m_sAutoResType : m_sResType;
}

void _CHttpRequestScriptable::setResponseType(const QString& s)
{
    m_sResType = s.toLower();
}

void _CHttpRequestScriptable::onMetaDataChanged()
{
    if (!m_pReply)
        return;
    const QVariant vCode = m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The attribute exists for HTTP answers only; without it the status stays 0.
    if (vCode.isValid()) {
        m_nStatusCode = vCode.toInt();
        const QVariant vReason = m_pReply->attribute(QNetworkRequest::HttpReasonPhraseAttribute);
        if (vReason.isValid())
            m_sStatusText = vReason.toString();
        qDebug().noquote() << "XMLHttpRequest::onMetaDataChanged()"
                           << _CNamedVar<int>("nReadyState", m_nReadyState)
                           << _CNamedVar<int>("m_nStatusCode", m_nStatusCode)
                           << _CNamedVar<QString>("m_sStatusText", m_sStatusText);
    }
    const QString sType = m_pReply->header(QNetworkRequest::ContentTypeHeader).toString();
    // The first content type seen is kept; later header signals for the same request do not change
    // it.
    if (m_sAutoResType.isEmpty() && !sType.isEmpty()) {
        // Matches the start of the header in any case, so "application/json; charset=utf-8" is
        // still JSON. A type that fits none of the patterns, such as image/png, is handed over as
        // bytes.
        const auto starts = [&sType](const char* p) {
            return QRegularExpression(QStringLiteral("^(%1)").arg(QLatin1String(p)),
                                      QRegularExpression::CaseInsensitiveOption)
                .match(sType)
                .hasMatch();
        };
        if (starts("text/.+"))
            m_sAutoResType = QStringLiteral("text");
        else if (starts("application/json"))
            m_sAutoResType = QStringLiteral("json");
        else if (starts("application/x-ndjson"))
            m_sAutoResType = QStringLiteral("ndjson");
        else
            m_sAutoResType = QStringLiteral("ArrayBuffer");
    }
}

void _CHttpRequestScriptable::onUploadProgress(qint64, qint64) {}

void _CHttpRequestScriptable::onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    // A synchronous request takes data only while its loop runs. Bytes passed over here are not
    // lost: they stay in the reply until onFinished() reads the rest.
    if (!m_pReply || bytesReceived <= 0 || (!m_bAsync && !(m_pEventLoop && m_pEventLoop->isRunning())))
        return;
    if (m_nReadyState == 4) {
        // The body of an error response arrives after the error: it is kept, but the
        // request has ended and its state does not go back.
        if (bytesReceived > m_baResponse.size())
            m_baResponse.append(m_pReply->read(bytesReceived - m_baResponse.size()));
        return;
    }
    // An empty buffer marks the first block. The headers are announced before its bytes are
    // stored, so handlers of state 2 find no body yet.
    if (m_baResponse.isEmpty()) {
        _setReadyState(2);
        _onEvent(QStringLiteral("loadstart"), bytesReceived, bytesTotal);
    }
    // Checked again because the handlers just called may have aborted the request, which releases
    // the reply or already moves the remaining bytes into the buffer.
    if (!m_pReply || bytesReceived <= m_baResponse.size())
        return;
    // bytesReceived counts from the start of the body, so what is already stored is subtracted:
    // with 1000 bytes kept and 1500 reported, 500 are read.
    m_baResponse.append(m_pReply->read(bytesReceived - m_baResponse.size()));
    // State 3 raises its event for the first block only, as the state does not change afterwards;
    // "progress" comes with each block.
    _setReadyState(3);
    _onEvent(QStringLiteral("progress"), bytesReceived, bytesTotal);
}

void _CHttpRequestScriptable::onErrorOccurred(QNetworkReply::NetworkError)
{
    if (!m_pReply)
        return;
    // Copied now, because the handler of state 4 below may release the reply before the text is
    // used.
    const QString sErr = m_pReply->errorString();
    qDebug().noquote() << "XMLHttpRequest::onErrorOccurred()"
                       << _CNamedVar<QString>("sMethod", m_sMethod.toUpper())
                       << _CNamedVar<QString>("sUrl", urlForLog(m_xRequest.url()))
                       << _CNamedVar<bool>("bAsync", m_bAsync)
                       << _CNamedVar<int>("nReadyState", m_nReadyState)
                       << _CNamedVar<int>("nStatusCode", m_nStatusCode)
                       << _CNamedVar<int>("nLoaded", m_baResponse.size())
                       << _CNamedVar<QString>("sResType", responseType())
                       << _CNamedVar<QString>("sErr", sErr);
    _setReadyState(4);
    _onEvent(QStringLiteral("error"), -1, m_baResponse.size(), sErr);
    // The network layer reports the end after the error: a synchronous send waits for it,
    // so that the body and "load"/"loadend" are there when it returns.
    if (m_nLoopCode == 0)
        m_nLoopCode = -1;
}

void _CHttpRequestScriptable::onFinished()
{
    if (!m_pReply)
        return;
    // Picks up what the progress slot did not read, so the body is complete before any "load"
    // handler looks at it.
    if (m_pReply->bytesAvailable() > 0)
        m_baResponse.append(m_pReply->readAll());
    _setReadyState(4);
    // These two events also follow a failed request, after its "error" event; a listener cannot
    // take "load" as a sign of success.
    _onEvent(QStringLiteral("load"), 0, m_baResponse.size());
    _onEvent(QStringLiteral("loadend"), 0, m_baResponse.size());
    // Only asks the loop to stop. The rest of this method still runs before send() continues
    // behind exec().
    if (m_pEventLoop)
        m_pEventLoop->exit(m_nLoopCode);
    if (m_pReply) {
        disconnect(m_pReply, nullptr, this, nullptr);
        m_pReply->close();
        m_pReply->deleteLater();
        m_pReply = nullptr;
    }
    qDebug().noquote() << "XMLHttpRequest::onFinished()"
                       << _CNamedVar<QString>("sMethod", m_sMethod.toUpper())
                       << _CNamedVar<QString>("sUrl", urlForLog(m_xRequest.url()))
                       << _CNamedVar<bool>("bAsync", m_bAsync)
                       << _CNamedVar<int>("nReadyState", m_nReadyState)
                       << _CNamedVar<int>("nStatusCode", m_nStatusCode)
                       << _CNamedVar<int>("nLoaded", m_baResponse.size())
                       << _CNamedVar<QString>("sResType", responseType());
}

void _CHttpRequestScriptable::_setReadyState(int n)
{
    const int nOld = m_nReadyState;
    // Stored before the event is raised, so that a handler reading the state sees the new value.
    // Setting the same state again is silent.
    m_nReadyState = n;
    if (n != nOld)
        _onEvent(QStringLiteral("readystatechange"), -1, -1);
}

void _CHttpRequestScriptable::_onEvent(const QString& sType, qint64 nLoaded, qint64 nTotal,
                                       const QString& sErr)
{
    // The handler runs directly inside this call and may use open() or abort(). Callers must
    // therefore check m_pReply again before they go on using it.
    QJSValue fn = m_mEventListeners.value(sType.toLower());
    if (!fn.isCallable())
        return;
    // The event object can only be built by an engine; without one the listener is called with no
    // argument.
    if (!m_pJsEngine) {
        fn.call();
        return;
    }
    QJSValue e = m_pJsEngine->newObject();
    e.setProperty(QStringLiteral("loaded"), double(nLoaded));
    e.setProperty(QStringLiteral("total"), double(nTotal));
    // A total of -1 means unknown: the download signal reports it when the server gives no length,
    // and "readystatechange" passes it on purpose.
    e.setProperty(QStringLiteral("lengthComputable"), nTotal >= 0);
    if (!sErr.isEmpty())
        e.setProperty(QStringLiteral("errMsg"), sErr);
    fn.call({e});
}

QString _CHttpRequestScriptable::_getResponseText() const
{
    // The bytes are read as UTF-8 whatever character set the answer names.
    return m_baResponse.isEmpty() ? QString() : QString::fromUtf8(m_baResponse);
}

QJSValue _CHttpRequestScriptable::_getResponse() const
{
    // Lowered because the derived type is stored as "ArrayBuffer", while the comparisons below are
    // in lower case.
    const QString sType = responseType().toLower();
    // Without a chosen or derived type the body is handed over as text.
    if (sType.isEmpty() || sType == QLatin1String("text"))
        return QJSValue(_getResponseText());
    if (sType == QLatin1String("json")) {
        QJsonParseError xErr;
        const QJsonDocument x = QJsonDocument::fromJson(m_baResponse, &xErr);
        // An empty body fails to parse too. The script gets undefined plus a line in the log, not
        // an exception. Parsing is repeated on each read of the response.
        if (xErr.error != QJsonParseError::NoError) {
            qWarning().noquote() << "XMLHttpRequest::getResponse(); Failed to parse json;"
                                 << _CNamedVar<int>("nErr", int(xErr.error))
                                 << _CNamedVar<QString>("sErr", xErr.errorString());
            return QJSValue();
        }
        const QVariant v = x.toVariant();
        if (v.isNull() || !m_pJsEngine)
            return QJSValue();
        return m_pJsEngine->toScriptValue(v);
    }
    if (sType == QLatin1String("arraybuffer") && m_pJsEngine)
        return _CByteArrayScriptable::_makeJSValue(*m_pJsEngine, m_baResponse);
    return QJSValue();
}
