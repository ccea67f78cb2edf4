// The scene metrics the message windows are laid out with, read from the shell's screen record:
// the scale, the base text height B, the line height P and pitch Q, the scene rectangle and the
// back buffer's size. Main thread only.
#pragma once

#include <cstdint>

#include "platform/kernel/types.h"

namespace tovrane::script {

struct MessageMetrics {
  double scale = 1.0;      // min(width / 1280, height / 720)
  std::int32_t base = 25;  // B = (int)(25 x scale)
  std::int32_t line = 27;  // P = (int)(B x 1.1)
  std::int32_t pitch = 39;  // Q = (int)(P x 1.45)
  RECT scene{};            // the 1280 x 720 screen scaled and centred in the back buffer
  std::int32_t width = 0;  // W, the back buffer's width
  std::int32_t height = 0;
};

// P and Q from a base height.
std::int32_t line_height_of(std::int32_t base);
std::int32_t line_pitch_of(std::int32_t line);

// The metrics of the moment.
MessageMetrics message_metrics();

}  // namespace tovrane::script
