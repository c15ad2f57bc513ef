// Item-to-style assignments and their line reader and writer.
#include "model/InfoItemTextFormatting.h"

#include <QStringList>

// Keeps at most one style id per item in a map, with -1 standing for no style. Changes to single
// items go through setStyleId, which marks the table modified only when the map really changes;
// takeItemRefs and restoreItemRef use it to lift an item's assignment out as text and put it back.
// unserialize fills the map directly and leaves the table unmodified.
bool _CInfoItemTextFormatting::setStyleId(qint64 nItemId, qint64 nStyleId)
{
    if (nItemId == -1)
        return false;
    bool bRemoved = false;
    auto it = m_mStyleIds.find(nItemId);
    if (it != m_mStyleIds.end()) {
        if (it.value() == nStyleId)
            return false;
        m_mStyleIds.erase(it);
        setModified();
        bRemoved = true;
    }
    // With -1 the work ends at the erase above, so the result tells whether there was an entry to
    // remove.
    if (nStyleId == -1)
        return bRemoved;
    m_mStyleIds.insert(nItemId, nStyleId);
    setModified();
    return true;
}

void _CInfoItemTextFormatting::unserialize(const QString& sText)
{
    m_mStyleIds.clear();
    const QStringList vLines = sText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& sRaw : vLines) {
        // The split is at LF alone, so this also takes off the CR that serialize writes before it.
        // It strips outer tabs as well: a line with an empty field has no tab left and is skipped
        // below.
        const QString sLine = sRaw.trimmed();
        const int iTab = sLine.indexOf(QLatin1Char('\t'));
        if (iTab <= 0)
            continue;
        // Read as written, 64 bits; text that is no number reads as 0.
        const qint64 nItemId = sLine.left(iTab).toLongLong();
        const qint64 nStyleId = sLine.mid(iTab + 1).toLongLong();
        // The first line of an item wins.
        if (nItemId != -1 && nStyleId != -1 && !m_mStyleIds.contains(nItemId))
            m_mStyleIds.insert(nItemId, nStyleId);
    }
    setModified(false);
}

QString _CInfoItemTextFormatting::serialize() const
{
    QStringList v;
    for (auto it = m_mStyleIds.constBegin(); it != m_mStyleIds.constEnd(); ++it)
        v << QString::number(it.key()) + QLatin1Char('\t') + QString::number(it.value());
    return v.join(QStringLiteral("\r\n"));
}

QStringList _CInfoItemTextFormatting::takeItemRefs(qint64 nItemId)
{
    const qint64 nStyleId = styleIdOf(nItemId);
    // The style id is read before the entry goes, since setStyleId does not hand back the old
    // value.
    if (nStyleId == -1 || !setStyleId(nItemId, -1))
        return QStringList();
    return QStringList(QString::number(nStyleId));
}

bool _CInfoItemTextFormatting::restoreItemRef(qint64 nItemId, const QString& sKept)
{
    bool bOk = false;
    const qint64 nStyleId = sKept.toLongLong(&bOk);
    // setStyleId would replace a style given meanwhile, so an item that already has an entry is
    // turned away first.
    if (!bOk || nStyleId == -1 || m_mStyleIds.contains(nItemId))
        return false;
    return setStyleId(nItemId, nStyleId);
}
