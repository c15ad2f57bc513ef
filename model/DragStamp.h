// The source identity of drag data. Every pane that writes the program's own formats
// (info items, attachments, labels) stamps the data with the database its entries belong
// to; every reader takes those formats only from data stamped with its own database, since
// storage paths and label paths repeat from one database to the next.
#pragma once

#include <QString>
#include <QStringList>

class QMimeData;
class _CDbItem;

class _CDragStamp
{
public:
    // The formats that name entries of one database.
    static const QString& infoItemsFormat();   // "application/kvx-infoitems"
    static const QString& attachmentsFormat(); // "application/kvx-attachments"
    static const QString& labelItemFormat();   // "application/kvx-labelitem"
    static const QStringList& dbFormats();

    // Marks the data as coming from xDb. The mark is a property of the data object in this
    // process: data that comes from another process never carries one.
    static void stamp(QMimeData& xData, const _CDbItem& xDb);
    // The data was stamped with this very database object (same object, same file).
    static bool isFrom(const QMimeData* pData, const _CDbItem* pDb);
    // The data carries one of the database formats.
    static bool hasDbFormat(const QMimeData* pData);
    // It carries one, but not from pDb: the reader must refuse the data.
    static bool isForeign(const QMimeData* pData, const _CDbItem* pDb)
    {
        return hasDbFormat(pData) && !isFrom(pData, pDb);
    }
};
