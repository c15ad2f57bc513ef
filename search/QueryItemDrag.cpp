// Writing and reading the saved-search drag data.
#include "search/QueryItemDrag.h"

#include <QStringList>

namespace {

// Turns saved searches into drag bytes and back. queryItemDragData escapes each database path and
// joins ids and paths with semicolons; parseQueryItemDragData splits at those semicolons first and
// unescapes each path afterwards.
QString escapedPath(QString s)
{
    // The percent sign goes first: "a;%" becomes "a;%25", then "a%3B%25". The other order would
    // escape the percent of a fresh "%3B" again.
    return s.replace(QLatin1Char('%'), QStringLiteral("%25"))
        .replace(QLatin1Char(';'), QStringLiteral("%3B"));
}

QString unescapedPath(const QString& s)
{
    QString sOut;
    sOut.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        const QStringRef sNext = s.midRef(i, 3);
        if (sNext.compare(QLatin1String("%25"), Qt::CaseInsensitive) == 0) {
            sOut += QLatin1Char('%');
            // Together with the loop's own step this skips all three characters, so "%253B" gives
            // "%3B" and is not decoded twice.
            i += 2;
        } else if (sNext.compare(QLatin1String("%3B"), Qt::CaseInsensitive) == 0) {
            sOut += QLatin1Char(';');
            i += 2;
        } else {
            sOut += s.at(i);
        }
    }
    return sOut;
}

} // namespace

QByteArray queryItemDragData(const QList<QPair<_TQueryID, QString>>& vSearches)
{
    QStringList v;
    for (const auto& x : vSearches)
        v << QString::number(x.first) << escapedPath(x.second);
    return v.join(QLatin1Char(';')).toUtf8();
}

bool parseQueryItemDragData(const QByteArray& xData, QList<QPair<_TQueryID, QString>>& vSearches)
{
    vSearches.clear();
    // Empty parts are kept so that an empty path still fills its place in the pair.
    const QStringList v = QString::fromUtf8(xData).split(QLatin1Char(';'), Qt::KeepEmptyParts);
    if (xData.isEmpty() || v.size() % 2 != 0)
        return false;
    for (int i = 0; i + 1 < v.size(); i += 2)
        vSearches.append(qMakePair(_TQueryID(v.at(i).toLongLong()), unescapedPath(v.at(i + 1))));
    return true;
}
