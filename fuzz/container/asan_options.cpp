// A damaged container must never make the core ask for a huge block: past this, the sanitizer
// stops the run of the container's native tests.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=256"; }
