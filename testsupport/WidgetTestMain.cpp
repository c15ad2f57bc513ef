// The shared main of the widget test programs (see WidgetTestMain.h).
#include "testsupport/WidgetTestMain.h"
#include "testsupport/QuietAppStart.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const tarnel_test::_CWidgetTestSetUp xSetUp = tarnel_test::widgetTestSetUp();
    // Set before the application is constructed, so that it starts with this style instead of the
    // desktop's.
    if (xSetUp.bFixedLook)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const auto pApp = tarnel_test::makeQuietApp<QApplication>(argc, argv);
    // A QFont needs the application object, so the font waits until here.
    if (xSetUp.bFixedLook) {
        QFont xFont(QStringLiteral("DejaVu Sans"));
        xFont.setPixelSize(12);
        QApplication::setFont(xFont);
    }
    if (xSetUp.fnPrepare && !xSetUp.fnPrepare())
        return 2;
    // The tests finish before pApp is destroyed on return.
    return RUN_ALL_TESTS();
}
