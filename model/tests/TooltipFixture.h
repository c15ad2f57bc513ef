// The fixture of the tooltip tests: settings at known values, one grey icon for every file
// type, and coloured badges.
#pragma once

#include "model/tests/MetaDbFixture.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "widgets/FileIconUtils.h"

#include <QFileIconProvider>

namespace model_test {
// Every file gets the same grey icon, so tests do not depend on the desktop's theme.
class _CFixedIconProvider : public QFileIconProvider
{
public:
    QIcon icon(const QFileInfo&) const override { return solidIcon(Qt::gray); }
};

class Tooltips : public MetaDbTest
{
protected:
    void SetUp() override
    {
        MetaDbTest::SetUp();
        // Text previews come through the index engine's parser (settings at their defaults).
        ASSERT_TRUE(initIndexing());
        g_xOpt.m_nIndexParseMaxFileSize =
            52428800; // the parser skips larger files ("Index.Parse.MaxFileSize")
        _CFileIconUtils::g_mFileIconsCache.clear();
        _CFileIconUtils::setIconProvider(&m_xProvider);
        g_xOpt.m_nAppTweakTooltipTextMaxLen = 800;
        g_xOpt.m_nAppTweakMaxImgSizeInTooltip = 600;
        g_xOpt.m_nAppUIIconSizeListItem = 16;
        g_xOpt.m_nAppUIIconSizeBadge = 10;
        g_xOpt.m_nAppUIIconSizeZoomLevel = 100;
        g_xOpt.m_uNavOutlineCalDatePosition = 0;
        g_xOpt.m_bAppTweakRevealDefNoteFn = false;
        g_xOpt.m_sAppUITooltipHighlightedForeColor.clear();
        g_xOpt.m_sAppUITooltipHighlightedBackColor.clear();
        g_xOpt.m_vExtsImages = QStringList{QStringLiteral("png"), QStringLiteral("bmp")};
        _CCommonIcons& x = commonIcons();
        m_xOldIcons = x;
        x.m_icoBadgeShortcut = solidIcon(Qt::red);
        x.m_icoOutlineLeaf = solidIcon(Qt::green);
        x.m_icoOutlineRoot = solidIcon(Qt::black);
        x.m_icoOutlineBranch = solidIcon(Qt::darkGray);
    }
    void TearDown() override
    {
        commonIcons() = m_xOldIcons;
        _CFileIconUtils::setIconProvider(nullptr);
        _CFileIconUtils::g_mFileIconsCache.clear();
    }
    _CFixedIconProvider m_xProvider;
    _CCommonIcons m_xOldIcons;
};
} // namespace model_test

using model_test::Tooltips;
