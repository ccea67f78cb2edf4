// What the backlog's drawing and its controls share: the scroll-bar picture "frame4" with the
// source rectangles of its pieces. Main thread only.
#pragma once

#include <cstdint>

#include "gui/menu2/resources/frame_pictures.h"
#include "platform/kernel/types.h"

namespace tovrane::script {

struct BacklogPicture {
  menu2::texture_ptr texture;  // empty when "frame4" cannot be had
  std::int32_t width = 0, height = 0;
  RECT up{}, down{}, thumb{};  // image pixels
};
BacklogPicture backlog_picture();

}  // namespace tovrane::script
