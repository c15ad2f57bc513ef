// The program's own URL value: splits "scheme://authority/path?query#fragment" into parts,
// rebuilds it, edits the query, and converts between local paths and "file://" URLs.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QMimeData;

class _CUrl
{
public:
    using _CQueryItem = QPair<QString, QString>; // key, value

    // Parses sUrl; parts not found stay empty, the port 0. Never fails.
    explicit _CUrl(const QString& sUrl = QString());

    // Clears every part and parses sUrl.
    void init(const QString& sUrl);

    // Scheme and host are both present.
    [[nodiscard]] bool isValid() const;
    // The text rebuilt from the parts; empty when not valid.
    [[nodiscard]] QString toString() const;

    // The query split at "&", keys and values percent-decoded; items with an empty key dropped.
    [[nodiscard]] QList<_CQueryItem> queryItems() const;
    // Replaces the query by the percent-encoded items; items with an empty key are skipped.
    void setQueryItems(const QList<_CQueryItem>& vItems);
    // Removes the items whose lower-cased key is one of vLowerNames; the rest is re-encoded.
    void removeArguments(const QStringList& vLowerNames);

    // UTF-8 percent-encoding: every byte but A-Z a-z 0-9 - . _ ~ and those in sExclude, and
    // every byte in sInclude, becomes "%XX".
    [[nodiscard]] static QString escape(const QString& sText, const QByteArray& sExclude = QByteArray(),
                                        const QByteArray& sInclude = QByteArray());
    // Decodes "%XX" escapes as UTF-8 up to the first zero byte; a "%" not followed by two
    // hexadecimal digits stays as written; invalid UTF-8 becomes replacement characters.
    [[nodiscard]] static QString unescape(const QString& sText);

    // "file://" URL of a local, network or drive path or of a path starting with a
    // relative-path variable ("${HOME}/x"); empty for an empty path. With bEscape the path is
    // percent-encoded, keeping "${}:/" unless sExclude names other bytes.
    [[nodiscard]] static QString fromLocalFile(const QString& sPath, bool bEscape = true,
                                               const QByteArray& sExclude = QByteArray(),
                                               const QByteArray& sInclude = QByteArray());
    // The local path of a "file://" URL (its query dropped); empty, with a debug message,
    // for any other text.
    [[nodiscard]] static QString toLocalFile(const QString& sUrl, bool bUnescape = true);

    // URLs found among the white-space separated words of sText: web and mail addresses,
    // with or without scheme, and absolute, drive and network paths as "file://" URLs.
    [[nodiscard]] static QStringList urlsFromText(const QString& sText, bool bEscapeLocalPaths = true);
    // The URL list of drag-and-drop or clipboard data, one entry per line of each URL.
    [[nodiscard]] static QStringList urlsFromMimeData(const QMimeData* pData);

    [[nodiscard]] static bool isLocalFile(const QString& sText);
    [[nodiscard]] static bool isImageDataUrl(const QString& sText);

    // sUrl with its user-info part ("user:password@") replaced by "***@", for log messages.
    [[nodiscard]] static QString redactedForLog(const QString& sUrl);

    QString m_sScheme;
    QString m_sAuthority; // user info, host and port as written
    QString m_sUserInfo;  // without the closing "@"
    QString m_sUser;
    QString m_sPassword;
    QString m_sHost;
    quint16 m_nPort = 0; // 0: no port
    QString m_sPath;     // with its leading "/"
    QString m_sQuery;    // without "?", empty "&" items removed, escapes as written
    QString m_sFragment; // without "#"
};
