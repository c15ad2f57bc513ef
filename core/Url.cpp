// URL parsing and rebuilding with regular expressions, percent-coding in UTF-8, and the
// conversions between local paths and "file://" URLs.
#include "core/Url.h"

#include <QDebug>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

#include "core/StrUtils.h"

namespace {

const QRegularExpression::PatternOption kNoCase = QRegularExpression::CaseInsensitiveOption;

// True when the first match of re starts at position 0.
bool beginsWith(const QString& sText, const QRegularExpression& re)
{
    const QRegularExpressionMatch m = re.match(sText);
    return m.hasMatch() && m.capturedStart() == 0;
}

} // namespace

_CUrl::_CUrl(const QString& sUrl)
{
    init(sUrl);
}

void _CUrl::init(const QString& sUrl)
{
    // Every part is emptied first because a text that does not fit returns early below; parts of
    // an earlier URL would otherwise survive in a reused object.
    m_sScheme.clear();
    m_sAuthority.clear();
    m_sUserInfo.clear();
    m_sUser.clear();
    m_sPassword.clear();
    m_sHost.clear();
    m_nPort = 0;
    m_sPath.clear();
    m_sQuery.clear();
    m_sFragment.clear();

    static const QRegularExpression s_reUrl(
        QStringLiteral("^([a-z]{1,32})://([^/?#]+)([^?#]+)?(\\?[^?#]+)?(#[^#]+)?$"), kNoCase);
    static const QRegularExpression s_reAmpRuns(QStringLiteral("[&]{2,}"));
    static const QRegularExpression s_reAmpEnds(QStringLiteral("^[&]+|[&]+$"));
    static const QRegularExpression s_reAuthority(QStringLiteral("^([^@]+@)?([^:]+)(:\\d{1,5})?$"), kNoCase);
    static const QRegularExpression s_reUserInfo(QStringLiteral("^([^:]+)(:.+)?$"), kNoCase);

    const QRegularExpressionMatch m = s_reUrl.match(sUrl);
    if (!m.hasMatch())
        return;
    m_sScheme = m.captured(1);
    m_sAuthority = m.captured(2);
    m_sPath = m.captured(3);
    m_sQuery = m.captured(4);
    m_sFragment = m.captured(5);

    if (!m_sQuery.isEmpty()) {
        // The capture starts with "?"; without it, "&&a=1&&b=2&" becomes "&a=1&b=2&" and then
        // "a=1&b=2".
        m_sQuery.remove(0, 1);
        m_sQuery.replace(s_reAmpRuns, QStringLiteral("&"));
        m_sQuery.replace(s_reAmpEnds, QString());
    }
    if (!m_sFragment.isEmpty())
        m_sFragment.remove(0, 1);

    if (!m_sAuthority.isEmpty()) {
        const QRegularExpressionMatch ma = s_reAuthority.match(m_sAuthority);
        if (ma.hasMatch()) {
            m_sUserInfo = ma.captured(1);
            m_sUserInfo.remove(QLatin1Char('@'));
            m_sHost = ma.captured(2);
            const QString sPort = ma.captured(3);
            if (!sPort.isEmpty())
                m_nPort = quint16(sPort.mid(1).toUInt() & 0xFFFF);
        }
    }
    if (!m_sUserInfo.isEmpty()) {
        const QRegularExpressionMatch mu = s_reUserInfo.match(m_sUserInfo);
        if (mu.hasMatch()) {
            // Only the first colon separates: "u:a:b" gives user "u" and password "a:b". Without a
            // colon the second capture is empty and so is the password.
            m_sUser = mu.captured(1);
            m_sPassword = mu.captured(2).mid(1);
        }
    }
}

bool _CUrl::isValid() const
{
    return !m_sScheme.isEmpty() && !m_sHost.isEmpty();
}

QString _CUrl::toString() const
{
    if (!isValid())
        return QString();
    QString s = m_sScheme + QStringLiteral("://");
    // A password is written only together with a user, and the fields go in as they are, without
    // percent-encoding.
    if (!m_sUser.isEmpty()) {
        s += m_sUser;
        if (!m_sPassword.isEmpty())
            s += QLatin1Char(':') + m_sPassword;
        s += QLatin1Char('@');
    }
    s += m_sHost;
    if (m_nPort != 0)
        s += QLatin1Char(':') + QString::number(m_nPort);
    s += m_sPath;
    if (!m_sQuery.isEmpty())
        s += QLatin1Char('?') + m_sQuery;
    if (!m_sFragment.isEmpty())
        s += QLatin1Char('#') + m_sFragment;
    return s;
}

