// The table of entries kept with trashed items: keeping, taking back, reading and writing.
#include "model/TrashKeptRefs.h"

#include <QDebug>

// Holds entries taken out of other tables as one flat list in keeping order. Lines are cleaned of
// line ends as they are kept, so that each fits on one line of the text form; taking and
// forgetting share one pass over the list, and rewriting works in place. These changes set the
// modified flag, while reading the text form leaves it alone.
void _CTrashKeptRefs::keep(qint64 nItemId, const QString& sEntry, const QString& sTable,
                           const QStringList& vLines)
{
    if (nItemId < 0 || sTable.isEmpty())
        return;
    const QString sCleanEntry = cleanTableField(sEntry);
    const QString sCleanTable = cleanTableField(sTable);
    for (const QString& sLine : vLines) {
        // The kept forms hold no line end; a TAB inside is the table's own field separator.
        QString s = sLine;
        s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (s.isEmpty())
            continue;
        m_vRefs.append(_CRef{nItemId, sCleanEntry, sCleanTable, s});
        setModified();
    }
}

QVector<_CTrashKeptRefs::_CRef> _CTrashKeptRefs::takeIf(const std::function<bool(const _CRef&)>& fn)
{
    QVector<_CRef> vTaken;
    QVector<_CRef> vLeft;
    for (const _CRef& x : qAsConst(m_vRefs))
        (fn(x) ? vTaken : vLeft).append(x);
    // Without a match the list and the modified flag stay untouched.
    if (!vTaken.isEmpty()) {
        m_vRefs.swap(vLeft);
        setModified();
    }
    return vTaken;
}

void _CTrashKeptRefs::rewriteLines(const QString& sTable, const std::function<bool(QString&)>& fn)
{
    for (_CRef& x : m_vRefs)
        if (x.sTable == sTable && fn(x.sLine))
            setModified();
}

int _CTrashKeptRefs::forgetIf(const std::function<bool(const _CRef&)>& fn)
{
    return takeIf(fn).size();
}

void _CTrashKeptRefs::readLinkEntryText(const QString& sText)
{
    const QStringList vLines = sText.split(QStringLiteral("\r\n"));
    for (const QString& sLine : vLines) {
        if (sLine.isEmpty())
            continue;
        // Only the first three TABs split the line, as the kept line may hold TABs of its own: "7
        // TAB TAB t TAB 1 TAB A" gives item 7, an empty entry, table t and the line "1 TAB A". An
        // empty table or kept line is refused.
        const int i1 = sLine.indexOf(QLatin1Char('\t'));
        const int i2 = i1 < 0 ? -1 : sLine.indexOf(QLatin1Char('\t'), i1 + 1);
        const int i3 = i2 < 0 ? -1 : sLine.indexOf(QLatin1Char('\t'), i2 + 1);
        bool bOk = false;
        const qint64 nId = i1 > 0 ? sLine.left(i1).toLongLong(&bOk) : -1;
        if (!bOk || nId < 0 || i3 < 0 || i3 == i2 + 1 || i3 + 1 >= sLine.size() ||
            sLine.contains(QLatin1Char('\r')) || sLine.contains(QLatin1Char('\n'))) {
            qWarning() << "Invalid trash-kept entry:" << sLine.left(256);
            continue;
        }
        m_vRefs.append(
            _CRef{nId, sLine.mid(i1 + 1, i2 - i1 - 1), sLine.mid(i2 + 1, i3 - i2 - 1), sLine.mid(i3 + 1)});
    }
}

QString _CTrashKeptRefs::linkEntryText() const
{
    QStringList v;
    v.reserve(m_vRefs.size());
    const QChar cTab = QLatin1Char('\t');
    for (const _CRef& x : m_vRefs)
        v << QString::number(x.nItemId) + cTab + x.sEntry + cTab + x.sTable + cTab + x.sLine;
    return v.join(QStringLiteral("\r\n"));
}
