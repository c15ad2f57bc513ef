// Entry point of the editor tests: one QApplication (Fusion style, a fixed font), the
// settings at their defaults with the support folders of the run-time folder.
#include "EditorsTestEnv.h"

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
    editors_test::resetSettings();
    return RUN_ALL_TESTS();
}
