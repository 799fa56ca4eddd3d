#include "RunAgain.h"

#include <QApplication>
#include <gtest/gtest.h>

// Window tests run offscreen unless the caller chose a display.
int main(int argc, char** argv)
{
    testsupport::RunAgain again(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return again.exitCode(RUN_ALL_TESTS());
}
