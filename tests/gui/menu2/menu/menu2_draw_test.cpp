// The menu control's drawing: the hooks, what a mask-only draw shows, the cursor only in view,
// no captions in an empty caption row, the default item drawing's outline and punctuation rule,
// and golden pictures of a two-group menu at 1280 x 720 and at 1920 x 1080.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "gui/menu2/menu/default_draw.h"
#include "gui/menu2/menu/menu2.h"
#include "gui/menu2_fixture.h"
#include "tlib/language/language_document.h"
#include "tlib/language/localize.h"

namespace {

using menu2::CMenu2;
using menu2::CMenu2Item;
using menu2_test::Menu2Test;

// Appearances that count their draws.
class counted_frame_t : public menu2::CStandardFrameAppearance {
 public:
  using CStandardFrameAppearance::CStandardFrameAppearance;
  // Counts, then hands on to the standard drawing, so the counted frame still draws like a normal
  // one.
  void Draw(menu2::draw_param_t& param) override {
    ++draws;
    CStandardFrameAppearance::Draw(param);
  }
  int draws = 0;
};

class counted_cursor_t : public menu2::CStandardCursorAppearance {
 public:
  // Works out the alpha before the standard drawing runs, from the state at that moment. With
  // no_blink it is the top byte of the first quad colour, otherwise the alpha of the current
  // state's colour passed through BlinkAlpha at the current blink time. The blink tests read these
  // numbers and not pixels.
  void Draw(menu2::draw_param_t& param) override {
    ++draws;
    const std::uint32_t colour = colors[state];
    alphas.push_back(no_blink ? quad_colors[0] >> 24 : BlinkAlpha(colour >> 24, blink_time));
    CStandardCursorAppearance::Draw(param);
  }
  int draws = 0;
  std::vector<std::uint32_t> alphas;  // the alpha of each draw
};

class MenuDrawTest : public Menu2Test {
 protected:
  void SetUp() override {
    Menu2Test::SetUp();
    // A fatal failure in SetUp makes the test framework skip the test body, so no test draws text
    // without GDI+.
    ASSERT_TRUE(GdiplusStartupShared());
  }
  // The order matters: the menu and its appearances go first, then the cached fonts, and GDI+ is
  // shut down only when no font is left that uses it. The base fixture is torn down last.
  void TearDown() override {
    menu_.reset();
    frame_.reset();
    cursor_.reset();
    D3DFont::ReleaseAll();
    GdiplusShutdownShared();
    INTERNATIONAL::test::OverrideLocalizeInfo(nullptr);
    Menu2Test::TearDown();
  }
  // A one-group menu of `rows` items, 4 rows high, with counting frame and cursor and a
  // drawing callback that records the cells it was given.
  void MakeMenu(const int rows) {
    const float position[2] = {100.0f, 100.0f};
    const float size[2] = {300.0f, 100.0f};
    menu_ = menu2::make_menu2_ptr(position, size);
    menu_->SetGroupCount(1);
    for (int r = 0; r < rows; ++r) menu_->GetCurrentItems().emplace_back(0u, u"item", any::CAny());
    // Rows of 25 pixels in a menu 100 high make the four visible rows the tests count on.
    menu_->SetCellSize(0.0f, 25.0f);
    frame_ = std::make_shared<counted_frame_t>(size);
    // The menu and the fixture share the frame, and likewise the cursor below, so a test can read
    // the counters after each draw.
    menu_->frame_appearance = frame_;
    cursor_ = std::make_shared<counted_cursor_t>();
    menu_->SetCursorAppearance(cursor_);
    // Takes the place of the default item drawing and captures the fixture, which is why TearDown
    // drops the menu while the fixture still exists.
    menu_->draw_item = [this](const CMenu2&, const CMenu2Item::SDrawParam& p) { cells_.push_back(p.position); };
  }

