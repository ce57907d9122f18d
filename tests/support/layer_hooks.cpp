// The unit tests run with the hooks the program installs at start-up, so code
// that reaches a higher folder behaves here as it does in the program; a test
// that needs a hook of its own sets it and puts the installed one back.
#include <gtest/gtest.h>

#include "app/startup.h"

namespace {

class LayerHooksEnvironment : public ::testing::Environment {
public:
    void SetUp() override { InstallLayerHooks(); }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new LayerHooksEnvironment);

}  // namespace
