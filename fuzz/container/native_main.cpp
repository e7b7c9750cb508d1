// Runs the container's portable GoogleTest cases natively, under the sanitizers.
#include <gtest/gtest.h>

int main() { return ::testing::RunAll(); }
