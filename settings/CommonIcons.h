// The icons that panes, delegates and menus use all the time, built once from the
// button-icon table and rebuilt whenever the SVG icon colour changes.
#pragma once

#include <QCursor>
#include <QIcon>

class _CAppSettings;

class _CCommonIcons
{
public:
    // (Re)builds every icon in table order; a key or image that is missing leaves its icon
    // null. With "Nav.Outline.FileSystemIcons" the three outline icons come from the
    // platform's icon theme (drive, folder, text file), falling back to the keyed images.
    void load(const _CAppSettings& xOpt);

    QIcon m_icoOutlineRoot;
    QIcon m_icoOutlineBranch;
    QIcon m_icoOutlineLeaf;
    QIcon m_icoIndicatorReminder;
    QIcon m_icoIndicatorAttachment;
    QIcon m_icoListKvxDb;
    QIcon m_icoListItemLink;
    QIcon m_icoListLabel;
    QIcon m_icoListThread;
    QIcon m_icoListBookmark;
    QIcon m_icoListQuery;
    QIcon m_icoRelationGroup;
    QIcon m_icoRelationAttachments;
    QIcon m_icoRelationAppliedLabels;
    QIcon m_icoRelationItemLinks;
    QIcon m_icoRelationSymbolicLinks;
    QIcon m_icoRelationThreads;
    QIcon m_icoRelationThread;
    QIcon m_icoBranchExpand;
    QIcon m_icoBranchCollapse;
    QIcon m_icoBadgeNewItem;
    QIcon m_icoBadgeTrashed;
    QIcon m_icoBadgeShortcut;
    QIcon m_icoClosePane;
    QIcon m_icoDropdown;
    QIcon m_icoArrowLeft;
    QIcon m_icoArrowRight;
    QCursor m_curFormatBrush;
    QIcon m_icoBlank; // a fully transparent 32 x 32 image
};

// The program's one set, made on first use (after the application object exists).
_CCommonIcons& commonIcons();
