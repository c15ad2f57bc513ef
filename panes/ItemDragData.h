// The drag data of the four panes that start drags (outline, tag result list, attachment
// list, relation list): its formats, what each pane puts into it, the drag image and
// caption, the log line, and the reading of the list formats by the panes that accept
// drops. The data names no database: it is stamped with its database (model/DragStamp.h)
// and readers take the program's own formats only from their own database.
#pragma once

#include <QIcon>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QFont;
class QMimeData;
class QWidget;
class _CDbItem;

class _CItemDragData
{
public:
    // An info-item row: its storage path, its title ("...." when untitled) and icon.
    struct _CItemRow
    {
        QString sPath;
        QString sTitle;
        QIcon xIcon;
    };
    // An attachment row: the file name inside its item and the row icon.
    struct _CFileRow
    {
        QString sName;
        QIcon xIcon;
    };

    static const QString& uriListFormat();      // "text/uri-list"
    static const QString& urlsFormat();         // "application/kvx-urls"
    static const QString& mimeTypeNameFormat(); // "application/x-qt-mime-type-name"

    // The data of each pane; owned by the caller (a drag takes it over). Hyperlinks are
    // made with ids assigned where missing in a writable database.
    static QMimeData* makeOutlineData(_CDbItem& xDb, const QList<_CItemRow>& vRows);
    static QMimeData* makeTagResultsData(_CDbItem& xDb, const QList<_CItemRow>& vRows);
    static QMimeData* makeAttachmentListData(_CDbItem& xDb, const QString& sItemPath,
                                             const QList<_CFileRow>& vFiles);
    static QMimeData* makeRelationListData(_CDbItem& xDb, const QString& sItemPath,
                                           const QList<_CFileRow>& vFiles);

    // "Info items:" directly followed by the count; "Attachment(s): " and the count.
    static QString infoItemsCaption(int nRows);
    static QString attachmentsCaption(int nRows);
    // The drag image: at most 10 rows at the list icon size, opacity 0.7.
    static QPixmap dragImage(const QList<QPair<QString, QIcon>>& vRows, const QFont& xFont,
                             const QString& sCaption);
    // Writes "<label> (<format names>)" and runs the drag from the source pane with the
    // copy, move and link actions allowed and the hot spot at (0, 0). Takes the data.
    static void runDrag(QWidget* pSource, QMimeData* pData, const QPixmap& xImage, const QString& sLogLabel);

    // The entries of a list format: the UTF-8 text split at "\n", empty parts kept (a
    // missing format gives one empty entry).
    static QStringList readList(const QMimeData* pData, const QString& sFormat);
    // The whole text of a format decoded as UTF-8.
    static QString readText(const QMimeData* pData, const QString& sFormat);
    // "(" + the data's format names joined by ", " + ")".
    static QString formatNames(const QMimeData* pData);
    // Writes "<label> (<format names>)" unless the data lists the Qt type-name format.
    static void logEntering(const QString& sLogLabel, const QMimeData* pData);

    // A list format's text: entries joined by one line feed ("text/uri-list" excepted: Qt
    // keeps that one as a URL list and writes it as the URI-list standard has it). An entry holding a
    // carriage return or a line feed would read back as several entries: it is left out and logged.
    static QString joinList(const QStringList& vEntries, const QString& sFormat);

    // An outside file dropped to be attached counts only when it is a regular file itself
    // (a link is not followed; folders, devices and FIFOs are refused); a refused path is
    // logged under sLogLabel (none when empty) with the reason.
    static bool isRegularFileToAttach(const QString& sPath, const QString& sLogLabel);

    // The database hyperlink of an item or one of its files; empty when none can be made.
    static QString hyperlinkOf(_CDbItem& xDb, const QString& sItemPath, const QString& sFileName,
                               const QString& sItemText);
};
