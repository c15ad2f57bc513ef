// Entry point of the HTML editor tests: one QApplication, the settings loaded over the
// support folders of the run-time folder.
#include "HtmlEditTestEnv.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication xApp(argc, argv);
    htmledit_test::resetSettings();
    return RUN_ALL_TESTS();
}