QList<_CUrl::_CQueryItem> _CUrl::queryItems() const
{
    QList<_CQueryItem> vItems;
    if (m_sQuery.isEmpty())
        return vItems;
    // Splitting comes before decoding, so an escaped "%26" or "%3D" stays part of its key or
    // value.
    const QStringList vParts = m_sQuery.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString& sPart : vParts) {
        const int iEq = sPart.indexOf(QLatin1Char('='));
        const QString sKey = unescape(iEq >= 0 ? sPart.left(iEq) : sPart);
        const QString sValue = iEq >= 0 ? unescape(sPart.mid(iEq + 1)) : QString();
        if (sKey.isEmpty())
            continue;
        vItems.append(_CQueryItem(sKey, sValue));
    }
    return vItems;
}

void _CUrl::setQueryItems(const QList<_CQueryItem>& vItems)
{
    QString sQuery;
    for (const _CQueryItem& xItem : vItems) {
        if (xItem.first.isEmpty())
            continue;
        if (!sQuery.isEmpty())
            sQuery += QLatin1Char('&');
        sQuery += escape(xItem.first);
        // An empty value is written without "=", so "a=" read and set again becomes "a".
        if (!xItem.second.isEmpty())
            sQuery += QLatin1Char('=') + escape(xItem.second);
    }
    m_sQuery = sQuery;
}

void _CUrl::removeArguments(const QStringList& vLowerNames)
{
    QList<_CQueryItem> vItems = queryItems();
    // Going from the end keeps the indices still to be visited right after a removal. Every item
    // with a listed key goes, not just the first one found.
    for (int i = vItems.size() - 1; i >= 0; --i) {
        if (vLowerNames.contains(vItems.at(i).first.toLower()))
            vItems.removeAt(i);
    }
    setQueryItems(vItems);
}

QString _CUrl::escape(const QString& sText, const QByteArray& sExclude, const QByteArray& sInclude)
{
    if (sText.isEmpty())
        return sText;
    // The "%" itself is encoded too, so text that is already escaped gets a second layer: "%20"
    // becomes "%2520".
    return QString::fromUtf8(sText.toUtf8().toPercentEncoding(sExclude, sInclude, '%'));
}

QString _CUrl::unescape(const QString& sText)
{
    if (sText.isEmpty() || !sText.contains(QLatin1Char('%')))
        return sText;
    // Only "%" with two hexadecimal digits is an escape; anything else is kept as written,
    // so a stray "%" never turns into an unrelated byte.
    const QByteArray sIn = sText.toUtf8();
    // Decoding collects bytes, not characters, because one character can take several escapes:
    // "%C3%A9" is two bytes and a single "é".
    QByteArray sOut;
    sOut.reserve(sIn.size());
    for (int i = 0; i < sIn.size(); ++i) {
        const char c = sIn.at(i);
        if (c == '%' && i + 2 < sIn.size() && _CStrUtils::hexDigit(sIn.at(i + 1)) >= 0 &&
            _CStrUtils::hexDigit(sIn.at(i + 2)) >= 0) {
            sOut.append(char(_CStrUtils::hexDigit(sIn.at(i + 1)) * 16 + _CStrUtils::hexDigit(sIn.at(i + 2))));
            // Passes the two digits; the decoded byte is not looked at again, so "%2541" ends as
            // "%41".
            i += 2;
        } else {
            sOut.append(c);
        }
    }
    const int iZero = sOut.indexOf('\0');
    if (iZero >= 0)
        sOut.truncate(iZero);
    return QString::fromUtf8(sOut);
}

QString _CUrl::fromLocalFile(const QString& sPath, bool bEscape, const QByteArray& sExclude,
                             const QByteArray& sInclude)
{
    if (sPath.isEmpty())
        return QString();
    static const QRegularExpression s_reNetwork(QStringLiteral("^[/]{2,}[\\w\\d]+"));
    static const QRegularExpression s_reLeadingSlashes(QStringLiteral("^[/]+"));
    // One "/" and then anything but another "/": an absolute path, whatever its first
    // folder starts with ("/.config", "/Ünï", "/${DB}").
    static const QRegularExpression s_reAbsolute(QStringLiteral("^[/]([^/]|$)"));

    QString s = sPath;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // sExclude replaces the default bytes rather than adding to them. If "/" is not among them,
    // the slashes are encoded here and the patterns below no longer see a network or absolute
    // path.
    if (bEscape)
        s = escape(s, sExclude.isEmpty() ? QByteArray("${}:/") : sExclude, sInclude);

    if (beginsWith(s, s_reNetwork)) {
        s.replace(s_reLeadingSlashes, QString());
        return QStringLiteral("file://") + s;
    }
    if (beginsWith(s, s_reAbsolute))
        return QStringLiteral("file://") + s;
    return QStringLiteral("file:///") + s;
}

