#include <gtest/gtest.h>

#include "Platform/Application.h"
#include "support/TestSupport.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    InstallTestServices();
    int result = RUN_ALL_TESTS();
    // Forms and windows the tests left to the application go now, in order, not from a static
    // destructor while the process is already ending.
    Application->Done();
    return result;
}
