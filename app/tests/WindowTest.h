// The main window as the app tests make it: the settings of a returning user with nothing
// to reopen, the window made with its deferred start-up step awaited, and databases opened
// from copies of the sample with any box of the opening answered by the test seam.
#pragma once

#include "app/Application.h"
#include "app/QMainWnd.h"
#include "app/tests/AwaitWindow.h"
#include "app/tests/TestFiles.h"
#include "model/DbItems.h"
#include "settings/AppSettings.h"
#include "widgets/UiResponder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>

#include <memory>

namespace app_test {

class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_xOpt.m_nLaunchCount = 5;
        g_xOpt.m_vMRUDBs.clear();
        g_xOpt.m_nMRUDBsAutoLoadMaxNum = 0;
        g_xOpt.m_bAppUIFrameMaximized = false;
        g_xOpt.m_bAppUIFullScreen = false;
        g_xOpt.m_nAppUIIdleMinutesToLock = 0;
    }
    // Every database is closed with the window.
    void TearDown() override
    {
        m_pWnd.reset();
        EXPECT_EQ(g_vDbItems.size(), 0);
    }
    void make()
    {
        ASSERT_TRUE(makeAndAwaitStartUp([this] { m_pWnd = std::make_unique<QMainWnd>(app(), nullptr); }));
    }
    static _CApplication* app() { return static_cast<_CApplication*>(QCoreApplication::instance()); }
    QDbView* open(const QString& sName, bool bReadonly = false)
    {
        _CUiResponder::_CScope xUi;
        return m_pWnd->openMountDb(sampleCopy(sName), bReadonly);
    }
    QAction* act(const char* psz) const { return m_pWnd->action(QLatin1String(psz)); }

    std::unique_ptr<QMainWnd> m_pWnd;
};

} // namespace app_test
