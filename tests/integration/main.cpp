// Entry point of the integration tests: a probe run when asked for one, else the
// tests (this main replaces gtest_main's, which the linker then leaves out).
#include <gtest/gtest.h>

#include "tests/integration/probe_child.h"

int main(int argc, char** argv) {
    int probe = RunProbeChild();
    if (probe >= 0) return probe;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