QString _CUrl::toLocalFile(const QString& sUrl, bool bUnescape)
{
    static const QRegularExpression s_reFileScheme(QStringLiteral("^file://"), kNoCase);
    static const QRegularExpression s_reManySlashes(QStringLiteral("^[/]{2,}"));
    static const QRegularExpression s_reSlashDrive(QStringLiteral("^[/]+[a-z][:|]"), kNoCase);
    static const QRegularExpression s_reLocalHost(QStringLiteral("^(localhost|127\\.0\\.0\\.1)[/]+"),
                                                  kNoCase);
    static const QRegularExpression s_reHostDrive(QStringLiteral("^/([A-Z])[:|][/]+"), kNoCase);
    static const QRegularExpression s_reDrive(QStringLiteral("^([A-Z])[:|][/]+"), kNoCase);

    QString sText = sUrl;
    sText.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString s;
    if (beginsWith(sText, s_reFileScheme)) {
        s = sText.mid(7);
        // The query is cut before decoding, so a "%3F" in a file name survives as "?". A "#" is
        // not treated specially and stays in the path.
        const int iQuery = s.indexOf(QLatin1Char('?'));
        if (iQuery >= 0)
            s.truncate(iQuery);
        if (bUnescape)
            s = unescape(s);

        // The order of the cases matters: two or more slashes mean a network path, and a single
        // one is checked for a drive before it counts as an absolute path. "/C|/x" loses its slash
        // and becomes "C:/x".
        if (beginsWith(s, s_reManySlashes)) {
            int n = 0;
            while (n < s.size() && s.at(n) == QLatin1Char('/'))
                ++n;
            s = QStringLiteral("//") + s.mid(n);
        } else if (beginsWith(s, s_reSlashDrive)) {
            int n = 0;
            while (n < s.size() && s.at(n) == QLatin1Char('/'))
                ++n;
            s.remove(0, n);
            if (s.size() > 1 && s.at(1) == QLatin1Char('|'))
                s[1] = QLatin1Char(':');
        } else if (s.size() > 1 && s.at(0) == QLatin1Char('/')) {
            // an absolute path: kept
        } else if (!s.isEmpty() && s.at(0) != QLatin1Char('/')) {
            // Without a leading slash the first part is a host, a drive or a relative path.
            // "localhost/tmp" gives "/tmp"; "localhost/C|/x" gives "/C|/x" and then "C:/x".
            if (beginsWith(s, s_reLocalHost)) {
                s.replace(s_reLocalHost, QStringLiteral("/"));
                s.replace(s_reHostDrive, QStringLiteral("\\1:/"));
            } else if (beginsWith(s, s_reDrive)) {
                s.replace(s_reDrive, QStringLiteral("\\1:/"));
            } else if (!s.startsWith(QLatin1Char('.'))) {
                // The first part is taken as a server name, so "srv/share" becomes "//srv/share",
                // which undoes what fromLocalFile does to a network path. A text starting with "."
                // is kept as it is.
                s = QStringLiteral("//") + s;
            }
        }
    }
    // A text without the file scheme ends up here too, since s was never set. It can hold a
    // password, so its user info is masked for the log.
    if (s.isEmpty())
        qDebug().noquote() << "Failed to extract local file path from Url:" << redactedForLog(sText);
    return s;
}

