// Label-table reader, writer and path lookup.
#include "model/LabelRoot.h"

#include "core/LocalFile.h"

#include <QRegularExpression>

_CLabelItem* _CLabelRoot::itemOf(const QString& sPath)
{
    return const_cast<_CLabelItem*>(static_cast<const _CLabelRoot*>(this)->itemOf(sPath));
}

const _CLabelItem* _CLabelRoot::itemOf(const QString& sPath) const
{
    const QString sQualified = _CLocalFile::qualifyFilePath(sPath, QLatin1Char('/'));
    const QStringList vParts = sQualified.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const _CLabelItem* p = this;
    for (const QString& sPart : vParts) {
        p = p->childOf(sPart);
        if (!p)
            return nullptr;
    }
    return p;
}

void _CLabelRoot::unserialize(const QString& sText)
{
    static const QRegularExpression reLineEnds(QStringLiteral("[\\r\\n]+"));
    const QStringList vLines = sText.split(reLineEnds, Qt::SkipEmptyParts);
    int i = 0;
    while (i < vLines.size())
        i = unserializeSubtree(vLines, i);
}

QString _CLabelRoot::serialize() const
{
    QStringList vLines;
    serializeChildren(vLines, QString());
    return vLines.join(QStringLiteral("\r\n"));
}

int _CLabelRoot::removeItemRefs(qint64 nItemId)
{
    const int n = removeItemIdDeep(nItemId);
    if (n > 0)
        setModified();
    return n;
}

void _CLabelRoot::clear()
{
    for (_CLabelItem* p : *this)
        delete p;
    std::vector<_CLabelItem*>::clear();
}
