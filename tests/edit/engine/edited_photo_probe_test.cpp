// The viewer's effect-backend probe when the system refuses its thread: it
// neither throws nor holds the exit, and the backend is still chosen when the
// first edited photo asks for it.
#include <gtest/gtest.h>

#include <chrono>

#include "base/worker_threads.h"
#include "edit/engine/edited_photo.h"
#include "edit/engine/effect_backend.h"

namespace {

// This is the test program's one call of PrepareEditedPhotoDrawing: only the first counts.
TEST(EditedPhotoProbe, ARefusedThreadLeavesTheChoiceToTheFirstEditedPhoto) {
    SetThreadStartRefusedForTesting(true);
    EXPECT_FALSE(PrepareEditedPhotoDrawing());
    SetThreadStartRefusedForTesting(false);
    EXPECT_TRUE(FinishEditedPhotoPreparation(std::chrono::steady_clock::now()));
    EXPECT_FALSE(ChosenEffectBackend().reason.empty());
}

}  // namespace
