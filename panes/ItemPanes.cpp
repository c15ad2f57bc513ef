// Helpers shared by the item lists.
#include "panes/ItemPanes_p.h"

#include "core/HtmlUtils.h"
#include "core/LocalFile.h"
#include "model/DbItem.h"
#include "settings/AppSettings.h"
#include "widgets/FileIconUtils.h"
#include "widgets/QMsgBox.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QHash>
#include <QTreeWidget>

#include <cstring>

namespace item_panes {
namespace {
// Cache: docs/caches.md, file types and icons (these two).
QHash<QString, QString>& fileTypes()
{
    // The key is the extension exactly as the caller passes it, so two spellings of one extension
    // are two entries.
    static QHash<QString, QString> s_m;
    return s_m;
}

QHash<QString, QIcon>& fileIcons()
{
    static QHash<QString, QIcon> s_m;
    return s_m;
}
} // namespace

const QString& untitled()
{
    static const QString s = QStringLiteral("....");
    return s;
}

QString plainTooltip(const QString& sText)
{
    // Qt shows no tooltip for an empty text, but it would show an empty box for the bare markup.
    if (sText.isEmpty())
        return QString();
    return QStringLiteral("<html><body>%1</body></html>").arg(_CHtmlUtils::encode(sText));
}

bool isDefNoteTitle(const QString& sName)
{
    return _CLocalFile::titleOf(sName) == QLatin1String("_~_~_notes");
}

QString countStatus(const QString& sCaption, int nRows, int nSelected)
{
    if (nRows <= 0)
        return sCaption;
    // With the caption "Files" and 12 rows this gives "Files: 12" when none is selected, and
    // "Files: 3 / 12" when three are.
    return sCaption + (nSelected == 0 ? QStringLiteral(": %1").arg(nRows)
                                      : QStringLiteral(": %1 / %2").arg(nSelected).arg(nRows));
}

bool bytewiseLess(const QString& sA, const QString& sB)
{
    // strcmp compares bytes, so the order follows neither language nor case: "B" comes before "a".
    // The byte arrays are temporaries that last until the end of this expression, so the pointers
    // must not be kept.
    return std::strcmp(sA.toLocal8Bit().constData(), sB.toLocal8Bit().constData()) < 0;
}

QDateTime timeOfSecs(qint64 nSecs)
{
    return QDateTime::fromSecsSinceEpoch(nSecs);
}

QString fileTypeOf(const QString& sExt)
{
    const auto it = fileTypes().constFind(sExt);
    if (it != fileTypes().constEnd())
        return it.value();
    // Whatever the lookup returns is stored, an empty result too, so an extension is looked up
    // once until clearFileCaches is called.
    return fileTypes().insert(sExt, _CLocalFile::fileType(sExt)).value();
}

QIcon fileIconOf(const QString& sExt)
{
    const auto it = fileIcons().constFind(sExt);
    if (it != fileIcons().constEnd())
        return it.value();
    return fileIcons().insert(sExt, _CFileIconUtils::getFileIconBySuffix(sExt)).value();
}

void clearFileCaches()
{
    // Types and icons handed out earlier are copies and stay valid; rows already filled keep
    // theirs until they are filled again.
    fileTypes().clear();
    fileIcons().clear();
}

// Holds sorting and painting off while rows are added, and puts them back when it goes out of
// scope. The tree must outlive it. Use one at a time per tree: the end of an inner one would turn
// updates on for the outer one too.
_CBulkFill::_CBulkFill(QTreeWidget* pTree) : m_pTree(pTree), m_bSorting(pTree->isSortingEnabled())
{
    m_pTree->setAttribute(Qt::WA_OpaquePaintEvent, true);
    m_pTree->setUpdatesEnabled(false);
    // With sorting on, new rows could move to other places while they are still being filled.
    if (m_bSorting)
        m_pTree->setSortingEnabled(false);
}

_CBulkFill::~_CBulkFill()
{
    // The rows are sorted once, all together, while updates are still off, so the unsorted state
    // is never painted. The order of these two steps matters.
    if (m_bSorting)
        m_pTree->setSortingEnabled(true);
    m_pTree->setUpdatesEnabled(true);
    m_pTree->setAttribute(Qt::WA_OpaquePaintEvent, false);
}

_TMods modsOf(Qt::KeyboardModifiers nMods)
{
    // The comparison is exact: Shift with Control is Other, and so is no modifier at all.
    if (nMods == Qt::ShiftModifier)
        return _TMods::Shift;
    if (nMods == Qt::ControlModifier)
        return _TMods::Control;
    if (nMods == Qt::AltModifier)
        return _TMods::Alt;
    return _TMods::Other;
}

void setUpFlatList(QTreeWidget& xList)
{
    xList.setFocusPolicy(Qt::WheelFocus);
    xList.setAnimated(false);
    xList.setAlternatingRowColors(false);
    xList.setAllColumnsShowFocus(true);
    xList.setRootIsDecorated(false);
    xList.setEditTriggers(QAbstractItemView::NoEditTriggers);
    xList.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    xList.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    xList.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    xList.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    xList.setSelectionBehavior(QAbstractItemView::SelectRows);
    xList.setSelectionMode(QAbstractItemView::ExtendedSelection);
    xList.setFrameShape(QFrame::NoFrame);
    // With this policy the list only emits customContextMenuRequested; a menu appears only if the
    // owner connects to it.
    xList.setContextMenuPolicy(Qt::CustomContextMenu);
    const int nSide = _CDbItem::itemIconSize();
    xList.setIconSize(QSize(nSide, nSide));
}

void setDropActionByModifiers(QDragMoveEvent& xEvent)
{
    switch (modsOf(xEvent.keyboardModifiers())) {
    case _TMods::Shift:
        // Shift does not call accept(), so the event keeps the accepted state it came with.
        xEvent.setDropAction(Qt::IgnoreAction);
        break;
    case _TMods::Alt:
        xEvent.setDropAction(Qt::LinkAction);
        xEvent.accept();
        break;
    default:
        // Control, no modifier and combinations all end here as a copy. accept() keeps the action
        // just set, where acceptProposedAction() would put the proposed one back.
        xEvent.setDropAction(Qt::CopyAction);
        xEvent.accept();
        break;
    }
}

bool acceptNewAttachmentName(const _CDbItem& xDb, const QString& sNew, const QString& sNewFn,
                             const QString& sOldName)
{
    // The checks run from cheap to costly and the first that fails shows its message and ends the
    // call, so the user sees one box at most. Nothing is renamed here.
    if (sNew.isEmpty()) {
        QMsgBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.EmptyAttachmentName"),
                             QStringLiteral("Attachment file name can not be empty.")))
            .warning();
        return false;
    }
    if (!_CLocalFile::isFileNameValid(sNew)) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.InvalidAttachmentName"),
                                  QStringLiteral("Invalid attachment name input.")));
        xBox.m_vMsgLines << sNew << QString()
                         << g_xOpt.msgOf(
                                QStringLiteral("Prompt.Failure.InvalidAttachmentName2"),
                                QStringLiteral("The attachment file name does not accept the following "
                                               "characters:"))
                         << QStringLiteral("\\ / : * ? \" < > |");
        xBox.warning();
        return false;
    }
    // Names compare without regard to ASCII case: a new name that differs from the old one
    // only so finds the attachment itself, which is no other file in the way.
    auto foldAscii = [](const QString& s) {
        // Only A to Z change ("A", 65, becomes "a", 97). toLower() would also fold letters such as
        // "Ä", and two names that differ only there would wrongly skip the test below.
        QString sOut = s;
        for (QChar& c : sOut)
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                c = QChar(c.unicode() + 32);
        return sOut;
    };
    // "Report.txt" to "report.txt" skips the exists test, and so does an unchanged name. Without
    // an old name the test always runs.
    const bool bCaseOnly = !sOldName.isEmpty() && foldAscii(sNew) == foldAscii(sOldName);
    if (!bCaseOnly && xDb.exists(sNewFn)) {
        QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Warn.AttachmentNameExists"),
                                  QStringLiteral("The attachment file name already exists.")));
        xBox.m_vMsgLines << sNew;
        xBox.warning();
        return false;
    }
    return true;
}
} // namespace item_panes
