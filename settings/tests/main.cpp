// Test entry point: the settings tests need a Qt application (program folder, fonts).
#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication xApp(argc, argv);
    return RUN_ALL_TESTS();
}
