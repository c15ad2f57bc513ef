// Defaults and phrase normalisation of a search definition.
#include "core/QueryItem.h"

#include <QDateTime>
#include <QDebug>
#include <QRegularExpression>

namespace {

QString collapsed(const QString& s)
{
    static const QRegularExpression s_reSpace(QStringLiteral("[\\s\\r\\n\\t]+"));
    QString sOut = s;
    return sOut.replace(s_reSpace, QStringLiteral(" ")).trimmed();
}

// The terms of a boolean phrase that are not NOT-terms, in order, joined by one blank:
// keywords and operator characters standing alone or glued to the front of a word are
// operators, "*" is ignored.
QString booleanTextToFind(const QString& sPhrase)
{
    static const QRegularExpression s_reSpace(QStringLiteral("[\\s\\r\\n\\t]+"));
    QString s = QLatin1Char(' ') + QString(sPhrase).replace(s_reSpace, QStringLiteral(" ")) + QLatin1Char(' ');
    s.replace(QStringLiteral(" and "), QStringLiteral(" + "), Qt::CaseInsensitive);
    s.replace(QStringLiteral(" or "), QStringLiteral(" | "), Qt::CaseInsensitive);
    s.replace(QStringLiteral(" not "), QStringLiteral(" - "), Qt::CaseInsensitive);
    QStringList vTerms;
    bool bNot = false;
    for (QString sPiece : s.split(s_reSpace, Qt::SkipEmptyParts)) {
        if (sPiece == QLatin1String("+") || sPiece == QLatin1String("&") || sPiece == QLatin1String("&&") ||
            sPiece == QLatin1String("|") || sPiece == QLatin1String("||")) {
            bNot = false;
            continue;
        }
        if (sPiece == QLatin1String("-") || sPiece == QLatin1String("!")) {
            bNot = true;
            continue;
        }
        if (sPiece == QLatin1String("*"))
            continue;
        const QChar c = sPiece.at(0);
        if (c == QLatin1Char('+') || c == QLatin1Char('&') || c == QLatin1Char('|')) {
            bNot = false;
            sPiece.remove(0, 1);
        } else if (c == QLatin1Char('-') || c == QLatin1Char('!')) {
            bNot = true;
            sPiece.remove(0, 1);
        }
        if (!sPiece.isEmpty() && !bNot)
            vTerms << sPiece;
        bNot = false;
    }
    return vTerms.join(QLatin1Char(' '));
}

} // namespace

QString _CQueryItem::findPhraseStripped(const QString& sPhrase, bool bRegExp)
{
    QString s = sPhrase.trimmed();
    if (bRegExp) {
        static const QRegularExpression s_reBrackets(QStringLiteral("\\[.+\\]"));
        static const QRegularExpression s_reBraces(QStringLiteral("\\{.+\\}"));
        static const QRegularExpression s_reEscapes(QStringLiteral("\\\\.?|\\\\x[0-9a-f]{2}|\\\\u[0-9a-f]{4}"),
                                                    QRegularExpression::CaseInsensitiveOption);
        s.replace(s_reBrackets, QStringLiteral(" "));
        s.replace(s_reBraces, QStringLiteral(" "));
        s.replace(s_reEscapes, QStringLiteral(" "));
    } else {
        s = collapsed(booleanTextToFind(s));
    }
    // Runs of ASCII other than letters and digits (codes 1 to 127).
    static const QRegularExpression s_rePunct(QStringLiteral("[\\x01-\\x2f\\x3a-\\x40\\x5b-\\x60\\x7b-\\x7f]+"));
    s.replace(s_rePunct, QStringLiteral(" "));
    return s.trimmed();
}

QString _CQueryItem::findPhraseStripped() const
{
    return findPhraseStripped(findPhrase(false), m_bMatchRegExp);
}

_CQueryItem::_CQueryItem(const QString& sPhrase, int nDeepScanPolicy)
{
    const qint64 tNow = QDateTime::currentSecsSinceEpoch();
    m_tTime = m_tLastModifiedStart = m_tLastModifiedEnd = m_tCalendarStart = m_tCalendarEnd = tNow;
    findPhrase(sPhrase.trimmed(), nDeepScanPolicy);
}

void _CQueryItem::findPhrase(const QString& sPhrase, int nDeepScanPolicy)
{
    m_sFindPhrase = collapsed(sPhrase);
    if (nDeepScanPolicy == 1) {
        m_bTweakDeepScan = true;
    } else if (nDeepScanPolicy == 2) {
        m_bTweakDeepScan = false;
    } else if (nDeepScanPolicy == 0) {
        m_bTweakDeepScan = needDeepScan(m_sFindPhrase);
        if (m_bTweakDeepScan)
            qDebug() << "Deep scanning enabled for search phrase:" << sPhrase;
    }
}

QString _CQueryItem::findPhrase(bool bWildcardIfEmpty) const
{
    const QString s = collapsed(m_sFindPhrase);
    if (bWildcardIfEmpty && s.isEmpty()) {
        if (m_bMatchRegExp)
            return QStringLiteral(".*");
        if (m_bMatchPartialWords)
            return QStringLiteral("*");
    }
    return s;
}

bool _CQueryItem::needDeepScan(const QString& s)
{
    int nWide = 0;
    for (QChar c : s) {
        if (c.unicode() >= 0x80 && ++nWide >= 2)
            return true;
    }
    return false;
}
