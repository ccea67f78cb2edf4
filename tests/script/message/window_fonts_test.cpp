// The window fonts and the log's font cache: the equality rules, finding a font (the cache, then
// the window's font) and the trim that keeps the four used last.
#include "script/message/window_fonts.h"

#include <gtest/gtest.h>

#include "app/message_font.h"
#include "device/fonts/d3d_font.h"
#include "message_fixture.h"
#include "tlib/releaser.h"

namespace window_fonts_test {

using namespace tovrane::script;

namespace {

using message_test::MessageTest;

FontDescription Description(const LONG height, const char16_t* face = u"DejaVu Sans") {
  FontDescription d{};
  d.logfont.lfHeight = height;
  d.logfont.lfWeight = 400;
  std::char_traits<char16_t>::copy(d.logfont.lfFaceName, face, std::char_traits<char16_t>::length(face) + 1);
  return d;
}

struct EqualCase {
  const char* name;
  void (*change)(FontDescription&);
  bool equal;
};

class FontEqualTest : public MessageTest, public ::testing::WithParamInterface<EqualCase> {};

TEST_P(FontEqualTest, ComparesTheDescribedFields) {
  FontDescription a = Description(20), b = Description(20);
  GetParam().change(a);
  EXPECT_EQ(font_desc_equal(a, b), GetParam().equal);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, FontEqualTest,
    ::testing::Values(EqualCase{"Same", [](FontDescription&) {}, true},
                      EqualCase{"Flags", [](FontDescription& d) { d.flags = 2; }, false},
                      EqualCase{"Height", [](FontDescription& d) { d.logfont.lfHeight = 21; }, false},
                      EqualCase{"Weight", [](FontDescription& d) { d.logfont.lfWeight = 700; }, false},
                      EqualCase{"Italic", [](FontDescription& d) { d.logfont.lfItalic = 1; }, false},
                      EqualCase{"Underline", [](FontDescription& d) { d.logfont.lfUnderline = 1; }, false},
                      EqualCase{"StrikeOut", [](FontDescription& d) { d.logfont.lfStrikeOut = 1; }, false},
                      EqualCase{"Face", [](FontDescription& d) { d.logfont.lfFaceName[0] = u'X'; }, false},
                      EqualCase{"Width", [](FontDescription& d) { d.logfont.lfWidth = 9; }, true},
                      EqualCase{"Scale", [](FontDescription& d) { d.scale = 2.0f; }, true},
                      EqualCase{"HeightZeroWithoutWindowFont",
                                [](FontDescription& d) { d.logfont.lfHeight = 0; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageTest, HeightZeroStandsForTheWindowFontsHeight) {
  tovrane::MessageFontRecord() = Description(10);
  ASSERT_TRUE(window_font_ensure());
  const FontDescription& own = current_message_window().font->Shared()->description;
  ASSERT_EQ(own.logfont.lfHeight, 27);
  FontDescription zero = own;
  zero.logfont.lfHeight = 0;
  EXPECT_TRUE(font_desc_equal(zero, own));
  EXPECT_EQ(font_cache_find(zero), current_message_window().font);
}

TEST_F(MessageTest, RefreshCopiesTheFontsDescriptionWhenFollowingTheDefault) {
  tovrane::MessageFontRecord() = Description(10);
  message_windows()[0].font_desc.logfont.lfHeight = 99;
  window_font_refresh();
  ASSERT_NE(current_message_window().font, nullptr);
  EXPECT_EQ(message_windows()[0].font_desc.logfont.lfHeight, 27);
  message_windows()[0].font_follows_default = 0;
  message_windows()[0].font_desc.logfont.lfHeight = 99;
  window_font_refresh();
  EXPECT_EQ(message_windows()[0].font_desc.logfont.lfHeight, 99);
}

TEST_F(MessageTest, FifthFontTrimsToTheFourUsedLast) {
  // Stamps come from the process clock as it runs: each font made after the one before. (A manual
  // clock set ahead of the real one would hold the process clock still for the tests after this.)
  std::vector<FontRef> fonts;
  for (int i = 0; i < 5; ++i) {
    FontDescription d = Description(12 + i);
    D3DFont* made = nullptr;
    D3DFont::CreateShared(&made, d, 0);
    ASSERT_NE(made, nullptr);
    fonts.emplace_back(made, smart_ptr::releaser_t{});
    font_cache_add(fonts.back());
  }
  // The first font used again: the second is now the oldest.
  EXPECT_EQ(font_cache_find(fonts[0]->Shared()->description), fonts[0]);
  font_cache_trim();
  EXPECT_EQ(font_cache_size(), 4u);
  EXPECT_EQ(font_cache_find(fonts[1]->Shared()->description), nullptr);
  EXPECT_EQ(font_cache_find(fonts[0]->Shared()->description), fonts[0]);
  font_cache_trim();
  EXPECT_EQ(font_cache_size(), 4u);
  font_cache_clear();
  EXPECT_EQ(font_cache_size(), 0u);
}

}  // namespace

}  // namespace window_fonts_test
