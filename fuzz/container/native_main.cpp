// Runs the container's portable GoogleTest cases natively, under the sanitizers.
#include <gtest/gtest.h>

// A damaged container must never make the core ask for a huge block: past this, the sanitizer
// stops the run.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=256"; }

int main() { return ::testing::RunAll(); }
