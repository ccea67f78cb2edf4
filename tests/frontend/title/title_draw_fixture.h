// The title drawing tests' world on the top-level menus' one (program folder with the frame
// pictures, main window, software device): title data whose items the tests place themselves,
// with button pictures made in memory, and the balloon's frame. The drawing's and the title's
// states are emptied after each test.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "device/d3d/texture.h"
#include "frontend/menus/toplevel_fixture.h"
#include "frontend/title/title_items.h"

namespace title_test {

class TitleDrawTest : public toplevel_test::ToplevelTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the device at this size with fresh title data.
  void StartTitle(UINT width = 1280, UINT height = 720);
  // A picture of a rounded button, lit from the top colour to the bottom one; one reference.
  static tovrane::D3DTexture* Button(int width, int height, std::uint32_t top_rgb, std::uint32_t bottom_rgb);
  // A full-screen backdrop: bands of colour with a faint grid, 1280 x 720.
  static tovrane::D3DTexture* Backdrop();
  // An item at a logical rectangle (1280 x 720 layout, placed as the layout files place it)
  // with its pictures per state (none: that state has no picture); its index.
  static std::int32_t AddItem(int x, int y, int width, int height, std::array<tovrane::D3DTexture*, 3> pictures,
                              std::uint32_t flags = 0, std::int32_t layer = 1);
  static tovrane::frontend::CTitleItem& Item(std::int32_t index);
  static tovrane::frontend::TitleItemAnim Record(std::int32_t type, float duration, float time,
                                                 std::array<float, 4> params, std::int32_t curve = 1,
                                                 bool reverse = false, std::int32_t mask = 3);
  // The back buffer cleared, then the items drawn.
  test_support::Picture DrawItems(std::uint32_t clear_colour = 0xFF000000u);
};

}  // namespace title_test
