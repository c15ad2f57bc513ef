// Entry point of the widget tests of the settings folder: they need a QApplication.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication xApp(argc, argv);
    return RUN_ALL_TESTS();
}