  menu2::menu2_ptr menu_;
  std::shared_ptr<counted_frame_t> frame_;
  std::shared_ptr<counted_cursor_t> cursor_;
  std::vector<CMenu2::grid_t> cells_;
};

TEST_F(MenuDrawTest, AFalsePreDrawDrawsNothingNotEvenThePostDrawHook) {
  StartDevice();
  MakeMenu(10);
  int posts = 0;
  menu_->pre_draw = [](const CMenu2&, bool) { return false; };
  menu_->post_draw = [&posts](const CMenu2&, bool) { ++posts; };
  menu_->Draw(false);
  EXPECT_EQ(frame_->draws, 0);
  EXPECT_EQ(cursor_->draws, 0);
  EXPECT_TRUE(cells_.empty());
  EXPECT_EQ(posts, 0);
  // The second draw is the control: with a true answer the same menu does draw, so the zeros above
  // come from the hook.
  menu_->pre_draw = [](const CMenu2&, bool) { return true; };
  menu_->Draw(false);
  EXPECT_EQ(frame_->draws, 1);
  EXPECT_EQ(posts, 1);
}

TEST_F(MenuDrawTest, OnlyVisibleCellsAreDrawn) {
  StartDevice();
  MakeMenu(10);
  menu_->Draw(false);
  EXPECT_EQ(cells_, std::vector<CMenu2::grid_t>({{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
  cells_.clear();
  // 75 pixels are three rows of 25, so rows 3 to 6 fill the view and rows 0 to 2 are left out.
  menu_->SetScroll(0.0f, 75.0f);
  menu_->Draw(false);
  EXPECT_EQ(cells_, std::vector<CMenu2::grid_t>({{0, 3}, {0, 4}, {0, 5}, {0, 6}}));
}

TEST_F(MenuDrawTest, ACursorScrolledOutOfViewIsNotDrawn) {
  StartDevice();
  MakeMenu(10);
  menu_->Draw(false);
  EXPECT_EQ(cursor_->draws, 1);
  // The cursor is still on row 0, above the visible rows 3 to 6, so the count stays at 1. Row 5
  // below lies in view, and the next draw counts again.
  menu_->SetScroll(0.0f, 75.0f);
  menu_->Draw(false);
  EXPECT_EQ(cursor_->draws, 1);
  EXPECT_TRUE(menu_->SetCursorPos({0, 5}, false));
  menu_->Draw(false);
  EXPECT_EQ(cursor_->draws, 2);
}

// Frames of 1/60 s through the registry: a draw must not restart the blink, a cursor move must.
TEST_F(MenuDrawTest, TheCursorBlinksThroughTheRegistryAndAMoveRestartsIt) {
  StartDevice();
  MakeMenu(4);
  const auto blue_at_cursor = [this] {
    // The target is cleared to black before the frame, so the blue read afterwards comes from this
    // frame's drawing and not from the one before.
    Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    RunFrame(1.0 / 60.0);
    // Pixel (250, 112) is the middle of row 0: the menu starts at (100, 100), is 300 wide, and the
    // row is 25 high. The index assumes a frame 1280 pixels wide; the mask keeps the blue byte.
    return Frame().pixels[112 * 1280 + 250] & 0xFF;
  };
  const std::uint32_t first_blue = blue_at_cursor();
  ASSERT_TRUE(menu_->IsFocused());
  // Frames 2 to 47 are 46 draws; with the first call and the next one to the lambda that makes the
  // 48 alphas checked below, one for each frame.
  for (int frame = 2; frame <= 47; ++frame) RunFrame(1.0 / 60.0);
  const std::uint32_t faded_blue = blue_at_cursor();  // 48 frames: 0.8 s, near pi / 4
  ASSERT_EQ(cursor_->alphas.size(), 48u);
  EXPECT_EQ(cursor_->alphas.front(), 255u);
  EXPECT_LE(*std::min_element(cursor_->alphas.begin(), cursor_->alphas.end()), 2u);
  // The faded blue has to lie more than 0x60, or 96 levels, under the first one, so a slight
  // change in the picture does not pass as a blink.
  EXPECT_LT(faded_blue + 0x60, first_blue);
  // Runs on to frame 94, which is 94 / 60 = 1.567 s, close to pi / 2 = 1.571 s.
  for (int frame = 49; frame <= 94; ++frame) RunFrame(1.0 / 60.0);
  EXPECT_GE(cursor_->alphas.back(), 250u);  // pi / 2: full again

  // Another half second takes the cursor part of the way down again. The ASSERT below makes sure
  // of it, since a 255 after the move proves a restart only if the alpha was low before.
  for (int frame = 0; frame < 30; ++frame) RunFrame(1.0 / 60.0);
  ASSERT_LT(cursor_->alphas.back(), 200u);
  EXPECT_TRUE(menu_->SetCursorPos({0, 1}, false));
  RunFrame(1.0 / 60.0);
  EXPECT_EQ(cursor_->alphas.back(), 255u);
}

TEST_F(MenuDrawTest, AnUnfocusedMenusCursorDoesNotBlink) {
  StartDevice();
  MakeMenu(4);
  // The alpha byte is 0xff, which matches the 255 that the loop at the end expects of a cursor
  // that does not blink.
  cursor_->colors[2] = 0xff0000a0;
  const auto other = menu2_test::MakeWidget(600.0f, 100.0f);
  Registry().NewTopGroup(other.get());  // a group above the menu's takes the focus
  RunFrame(0.0);
  ASSERT_FALSE(menu_->IsFocused());
  // 47 frames are about 0.78 s, long enough for a focused cursor to fade almost to nothing, so a
  // blink would show up in the alphas.
  for (int frame = 0; frame < 47; ++frame) RunFrame(1.0 / 60.0);
  // Without this check the loop below would pass on an empty list, when the cursor had not been
  // drawn at all.
  ASSERT_FALSE(cursor_->alphas.empty());
  for (const std::uint32_t alpha : cursor_->alphas) EXPECT_EQ(alpha, 255u);
}

TEST_F(MenuDrawTest, AMaskOnlyDrawShowsFrameAndPartsButNeitherCursorNorItems) {
  StartDevice();
  MakeMenu(10);
  // Starts false, so it can become true only if the hook ran and was told that this is a mask-only
  // draw.
  bool post_mask = false;
  menu_->post_draw = [&post_mask](const CMenu2&, const bool mask_only) { post_mask = mask_only; };
  menu_->Draw(true);
  EXPECT_EQ(frame_->draws, 1);
  EXPECT_EQ(frame_->backdrop_suppressed, 1);
  EXPECT_EQ(menu_->vertical_bar_shown, 1);
  EXPECT_EQ(cursor_->draws, 0);
  EXPECT_TRUE(cells_.empty());
  EXPECT_TRUE(post_mask);
}

TEST_F(MenuDrawTest, CaptionsAreDrawnOnlyInACaptionRow) {
  StartDevice();
  MakeMenu(2);
  menu_->SetGroupCaption(0, CMenu2Item(0, u"Caption", any::CAny()));
  menu_->Draw(false);
  // A caption arrives in the item callback as row -1 of its group, and it is the last cell
  // recorded.
  EXPECT_EQ(cells_.back(), (CMenu2::grid_t{0, -1}));
  cells_.clear();
  // Only the height of the caption row goes to 0; the caption itself stays in the group, and still
  // no cell with row -1 is drawn.
  menu_->caption_cell_size[1] = 0.0f;
  menu_->Draw(false);
  EXPECT_EQ(cells_, std::vector<CMenu2::grid_t>({{0, 0}, {0, 1}}));
}

TEST(DefaultDraw, OpaqueTextGetsOutlineAlpha90AndFainterTextAFainterOutline) {
  EXPECT_EQ(menu2::OutlineAlpha(255), 90u);
  EXPECT_EQ(menu2::OutlineAlpha(0), 0u);
  // The outline fades faster than the text: half the text alpha would give 45 on a straight line,
  // but the result is 14.
  EXPECT_EQ(menu2::OutlineAlpha(0x80), 14u);
  float offsets[8][2];
  menu2::OutlineOffsets(48.0f, offsets);
  // The eight offsets are symmetric at their ends: at size 48 the first reaches 1.84 to the left
  // and the last 1.84 down.
  EXPECT_FLOAT_EQ(offsets[0][0], -1.84f);
  EXPECT_FLOAT_EQ(offsets[7][1], 1.84f);
}

TEST(DefaultDraw, ThePunctuationRuleFollowsTheLanguageSwitch) {
  INTERNATIONAL::LocalizeInfoEx info;
  INTERNATIONAL::ApplyLanguageSettings(info, nlohmann::json{{"tag", "ja-JP"}, {"punctuation", true}});
  // The override keeps a pointer to this local: the later change of info.punctuation takes effect
  // without a new call. It therefore has to be cleared before the test returns.
  INTERNATIONAL::test::OverrideLocalizeInfo(&info);
  // The full-width mark at the end becomes its ASCII form. Spaces after the mark are kept and do
  // not stop the change, as the next case shows, while a mark inside the text stays.
  EXPECT_EQ(menu2::ApplyPunctuationRule(u"\u7D42\u308F\u308A\u3002", menu2::kItemPunctuation), u"\u7D42\u308F\u308A.");
  EXPECT_EQ(menu2::ApplyPunctuationRule(u"Why\uff1f  ", menu2::kItemPunctuation), u"Why?  ");
  EXPECT_EQ(menu2::ApplyPunctuationRule(u"A\u3002B", menu2::kItemPunctuation), u"A\u3002B");
  // The text is one line to the rule: a mark after a line break stays, a break after the mark is space.
  EXPECT_EQ(menu2::ApplyPunctuationRule(u"A\nB\u3002", menu2::kItemPunctuation), u"A\nB\u3002");
  EXPECT_EQ(menu2::ApplyPunctuationRule(u"B\u3002\n", menu2::kItemPunctuation), u"B.\n");
  // Both switches are needed: here the language asks for the rule but the item flag is missing,
  // and below the flag is there but the language setting is off.
  EXPECT_EQ(menu2::ApplyPunctuationRule(u"\u7D42\u308F\u308A\u3002", 0), u"\u7D42\u308F\u308A\u3002");
  info.punctuation = 0;
  EXPECT_EQ(menu2::ApplyPunctuationRule(u"\u7D42\u308F\u308A\u3002", menu2::kItemPunctuation), u"\u7D42\u308F\u308A\u3002");
  INTERNATIONAL::test::OverrideLocalizeInfo(nullptr);
}

// A two-group menu with a fixed column, captions and both scroll bars, the cursor on a centred
// item and one outlined item.
menu2::menu2_ptr GoldenMenu() {
  const float position[2] = {200.0f, 150.0f};
  const float size[2] = {560.0f, 300.0f};
  auto menu = menu2::make_menu2_ptr(position, size);
  menu->SetGroupCount(2);
  menu->SetGroupCaption(0, CMenu2Item(menu2::kItemCentred, u"Name", 0xff00ffff, any::CAny()));
  menu->SetGroupCaption(1, CMenu2Item(0, u"Value", 0xff00ffff, any::CAny()));
  const char16_t* const names[] = {u"Sword", u"Shield", u"Potion", u"Elixir", u"Torch", u"Rope",
                                   u"Map", u"Key", u"Lantern", u"Compass", u"Bread", u"Water"};
  for (int row = 0; row < 12; ++row) {
    menu->SetCurrentGroup(0);
    CMenu2Item name(row == 1 ? menu2::kItemCentred : 0u, names[row], any::CAny(row));
    if (row == 3) name.outline_color = 0xffff4040;
    menu->GetCurrentItems().push_back(std::move(name));
    menu->SetCurrentGroup(1);
    // The text is x and one digit; row % 10 keeps it a single digit, so rows 10 and 11 read x0 and
    // x1.
    menu->GetCurrentItems().emplace_back(menu2::kItemShrinkWidth,
                                         std::u16string(u"x") + static_cast<char16_t>(u'0' + row % 10), 0xffffd040,
                                         any::CAny());
    menu->fixed_group.emplace_back(0u, std::u16string(1, static_cast<char16_t>(u'A' + row)), any::CAny());
  }
  menu->SetCurrentGroup(0);
  // Two columns of 300 make 600 pixels, more than the menu's 560 even before the fixed column, so
  // the horizontal bar is needed.
  menu->SetCellSize(300.0f, 0.0f);
  // The items went straight into the groups' lists, so the menu is told to measure itself again.
  menu->flags |= menu2::kRemeasure;
  menu->SetCursorPos({0, 1}, false);
  return menu;
}

TEST_F(MenuDrawTest, ATwoGroupMenuAt1280x720) {
  StartDevice();
  menu_ = GoldenMenu();
  Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF304050, 1.0f, 0);
  // A frame of no length leaves the blink at its start, so the picture is the same on every run.
  RunFrame(0.0);
  EXPECT_EQ(menu_->horizontal_bar_shown, 1);
  EXPECT_EQ(menu_->vertical_bar_shown, 1);
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "menu2_1280x720.png", 8, 1.0 / 500));
}

TEST_F(MenuDrawTest, ATwoGroupMenuAt1920x1080) {
  StartDevice(1920, 1080);
  menu_ = GoldenMenu();
  // The scale follows the screen: 1080 / 720 = 1.5.
  EXPECT_EQ(menu_->frame_appearance->scale, 1.5f);
  Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF304050, 1.0f, 0);
  RunFrame(0.0);
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "menu2_1920x1080.png", 8, 1.0 / 500));
}

}  // namespace
