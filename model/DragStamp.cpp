// Stamping drag data with its database and checking the stamp.
#include "model/DragStamp.h"

#include "model/DbItem.h"

#include <QByteArray>
#include <QMimeData>
#include <QVariant>

namespace {
const char kStampProperty[] = "kvxSourceDb";

// The object and its file: an object that goes and a new one at the same address for
// another file never match.
QByteArray identityOf(const _CDbItem& xDb)
{
    return QByteArray::number(quintptr(&xDb), 16) + '\n' + xDb.dbFilePath().toUtf8();
}
} // namespace

const QString& _CDragStamp::infoItemsFormat()
{
    static const QString s = QStringLiteral("application/kvx-infoitems");
    return s;
}

const QString& _CDragStamp::attachmentsFormat()
{
    static const QString s = QStringLiteral("application/kvx-attachments");
    return s;
}

const QString& _CDragStamp::labelItemFormat()
{
    static const QString s = QStringLiteral("application/kvx-labelitem");
    return s;
}

const QStringList& _CDragStamp::dbFormats()
{
    static const QStringList v{infoItemsFormat(), attachmentsFormat(), labelItemFormat()};
    return v;
}

void _CDragStamp::stamp(QMimeData& xData, const _CDbItem& xDb)
{
    xData.setProperty(kStampProperty, identityOf(xDb));
}

bool _CDragStamp::isFrom(const QMimeData* pData, const _CDbItem* pDb)
{
    if (!pData || !pDb)
        return false;
    const QVariant v = pData->property(kStampProperty);
    return v.isValid() && v.toByteArray() == identityOf(*pDb);
}

bool _CDragStamp::hasDbFormat(const QMimeData* pData)
{
    if (!pData)
        return false;
    for (const QString& s : dbFormats()) {
        if (pData->hasFormat(s))
            return true;
    }
    return false;
}
