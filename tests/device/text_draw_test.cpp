// Drawing marked-up text into a 1280 x 720 frame, compared with a stored picture.
#include <cstdlib>
#include <filesystem>

#include "device/fonts/user_icon.h"
#include "support/golden_picture.h"
#include "text_fixture.h"

namespace {

using Frame32 = test_support::Picture;

// Paints 4-pixel squares: (0, 0) gives 0xFFD040 and (4, 0) gives 0x40C0FF. Neither value is the
// 0xFF8040 or 0xFFFFFF that the mark-up test counts, so unblended icon pixels add nothing to those
// counts.
std::uint32_t DrawChecker(int x, int y) { return ((x / 4 + y / 4) % 2) ? 0x40C0FF : 0xFFD040; }

class TextDrawTest : public TextTest {
 protected:
  void SetUp() override { StartText(1280, 720); }

  // Copies the render target into a system-memory surface, which the CPU can lock for reading.
  // GetRenderTargetData needs both surfaces to agree in size and format, so this works only with
  // the 1280 x 720 size and the default X8R8G8B8 back buffer set up above.
  Frame32 Frame() {
    IDirect3DSurface9* target = nullptr;
    EXPECT_EQ(device_->GetRenderTarget(0, &target), D3D_OK);
    IDirect3DSurface9* copy = nullptr;
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(1280, 720, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    EXPECT_EQ(device_->GetRenderTargetData(target, copy), D3D_OK);
    D3DLOCKED_RECT locked{};
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    Frame32 p;
    p.width = 1280;
    p.height = 720;
    p.pixels.resize(1280 * 720);
    // Rows are copied one at a time because Pitch may exceed the 5120 bytes of visible pixels; a
    // single block copy would then skew the picture.
    for (int y = 0; y < 720; ++y)
      std::memcpy(&p.pixels[static_cast<std::size_t>(y) * 1280], static_cast<BYTE*>(locked.pBits) + y * locked.Pitch,
                  1280 * 4);
    copy->UnlockRect();
    copy->Release();
    // GetRenderTarget added a reference to the target, so it is given back here.
    target->Release();
    // The top byte of an X8R8G8B8 pixel has no defined value, so it is forced to opaque to keep it
    // out of the comparison.
    for (std::uint32_t& px : p.pixels) px |= 0xFF000000u;
    return p;
  }

  // Saves the frame and compares it with the stored picture (a few anti-aliasing differences
  // between FreeType versions are allowed).
  // The text frames may differ from their references by a few anti-aliased edge pixels.
  void ExpectGolden(const Frame32& drawn, const std::string& name) {
    EXPECT_TRUE(test_support::MatchesGolden(drawn, name, 24, 1.0 / 400));
  }
};

TEST_F(TextDrawTest, MarkedUpLineWithAColourChangeAndAnIcon) {
  ASSERT_TRUE(D3DFont::LoadUserIcon(Picture("icons.bmp", 64, 64, DrawChecker).c_str(), 4, 4, 16));
  D3DFont* font = MakeFont(32);
  ASSERT_NE(font, nullptr);
  BeginTextScene();
  const std::u16string text = u"Text in [ff8040]orange{1}[] and \u65E5\u672C\u8A9E";
  EXPECT_EQ(font->Draw(40, 60, text.data(), text.data() + text.size()), S_OK);
  // The empty span after the icon ended the orange, so the draw finishes on the default colour.
  EXPECT_EQ(font->current_colour, 0xFFFFFFFFu);
  const std::u16string second = u"[80ff80]second line\nthird";
  EXPECT_EQ(font->Draw(40, 160, second.data(), second.data() + second.size()), S_OK);
  device_->EndScene();
  const Frame32 frame = Frame();
  // Some orange and some white text were drawn.
  int orange = 0, white = 0;
  // Only exact matches count: edge pixels blended with the 0x202040 background match neither
  // colour, so the totals come from fully covered pixels.
  for (const std::uint32_t px : frame.pixels) {
    orange += (px & 0xFFFFFF) == 0xFF8040;
    white += (px & 0xFFFFFF) == 0xFFFFFF;
  }
  EXPECT_GT(orange, 20);
  EXPECT_GT(white, 20);
  ExpectGolden(frame, "text_marked_up_line.png");
}

TEST_F(TextDrawTest, ColourSpansCarryTheDefaultAlphaAndThePendingColourStartsTheNextDraw) {
  D3DFont* font = MakeFont(20);
  ASSERT_NE(font, nullptr);
  BeginTextScene();
  font->default_colour = 0x80FFFFFF;
  const std::u16string open = u"[ff8080]A";
  EXPECT_EQ(font->Draw(10, 10, open.data(), open.data() + open.size()), S_OK);
  // The six digits give no alpha, so 0x80 comes from default_colour. The span is never closed, and
  // its colour is therefore still current after Draw returns.
  EXPECT_EQ(font->current_colour, 0x80FF8080u);
  // Handing the colour over by way of pending_colour makes the next Draw start with it. That text
  // has no mark-up of its own. Draw then resets pending_colour to 0, so the hand-over works once
  // and must be repeated for each further draw.
  font->pending_colour = font->current_colour;
  const std::u16string plain = u"B";
  EXPECT_EQ(font->Draw(10, 40, plain.data(), plain.data() + plain.size()), S_OK);
  EXPECT_EQ(font->pending_colour, 0u);
  EXPECT_EQ(font->current_colour, 0x80FF8080u);
  const std::u16string closed = u"[ff8080]A[]B";
  EXPECT_EQ(font->Draw(10, 70, closed.data(), closed.data() + closed.size()), S_OK);
  EXPECT_EQ(font->current_colour, 0x80FFFFFFu);
  device_->EndScene();
}

TEST_F(TextDrawTest, TextStartingRightOfTheTargetDrawsNothing) {
  D3DFont* font = MakeFont(24);
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  const std::u16string text = u"off screen";
  // The target is 1280 wide, so x = 1281 lies past its right edge. Draw still reports success, and
  // the ages checked below show that it left the cells untouched.
  EXPECT_EQ(font->Draw(1281, 10, text.data(), text.data() + text.size()), S_OK);
  device_->EndScene();
  for (std::size_t i = 0; i < font->Shared()->cells.size(); ++i) EXPECT_EQ(font->Shared()->cells[i].age, 0);
}

}  // namespace
