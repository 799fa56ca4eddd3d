#include "RunAgain.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Core tests run with a plain event loop: timers and yields need an
// application object, but nothing here opens a window.
int main(int argc, char** argv)
{
    testsupport::RunAgain again(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return again.exitCode(RUN_ALL_TESTS());
}
