// GoogleTest with one QApplication for all tests, on the offscreen platform
// unless the environment names another.
#include "widgets/pictures.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setFont(AppFont(13));
    return RUN_ALL_TESTS();
}
