// A widget that draws a standard frame around its content rectangle, for the registry's drawing
// tests and its benchmark.
#pragma once

#include <array>
#include <memory>

#include "gui/menu2/appearance/frame_appearance.h"
#include "gui/menu2/widgets/widget.h"

namespace menu2_test {

class framed_widget_t : public menu2::CWidget {
 public:
  framed_widget_t(const float x, const float y, const float width, const float height)
      : CWidget(std::array<float, 2>{x, y}.data()) {
    const float size[2] = {width, height};
    frame = menu2::make_standard_frame_appearance(size);
    frame->SetScale(1.0f);
  }
  void Draw(const bool) override {
    frame->UpdateIfDirty();
    menu2::draw_param_t param(position[0], position[1], 1.0f, 1.0f);
    frame->Draw(param);
  }
  std::uint32_t Input(const menu2::input_event_t&, const std::uint32_t state) override { return state; }

  std::shared_ptr<menu2::CStandardFrameAppearance> frame;
};

}  // namespace menu2_test
