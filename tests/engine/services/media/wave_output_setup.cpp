// Linked into each test program that plays sound: OpenAL reads its configuration once, when it
// first starts in the process, so the wave backend and its file are chosen before any test runs,
// whichever test opens a device first.
#include "tests/engine/services/media/audio_test_support.h"

namespace {

[[maybe_unused]] const std::string& gWaveOutputPath = larch::testing::waveOutputPath();

}  // namespace
