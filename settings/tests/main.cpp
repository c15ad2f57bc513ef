// Test entry point: the settings tests need a Qt application (program folder, fonts).
#include "testsupport/QuietAppStart.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const auto pApp = tarnel_test::makeQuietApp<QGuiApplication>(argc, argv);
    return RUN_ALL_TESTS();
}
