// Entry point of the pane tests: one QApplication (Fusion style, a fixed font), every
// setting at its default, the storage library of the run-time folder.
#include "core/KeyValEntries.h"
#include "settings/AppSettings.h"

#include "panes/tests/PanesTestEnv.h"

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
    if (!panes_test::loadQsf5())
        return 2;
    return RUN_ALL_TESTS();
}