QStringList _CUrl::urlsFromText(const QString& sText, bool bEscapeLocalPaths)
{
    static const QRegularExpression s_reWords(QStringLiteral("[\\s\\r\\n\\t]+"));
    static const QRegularExpression s_reWithScheme(QStringLiteral("^(file|http[s]?|ftp|gopher)://[\\S]+$"),
                                                   kNoCase);
    static const QRegularExpression s_reWebHost(
        QStringLiteral("^(www|ftp)(\\.[\\S]+){1,5}\\.[a-z]{1,8}([/]+[^/]+){0,32}[/]?$"), kNoCase);
    static const QRegularExpression s_reWww(QStringLiteral("^www"), kNoCase);
    static const QRegularExpression s_reMailto(
        QStringLiteral("^(mailto:)[\\w\\-\\+\\.]{1,40}@([\\w\\-]+\\.){1,5}[\\w\\-]{1,8}$"), kNoCase);
    static const QRegularExpression s_reMail(
        QStringLiteral("^[\\w\\-\\+\\.]{1,40}@([\\w\\-]+\\.){1,5}[\\w\\-]{1,8}$"), kNoCase);
    // Paths need at least two parts to be picked up: "/usr/bin" is taken, "/usr" is not.
    static const QRegularExpression s_reAbsPath(QStringLiteral("^([/][^/]+){2,32}[/]?$"), kNoCase);
    static const QRegularExpression s_reDrivePath(QStringLiteral("^[a-z]:([/]+[^/]+){2,32}[/]?$"), kNoCase);
    static const QRegularExpression s_reNetPath(QStringLiteral("^[/]([/]+[^/]+){2,32}[/]?$"), kNoCase);
    static const QRegularExpression s_reLeadingSlashes(QStringLiteral("^[/]+"));
    static const QRegularExpression s_reSlashRuns(QStringLiteral("[/]{2,}"));

    QStringList vUrls;
    const QStringList vWords = sText.trimmed().split(s_reWords, Qt::SkipEmptyParts);
    // The first pattern that fits decides, and a word that fits none is dropped. Backslashes are
    // turned before the tests, so that "C:\a\b" can match the drive pattern.
    for (const QString& sRaw : vWords) {
        QString sWord = sRaw.trimmed();
        sWord.replace(QLatin1Char('\\'), QLatin1Char('/'));
        QString sUrl;
        if (s_reWithScheme.match(sWord).hasMatch()) {
            sUrl = sWord;
        } else if (s_reWebHost.match(sWord).hasMatch()) {
            sUrl =
                (beginsWith(sWord, s_reWww) ? QStringLiteral("http://") : QStringLiteral("ftp://")) + sWord;
        } else if (s_reMailto.match(sWord).hasMatch()) {
            sUrl = sWord;
        } else if (s_reMail.match(sWord).hasMatch()) {
            sUrl = QStringLiteral("mailto:") + sWord;
        } else if (s_reAbsPath.match(sWord).hasMatch() || s_reDrivePath.match(sWord).hasMatch()) {
            sUrl = fromLocalFile(sWord, bEscapeLocalPaths);
        } else if (s_reNetPath.match(sWord).hasMatch()) {
            sWord.replace(s_reLeadingSlashes, QString());
            sWord.replace(s_reSlashRuns, QStringLiteral("/"));
            sUrl = QStringLiteral("file://") + sWord;
        }
        if (!sUrl.isEmpty())
            vUrls << sUrl;
    }
    return vUrls;
}

QStringList _CUrl::urlsFromMimeData(const QMimeData* pData)
{
    static const QRegularExpression s_reLines(QStringLiteral("[\\r\\n\\t]+|(%09)+"));
    QStringList vUrls;
    if (!pData || !pData->hasUrls())
        return vUrls;
    const QList<QUrl> vList = pData->urls();
    // An escaped tab, "%09", separates like a line break, so one QUrl can give several entries,
    // and an empty one gives none. The result need not line up with pData->urls().
    for (const QUrl& xUrl : vList)
        vUrls << xUrl.toString().split(s_reLines, Qt::SkipEmptyParts);
    return vUrls;
}

bool _CUrl::isLocalFile(const QString& sText)
{
    static const QRegularExpression s_re(QStringLiteral("^file://(.+)$"), kNoCase);
    return beginsWith(sText, s_re);
}

bool _CUrl::isImageDataUrl(const QString& sText)
{
    // The subtype is letters and digits, so "png" fits and "svg+xml" does not; the data after the
    // comma is not looked at.
    static const QRegularExpression s_re(QStringLiteral("^data:image/[a-z0-9]{1,16};base64,"), kNoCase);
    return beginsWith(sText, s_re);
}

QString _CUrl::redactedForLog(const QString& sUrl)
{
    static const QRegularExpression s_reUserInfo(QStringLiteral("^([a-z][a-z0-9+.\\-]*://)[^/?#]*@"),
                                                 kNoCase);
    QString s = sUrl;
    s.replace(s_reUserInfo, QStringLiteral("\\1***@"));
    return s;
}
