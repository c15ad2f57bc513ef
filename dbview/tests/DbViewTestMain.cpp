// Entry point of the view tests: one QApplication (Fusion style, a fixed font), every
// setting at its default (extension lists included), the storage library of the run-time
// folder.
#include "core/KeyValEntries.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"

#include "dbview/tests/DbViewTestEnv.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication xApp(argc, argv);
    QFont xFont(QStringLiteral("DejaVu Sans"));
    xFont.setPixelSize(12);
    QApplication::setFont(xFont);
    _CKeyValEntries xNone;
    g_xOpt._ddx_settings(xNone, true);
    g_xOpt.m_sAppPathSpecs = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/specs");
    // The HTML editor's page scripts and templates, from the run-time folder.
    g_xOpt.m_sAppPathScripts = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/scripts/");
    g_xOpt.m_sAppPathNewFiles = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/newfiles/");
    g_xOpt.m_sAppPathThemes = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/themes/");
    g_xOpt._validate_settings();
    if (!dbview_test::loadQsf5())
        return 2;
    return RUN_ALL_TESTS();
}
