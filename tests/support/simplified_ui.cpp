// Every unit test starts in the program's own language, Simplified Chinese, whatever
// the test machine's display language; tests of other languages switch explicitly.
#include <gtest/gtest.h>

#include "i18n/ui_language.h"

namespace {

class SimplifiedUiEnvironment : public ::testing::Environment {
public:
    void SetUp() override { SetUiLanguage(0); }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new SimplifiedUiEnvironment);

}  // namespace
