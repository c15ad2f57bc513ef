// Helpers the item lists share: texts, byte-wise comparison, storage times, cached file
// types and icons per extension, and the modifier rule of drops.
#pragma once

#include "widgets/WaitCursor.h"

#include <QDateTime>
#include <QDropEvent>
#include <QIcon>
#include <QString>
#include <QStringList>

class QDragMoveEvent;
class QTreeWidget;
class _CDbItem;

namespace item_panes {
// Centred both ways (132), the alignment of the lists' date and size columns.
constexpr int kAlignCenter = Qt::AlignHCenter | Qt::AlignVCenter;

// The title shown for an item without one.
const QString& untitled();

// A plain text as a tooltip: HTML-escaped inside an HTML frame, so that markup in a name
// shows as typed; empty for an empty text.
QString plainTooltip(const QString& sText);

// The file is the item's default note by title: "_~_~_notes" without its last
// extension, exactly (a trashed note's title differs and lists like any file).
bool isDefNoteTitle(const QString& sName);

// A list's status: the caption, then ": n" with no row selected or ": s / n", nothing
// more for an empty list.
QString countStatus(const QString& sCaption, int nRows, int nSelected);

// Byte-wise order of the local 8-bit (UTF-8) forms: case-sensitive, no collation.
bool bytewiseLess(const QString& sA, const QString& sB);

// A storage time (seconds since 1970, signed 64-bit) as local date-time; 0 is the epoch.
QDateTime timeOfSecs(qint64 nSecs);

// The system's type description and icon of an extension (no dot), made once per
// extension: each first answer creates a probe file.
QString fileTypeOf(const QString& sExt);
QIcon fileIconOf(const QString& sExt);
// Forgets both caches (tests that replace the icon provider).
void clearFileCaches();

// Updates and painting off and sorting paused while many rows are added; all back when
// the guard goes (which sorts the list once), also when an exception passes. A list that
// does not sort is left unsorted, so that its header stays clickable.
class _CBulkFill
{
public:
    explicit _CBulkFill(QTreeWidget* pTree);
    ~_CBulkFill();
    _CBulkFill(const _CBulkFill&) = delete;
    _CBulkFill& operator=(const _CBulkFill&) = delete;

private:
    QTreeWidget* m_pTree;
    bool m_bSorting;
};

// The modifiers of a drag event, compared as a whole.
enum class _TMods { Shift, Control, Alt, Other };
_TMods modsOf(Qt::KeyboardModifiers nMods);
// Files and image data hovering over a list that takes them: exactly Shift drops nothing,
// exactly Alt makes shortcuts (link), anything else attachments (copy); the last two accept.
void setDropActionByModifiers(QDragMoveEvent& xEvent);
// Takes a drop of files and image data on the list of the item sQsfPath by the same rule:
// the files become shortcuts (addShortcuts) or attachments (addAttachments), the images
// attachments (keepImageDataAsAttachment). Sets the event's action and acceptance.
template <class TList>
void takeDroppedFiles(TList& xList, QDropEvent& xEvent, const QString& sQsfPath, const QStringList& vFiles,
                      const QStringList& vImages)
{
    Qt::DropAction nAction = Qt::IgnoreAction;
    if (!vFiles.isEmpty()) {
        switch (modsOf(xEvent.keyboardModifiers())) {
        case _TMods::Shift:
            break; // nothing is added
        case _TMods::Alt:
            emit xList.addShortcuts(sQsfPath, vFiles);
            nAction = Qt::LinkAction;
            break;
        default:
            emit xList.addAttachments(sQsfPath, vFiles);
            nAction = Qt::CopyAction;
            break;
        }
    }
    if (!vImages.isEmpty()) {
        emit xList.keepImageDataAsAttachment(vImages);
        if (nAction == Qt::IgnoreAction)
            nAction = Qt::CopyAction;
    }
    xEvent.setDropAction(nAction);
    xEvent.setAccepted(nAction != Qt::IgnoreAction);
}

// The widget settings the flat item lists share: wheel focus, no animation or alternating
// colours, focus across all columns, no root decoration or edit triggers, scroll bars as
// needed (per item vertically, per pixel horizontally), extended selection of whole rows,
// no frame, a custom context menu, and the list-item icon size.
void setUpFlatList(QTreeWidget& xList);
// The checks of a new attachment name, in order: not empty, none of the characters
// \/:*?"<>|, no file or folder at sNewFn other than the attachment sOldName itself (a
// change of letter case only). The first that fails shows its warning and gives false.
bool acceptNewAttachmentName(const _CDbItem& xDb, const QString& sNew, const QString& sNewFn,
                             const QString& sOldName);
} // namespace item_panes
