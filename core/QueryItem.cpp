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

} // namespace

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
