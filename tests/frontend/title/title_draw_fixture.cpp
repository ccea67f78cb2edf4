// The title drawing tests' world.
#include "frontend/title/title_draw_fixture.h"

#include <algorithm>
#include <cmath>

#include "app/shell_state.h"
#include "device/d3d/shell_globals.h"
#include "device/ui/balloon.h"
#include "frontend/title/title_balloon.h"
#include "frontend/title/title_draw.h"
#include "frontend/title/title_flags.h"
#include "frontend/title/title_memory_menu.h"
#include "support/picture_files.h"

namespace title_test {
namespace {

using tovrane::D3DTexture;

// Goes through a PNG in memory, so the pixels take the path of a loaded picture. The vector holds
// four values per pixel, red, green, blue and alpha, row by row from the top. On failure the test
// is marked failed but goes on, and the result may be null.
D3DTexture* FromPixels(const int width, const int height, const std::vector<std::uint16_t>& rgba) {
  test_support::PngLayout layout;
  layout.width = width;
  layout.height = height;
  // Colour type 6 is PNG's true colour with alpha, which is why there are four values per pixel.
  layout.color_type = 6;
  const std::vector<std::uint8_t> png = test_support::MakePng(layout, rgba);
  D3DTexture* texture = nullptr;
  EXPECT_EQ(tovrane::D3D_CreateTextureFromMemory(png.data(), static_cast<UINT>(png.size()), &texture,
                                                 D3DFMT_A8R8G8B8),
            S_OK);
  return texture;
}

// Blends one colour channel, picked by the shift (16 red, 8 green, 0 blue), from a at t = 0 to b
// at t = 1. Adding 0.5 rounds to the nearest: from 0 to 255 at t = 0.5 gives 127.5 + 0.5 = 128.
std::uint16_t Mix(const std::uint32_t a, const std::uint32_t b, const int shift, const float t) {
  const float x = static_cast<float>((a >> shift) & 0xFF), y = static_cast<float>((b >> shift) & 0xFF);
  return static_cast<std::uint16_t>(x + (y - x) * t + 0.5f);
}

}  // namespace

void TitleDrawTest::SetUp() {
  // Comes first because the frame picture's path is built from the program folder that the base
  // class provides.
  ToplevelTest::SetUp();
  tovrane::frontend::test::ResetTitleShadowTint();
  tovrane::frontend::title_flags() = {};
  CBalloon::SetFramePicturePath(test_support::U16Path(program() / "bmp" / "frame0.png"));
}

// The base class is taken down last, after the menu, the balloon and the title data with its items
// have been let go.
void TitleDrawTest::TearDown() {
  tovrane::frontend::close_me_menu();
  tovrane::frontend::me_menu_state() = {};
  tovrane::frontend::me_item() = tovrane::frontend::kNoMeItem;
  tovrane::frontend::close_title_balloon();
  tovrane::frontend::release_title_data();
  tovrane::frontend::title_flags() = {};
  tovrane::frontend::test::ResetTitleShadowTint();
  CBalloon::SetFramePicturePath(u"");
  ToplevelTest::TearDown();
}

void TitleDrawTest::StartTitle(const UINT width, const UINT height) {
  // The device has to exist before a test makes pictures, and the title data before AddItem, which
  // uses it unchecked.
  StartDevice(width, height);
  tovrane::frontend::create_title_data();
}

// Width and height must be at least 24, twice the radius; below that the clamps would get a lower
// bound above their upper one.
D3DTexture* TitleDrawTest::Button(const int width, const int height, const std::uint32_t top_rgb,
                                  const std::uint32_t bottom_rgb) {
  std::vector<std::uint16_t> rgba;
  const float radius = 12.0f;
  for (int y = 0; y < height; ++y) {
    // A picture one row high would divide by zero, so it takes the top colour throughout.
    const float t = height > 1 ? static_cast<float>(y) / static_cast<float>(height - 1) : 0.0f;
    for (int x = 0; x < width; ++x) {
      // Distance outside the rounded rectangle's inner box: the corners are cut round.
      const float cx = std::clamp(x + 0.5f, radius, width - radius), cy = std::clamp(y + 0.5f, radius, height - radius);
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      // Opaque up to a distance of 11.5 and gone from 12.5, which smooths the round corners over
      // one pixel. Along a straight edge the outermost pixel centre is 11.5 away, so edges stay
      // solid.
      const float alpha = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
      // Pixels more than 9 away form the rim, three pixels wide on the straight edges.
      const bool rim = d > radius - 3.0f;
      const std::uint32_t top = rim ? 0xF0F0F0u : top_rgb, bottom = rim ? 0xA0A0A0u : bottom_rgb;
      rgba.push_back(Mix(top, bottom, 16, t));
      rgba.push_back(Mix(top, bottom, 8, t));
      rgba.push_back(Mix(top, bottom, 0, t));
      rgba.push_back(static_cast<std::uint16_t>(alpha * 255.0f + 0.5f));
    }
  }
  return FromPixels(width, height, rgba);
}

D3DTexture* TitleDrawTest::Backdrop() {
  std::vector<std::uint16_t> rgba;
  for (int y = 0; y < 720; ++y) {
    for (int x = 0; x < 1280; ++x) {
      const bool grid = x % 80 == 0 || y % 80 == 0;
      // The integer division gives four bands of 180 rows, from 96 to 168. The brightest blue is
      // 168 + 80 = 248, so no channel overflows.
      const std::uint16_t band = static_cast<std::uint16_t>(96 + (y / 180) * 24);
      rgba.push_back(grid ? 200 : band);
      rgba.push_back(grid ? 200 : static_cast<std::uint16_t>(band + 40));
      rgba.push_back(grid ? 200 : static_cast<std::uint16_t>(band + 80));
      rgba.push_back(255);
    }
  }
  return FromPixels(1280, 720, rgba);
}

std::int32_t TitleDrawTest::AddItem(const int x, const int y, const int width, const int height,
                                    const std::array<D3DTexture*, 3> pictures, const std::uint32_t flags,
                                    const std::int32_t layer) {
  tovrane::frontend::CTitleData* const data = tovrane::frontend::title_data();
  auto item = std::make_unique<tovrane::frontend::CTitleItem>();
  const double s = tovrane::ShellState().screen_scale;
  const RECT& screen = tovrane::ShellGlobals().ScreenRect;
  // On a 1920 x 1200 screen the scale is 1.5 and the game area starts at row 60, so an item at
  // (120, 120) sized 200 x 64 gets the rectangle 180, 240, 480, 336. Position and size are cut to
  // whole pixels separately.
  const LONG left = screen.left + static_cast<LONG>(x * s), top = screen.top + static_cast<LONG>(y * s);
  item->rect = {left, top, left + static_cast<LONG>(width * s), top + static_cast<LONG>(height * s)};
  item->textures = pictures;
  // The whole picture is the source, by its image size. A state without a picture keeps its
  // default rectangle.
  for (std::size_t k = 0; k < 3; ++k)
    if (pictures[k])
      item->src[k] = {0, 0, static_cast<LONG>(pictures[k]->image_width), static_cast<LONG>(pictures[k]->image_height)};
  item->flags = flags;
  item->layer = layer;
  data->items.push_back(std::move(item));
  // The index is what hover and selected hold, and it stays right as long as the list is not
  // rebuilt.
  return static_cast<std::int32_t>(data->items.size() - 1);
}

// An index out of range throws. The items live on the heap, so a reference survives further calls
// of AddItem.
tovrane::frontend::CTitleItem& TitleDrawTest::Item(const std::int32_t index) {
  return *tovrane::frontend::title_data()->items.at(static_cast<std::size_t>(index));
}

tovrane::frontend::TitleItemAnim TitleDrawTest::Record(const std::int32_t type, const float duration, const float time,
                                                       const std::array<float, 4> params, const std::int32_t curve,
                                                       const bool reverse, const std::int32_t mask) {
  tovrane::frontend::TitleItemAnim anim;
  anim.type = type;
  anim.duration = duration;
  anim.time = time;
  anim.params = params;
  anim.curve = curve;
  anim.reverse = reverse ? 1 : 0;
  anim.state_mask = mask;
  return anim;
}

// Draws outside the program's own frame loop and steps no clocks here, so a record placed at half
// its time is pictured at that time.
test_support::Picture TitleDrawTest::DrawItems(const std::uint32_t clear_colour) {
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  device->Clear(0, nullptr, D3DCLEAR_TARGET, clear_colour, 1.0f, 0);
  device->BeginScene();
  tovrane::frontend::draw_title_items();
  device->EndScene();
  return Frame();
}

}  // namespace title_test
