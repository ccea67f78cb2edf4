// The camp layout constants, each computed in 32-bit reals as the screens were laid out.
#include "camp/camp_layout.h"

#include "tlib/rounding.h"

namespace tovrane::camp {
namespace {

camp_layout_t MakeLayout() {
  camp_layout_t layout{};
  layout.a = round_even_float(24.0f);
  layout.b = round_even_float(290.0f);
  layout.c = round_even_float(1216.0f - layout.b);
  layout.d = round_even_float(144.0f);
  layout.e = round_even_float(2.0f * round_even_float(448.0f));
  layout.f = round_even_float(720.0f - layout.d - 16.2f);
  layout.g = round_even_float((1280.0f - layout.e) * 0.5f);
  layout.h = round_even_float(20.4f);
  return layout;
}

}  // namespace

const camp_layout_t camp_layout = MakeLayout();

}  // namespace tovrane::camp
