// A test window whose procedure hands every message to the input object first, as the main
// window does, with the input object created for it.
#pragma once

#include <gtest/gtest.h>

#include "device/input/input_state.h"
#include "platform/input/game_pads.h"
#include "platform/windows/windows.h"

namespace input_test {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Dispatches everything waiting in the queue.
  void Drain();
  // Advances the running time and polls.
  HRESULT PollAt(double seconds);
  tovrane::DIApplication& In() { return *tovrane::DIApplication::Instance(); }
  HWND window_ = nullptr;
};

// SDL scan codes (USB usage numbers).
constexpr int kSdlA = 4;
constexpr int kSdlEnter = 40;
constexpr int kSdlKeypadEnter = 88;
constexpr int kSdlLeftShift = 225;
constexpr int kSdlRightShift = 229;

}  // namespace input_test
