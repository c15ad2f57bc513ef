// The script HTTP request "CHttpRequest" ("XMLHttpRequest"): a subset of the browser
// interface over the program's website network manager, asynchronous or synchronous (a
// nested event loop in send, in which listeners are called). Redirects are not followed
// and TLS errors are never ignored.
#pragma once

#include <QByteArray>
#include <QJSValue>
#include <QMap>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>

class QEventLoop;
class QJSEngine;

class _CHttpRequestScriptable : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int readyState READ readyState)
    Q_PROPERTY(int status READ status)
    Q_PROPERTY(QString statusText READ statusText)
    Q_PROPERTY(QString responseType READ responseType WRITE setResponseType)
    Q_PROPERTY(QString responseText READ responseText)
    Q_PROPERTY(QJSValue response READ response)
    Q_PROPERTY(QJSValue onreadystatechange READ onreadystatechange WRITE setOnreadystatechange)

public:
    Q_INVOKABLE _CHttpRequestScriptable();
    ~_CHttpRequestScriptable() override;

    Q_INVOKABLE void open(const QString& sMethod, const QString& sUrl, bool bAsync);
    Q_INVOKABLE void send(const QJSValue& xObj = QJSValue());
    Q_INVOKABLE void abort();
    Q_INVOKABLE void setRequestHeader(const QString& name, const QString& value);
    Q_INVOKABLE QString getResponseHeader(const QString& name) const;
    Q_INVOKABLE QString getAllResponseHeaders() const;
    Q_INVOKABLE void addEventListener(const QString& type, const QJSValue& listener);

    int readyState() const { return m_nReadyState; }
    int status() const { return m_nStatusCode; }
    QString statusText() const { return m_sStatusText; }
    // The script's type when it set one, else the one chosen from the response's type.
    QString responseType() const;
    void setResponseType(const QString& s);
    QString responseText() const { return _getResponseText(); }
    QJSValue response() const { return _getResponse(); }
    QJSValue onreadystatechange() const { return QJSValue(); }
    void setOnreadystatechange(const QJSValue& v) { addEventListener(QStringLiteral("readystatechange"), v); }

    // The User-Agent header value of script requests.
    static QString userAgent();
    // A URL for the log: no user info, the query as "?***".
    static QString urlForLog(const QUrl& xUrl);

private slots:
    void onMetaDataChanged();
    void onUploadProgress(qint64 bytesSent, qint64 bytesTotal);
    void onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void onErrorOccurred(QNetworkReply::NetworkError nErr);
    void onFinished();

private:
    void _setReadyState(int n);
    void _onEvent(const QString& sType, qint64 nLoaded, qint64 nTotal, const QString& sErr = QString());
    QString _getResponseText() const;
    QJSValue _getResponse() const;
    void dropReplyAndLoop();
    bool refuseWhileWaiting(const char* pszWhat) const;

    QJSEngine* m_pJsEngine = nullptr;
    QNetworkRequest m_xRequest;
    QUrl m_xPrevUrl; // of the last accepted open: headers go when its origin changes
    QNetworkReply* m_pReply = nullptr;
    QEventLoop* m_pEventLoop = nullptr;
    bool m_bAsync = false;
    bool m_bWaiting = false; // inside a synchronous send
    int m_nLoopCode = 0;     // how the synchronous wait ends: 0 finished, -1 error, -2 abort
    QString m_sMethod;
    int m_nReadyState = 0;
    int m_nStatusCode = 0;
    QString m_sStatusText;
    QByteArray m_baResponse;
    QString m_sResType;     // set by the script (lower case)
    QString m_sAutoResType; // chosen from the current response's Content-Type
    QMap<QString, QJSValue> m_mEventListeners;
};
