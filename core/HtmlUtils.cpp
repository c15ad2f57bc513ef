// HTML escaping, the named-reference table and the image/link snippets.
#include "core/HtmlUtils.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <initializer_list>
#include <utility>

#include "core/NamedVar.h"
#include "core/TextFile.h"

namespace {

// Reference text -> replacement; filled by the first load that finds entries.
QMap<QString, QString>& entityTable()
{
    static QMap<QString, QString> s_xTable;
    return s_xTable;
}

struct _CEntitiesPath
{
    bool bSet = false;
    QString sPath;
};

_CEntitiesPath& entitiesPath()
{
    static _CEntitiesPath s_xPath;
    return s_xPath;
}

// The typographic spaces become plain spaces (or nothing) in extracted text.
QString replacementOf(ushort nCode)
{
    switch (nCode) {
    case 0x2002:
        return QStringLiteral(" ");
    case 0x2003:
    case 0x2004:
    case 0x2005:
        return QStringLiteral("    ");
    case 0x2007:
    case 0x2008:
    case 0x2009:
    case 0x200A:
        return QStringLiteral(" ");
    case 0x200B:
        return QString();
    default:
        return QString(QChar(nCode));
    }
}

void loadEntityTable()
{
    static const QRegularExpression s_reComment(QStringLiteral("//.*$"));
    QElapsedTimer xTimer;
    xTimer.start();
    QMap<QString, QString>& xTable = entityTable();
    const QString sPath = _CHtmlUtils::entitiesFilePath();
    const QString sText = sPath.isEmpty() ? QString() : _CTextFile::load(sPath, QStringLiteral("utf8"));
    const QStringList vLines = sText.split(QLatin1Char('\n'));
    for (const QString& sRaw : vLines) {
        QString sLine = sRaw;
        sLine.replace(s_reComment, QString());
        sLine = sLine.trimmed();
        if (sLine.isEmpty())
            continue;
        const QStringList vParts = sLine.split(QLatin1Char('='));
        if (vParts.size() != 2) {
            qWarning().noquote() << "Bad html entity:" << sRaw;
            continue;
        }
        QString sCode = vParts.at(0);
        sCode.remove(QStringLiteral("&#x"));
        bool bOk = false;
        const uint nCode = sCode.toUInt(&bOk, 16);
        // One UTF-16 unit per entry: a code beyond it cannot be stored and is rejected.
        if (!bOk || (nCode & 0xFFFF) == 0 || nCode > 0xFFFF) {
            qWarning().noquote() << "Bad html entity:" << sRaw;
            continue;
        }
        if (nCode == 0x26)
            continue; // "&amp;" is always replaced last by decode itself
        const QString sReplacement = replacementOf(ushort(nCode));
        const QStringList vNames = vParts.at(1).split(QLatin1Char(' '));
        for (const QString& sName : vNames) {
            const QString sKey = sName.trimmed();
            if (!sKey.isEmpty() && !xTable.contains(sKey))
                xTable.insert(sKey, sReplacement);
        }
    }
    qDebug() << "Html character entities loaded;" << _CNamedVar<int>("nCount", xTable.size())
             << _CNamedVar<qint64>("nMsecs", xTimer.elapsed());
}

inline bool isAsciiAlnum(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// "&" + one or more ASCII letters or digits + ";".
bool isTokenShaped(const QString& sKey)
{
    const int n = sKey.size();
    if (n < 3 || sKey.at(0) != QLatin1Char('&') || sKey.at(n - 1) != QLatin1Char(';'))
        return false;
    for (int i = 1; i < n - 1; ++i)
        if (!isAsciiAlnum(sKey.at(i)))
            return false;
    return true;
}

// Every "&name;" of the text (name: ASCII letters and digits).
void collectTokens(const QString& sText, QSet<QString>& xTokens)
{
    xTokens.clear();
    const int n = sText.size();
    int i = sText.indexOf(QLatin1Char('&'));
    while (i >= 0 && i < n) {
        int j = i + 1;
        while (j < n && isAsciiAlnum(sText.at(j)))
            ++j;
        if (j < n && j > i + 1 && sText.at(j) == QLatin1Char(';'))
            xTokens.insert(sText.mid(i, j - i + 1));
        i = sText.indexOf(QLatin1Char('&'), j);
    }
}

} // namespace

QString _CHtmlUtils::encode(const QString& sText)
{
    QString s = sText;
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    s.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    s.replace(QLatin1Char('\t'), QString(8, QLatin1Char(' ')));
    s.replace(QStringLiteral("  "), QStringLiteral("&nbsp; "));
    return s;
}

QString _CHtmlUtils::decode(const QString& sText)
{
    QMap<QString, QString>& xTable = entityTable();
    if (xTable.isEmpty())
        loadEntityTable();
    // Every key is replaced in key order, as if each made its own pass over the text. A key
    // of the form "&name;" can only occur as one of the text's "&name;" tokens, so such keys
    // are looked up in the token set and a pass is made only for the ones present; the set
    // is rebuilt after each change of the text.
    QString s = sText;
    QSet<QString> xTokens;
    bool bTokensStale = true;
    for (auto it = xTable.constBegin(); it != xTable.constEnd(); ++it) {
        const QString& sKey = it.key();
        if (isTokenShaped(sKey)) {
            if (bTokensStale) {
                collectTokens(s, xTokens);
                bTokensStale = false;
            }
            if (!xTokens.contains(sKey))
                continue;
        } else if (!s.contains(sKey)) {
            continue;
        }
        s.replace(sKey, it.value());
        bTokensStale = true;
    }
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

QString _CHtmlUtils::escapeAttribute(const QString& sValue)
{
    QString s = sValue;
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    s.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return s;
}

namespace {

QString withoutQuotes(const QString& sText)
{
    static const QRegularExpression s_re(QStringLiteral("['\"]+"));
    return QString(sText).remove(s_re);
}

QString withoutBracketsAndQuotes(const QString& sText)
{
    static const QRegularExpression s_re(QStringLiteral("[\\[\\]'\"]+"));
    return QString(sText).remove(s_re);
}

QString blanksEscaped(const QString& sText)
{
    return QString(sText).replace(QLatin1Char(' '), QStringLiteral("%20"));
}

// Replaces each placeholder in turn, in the order given, so a value that holds a later
// placeholder's name is filled as well (the snippets have always behaved so).
QString filled(QString sTemplate, std::initializer_list<std::pair<QString, QString>> vFields)
{
    for (const auto& x : vFields)
        sTemplate.replace(x.first, x.second);
    return sTemplate;
}

} // namespace

QString _CHtmlUtils::imageLink(const QString& sImgSrc, const QString& sAlt, const QString& sTitle,
                               bool bMarkdown)
{
    if (bMarkdown)
        return filled(QStringLiteral("![%sAlt%](%sImgSrc% \"%sTitle%\")"),
                      {{QStringLiteral("%sAlt%"), withoutBracketsAndQuotes(sAlt)},
                       {QStringLiteral("%sImgSrc%"), blanksEscaped(sImgSrc)},
                       {QStringLiteral("%sTitle%"), withoutBracketsAndQuotes(sTitle)}});
    return filled(QStringLiteral("<img src='%sImgSrc%' alt='%sAlt%' title='%sTitle%' />"),
                  {{QStringLiteral("%sImgSrc%"), escapeAttribute(sImgSrc)},
                   {QStringLiteral("%sAlt%"), escapeAttribute(withoutQuotes(sAlt))},
                   {QStringLiteral("%sTitle%"), escapeAttribute(withoutQuotes(sTitle))}});
}

QString _CHtmlUtils::anchorLink(const QString& sHref, const QString& sLabel, const QString& sTitle,
                                bool bMarkdown)
{
    if (bMarkdown)
        return filled(QStringLiteral("[%sLabel%](%sHref% \"%sTitle%\")"),
                      {{QStringLiteral("%sLabel%"), withoutBracketsAndQuotes(sLabel)},
                       {QStringLiteral("%sHref%"), blanksEscaped(sHref)},
                       {QStringLiteral("%sTitle%"), withoutBracketsAndQuotes(sTitle)}});
    return filled(QStringLiteral("<a href='%sHref%' title='%sTitle%'>%sLabel%</a>"),
                  {{QStringLiteral("%sHref%"), escapeAttribute(withoutQuotes(sHref))},
                   {QStringLiteral("%sTitle%"), escapeAttribute(withoutQuotes(sTitle))},
                   {QStringLiteral("%sLabel%"), encode(sLabel)}});
}

void _CHtmlUtils::setEntitiesFilePath(const QString& sPath)
{
    entitiesPath() = {true, sPath};
    entityTable().clear();
}

QString _CHtmlUtils::entitiesFilePath()
{
    const _CEntitiesPath& x = entitiesPath();
    if (x.bSet)
        return x.sPath;
    if (!QCoreApplication::instance())
        return QString();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/specs/htmlentities.ini");
}
