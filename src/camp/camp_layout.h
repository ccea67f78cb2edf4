// The camp screens' layout constants on the 1280 x 720 logical screen, made before the program
// starts from 32-bit reals and brought to the nearest whole number, ties to even.
#pragma once

namespace tovrane::camp {

struct camp_layout_t {
  float a;  // 24
  float b;  // 290
  float c;  // 1216 - b
  float d;  // 144
  float e;  // twice the whole number nearest 448
  float f;  // 720 - d - 16.2
  float g;  // (1280 - e) * 0.5
  float h;  // 20.4
};

extern const camp_layout_t camp_layout;

}  // namespace tovrane::camp
