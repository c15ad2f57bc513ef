// The model tests' main: an offscreen QApplication for everything that needs one (the
// progress indicator, message boxes), then GoogleTest.
#include "testsupport/QuietAppStart.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto pApp = tarnel_test::makeQuietApp<QApplication>(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
