// Building the common icons.
#include "settings/CommonIcons.h"

#include "settings/AppSettings.h"
#include "settings/UiIcons.h"

#include <QBitmap>
#include <QPixmap>

namespace {

// Fills the shared icon set from images looked up by key in the settings object. load first
// derives four pixel sizes from the settings, then assigns each icon at one of them, and finally
// builds the format-brush cursor and the blank icon. The object from commonIcons() holds null
// icons until load has run, and every later run overwrites them in place.
QIcon keyed(const _CAppSettings& xOpt, const char* pszKey, int n)
{
    return _CUiIcons::iconByKey(xOpt, QString::fromLatin1(pszKey), QSize(n, n));
}

// fromTheme gives a null icon when the platform theme lacks the name; the fallback then takes its
// place.
QIcon systemOr(const char* pszTheme, const QIcon& xFallback)
{
    const QIcon xIcon = QIcon::fromTheme(QString::fromLatin1(pszTheme));
    return xIcon.isNull() ? xFallback : xIcon;
}

} // namespace

_CCommonIcons& commonIcons()
{
    static _CCommonIcons s_xIcons;
    return s_xIcons;
}

void _CCommonIcons::load(const _CAppSettings& xOpt)
{
    const int C = xOpt.m_nAppUIIconSizeCommon;
    // The cast cuts off the fraction: a list icon size of 24 gives 19.2 and thus 19.
    const int L = static_cast<int>(0.8 * xOpt.m_nAppUIIconSizeListItem);
    const int B = static_cast<int>(0.8 * xOpt.m_nAppUIIconSizeButton);
    const int G = xOpt.m_nAppUIIconSizeBadge;

    m_icoOutlineRoot = keyed(xOpt, "Outline.Item.Root", C);
    m_icoOutlineBranch = keyed(xOpt, "Outline.Item.Branch", C);
    m_icoOutlineLeaf = keyed(xOpt, "Outline.Item.Leaf", C);
    // This must follow the keyed assignments, because those icons serve as the fallbacks.
    if (xOpt.m_bNavOutlineFileSystemIcons) {
        m_icoOutlineRoot = systemOr("drive-harddisk", m_icoOutlineRoot);
        m_icoOutlineBranch = systemOr("folder", m_icoOutlineBranch);
        // Tries text-plain first, then text-x-generic, then the keyed image.
        m_icoOutlineLeaf = systemOr("text-plain", systemOr("text-x-generic", m_icoOutlineLeaf));
    }
    m_icoIndicatorReminder = keyed(xOpt, "Outline.Indicator.Reminder", L);
    m_icoIndicatorAttachment = keyed(xOpt, "Outline.Indicator.Attachment", L);
    m_icoListKvxDb = keyed(xOpt, "List.Item.KvxDb", C);
    m_icoListItemLink = keyed(xOpt, "List.Item.ItemLink", C);
    m_icoListLabel = keyed(xOpt, "List.Item.Label", C);
    m_icoListThread = keyed(xOpt, "List.Item.Thread", C);
    m_icoListBookmark = keyed(xOpt, "List.Item.Bookmark", C);
    m_icoListQuery = keyed(xOpt, "List.Item.Query", C);
    m_icoRelationGroup = keyed(xOpt, "Relation.Item.Group", C);
    m_icoRelationAttachments = keyed(xOpt, "Relation.Item.Attachments", C);
    m_icoRelationAppliedLabels = keyed(xOpt, "Relation.Item.AppliedLabels", C);
    m_icoRelationItemLinks = keyed(xOpt, "Relation.Item.ItemLinks", C);
    m_icoRelationSymbolicLinks = keyed(xOpt, "Relation.Item.SymbolicLinks", C);
    m_icoRelationThreads = keyed(xOpt, "Relation.Item.Threads", C);
    m_icoRelationThread = keyed(xOpt, "Relation.Item.Thread", C);
    m_icoBranchExpand = keyed(xOpt, "Tree.Branch.Expand", B);
    m_icoBranchCollapse = keyed(xOpt, "Tree.Branch.Collapse", B);
    m_icoBadgeNewItem = keyed(xOpt, "Badge.NewItem", G);
    m_icoBadgeTrashed = keyed(xOpt, "Badge.Trashed", G);
    m_icoBadgeShortcut = keyed(xOpt, "Badge.Shortcut", G);
    m_icoClosePane = keyed(xOpt, "Btn.Close.Pane", C);
    m_icoDropdown = keyed(xOpt, "Btn.Dropdown", C);
    m_icoArrowLeft = keyed(xOpt, "Btn.Arrow.Left", C);
    m_icoArrowRight = keyed(xOpt, "Btn.Arrow.Right", C);

    const QPixmap xBrush = _CUiIcons::pixmapByKey(xOpt, QStringLiteral("Cursor.FormatBrush"), QSize(-1, -1));
    // The hot spot lies 3 pixels from the left and 7 from the top, so it depends on the brush
    // image; without an image the pointing hand is used.
    m_curFormatBrush = xBrush.isNull() ? QCursor(Qt::PointingHandCursor) : QCursor(xBrush, 3, 7);

    QPixmap xBlank(32, 32);
    // A new pixmap has undefined content; filling it with one colour and masking that same colour
    // makes every pixel transparent.
    xBlank.fill(Qt::white);
    xBlank.setMask(QBitmap(xBlank.createMaskFromColor(Qt::white)));
    // addPixmap adds to what the icon holds, so a reload has to start from an empty icon.
    m_icoBlank = QIcon();
    m_icoBlank.addPixmap(xBlank, QIcon::Normal, QIcon::Off);
}
