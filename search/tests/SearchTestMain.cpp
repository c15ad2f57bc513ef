// Entry point of the search tests: one QApplication (Fusion style, a fixed font) for all,
// and the settings object at its defaults.
#include "core/KeyValEntries.h"
#include "settings/AppSettings.h"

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
    return RUN_ALL_TESTS();
}
