// The widget menu's auxiliary buttons: clicks, drags out, repeat while held, hiding.
#include <limits>

#include "core/node/pre_shared.h"
#include "core/scene/core.h"
#include "device/input/input_state.h"
#include "gui/widget/menu/aux_button.h"
#include "gui/widget/menu/widget_menu.h"
#include "gui/widget/widget_fixture.h"
#include "support/golden_picture.h"

namespace {

using tovrane::widget::menu::menu_t;
using aux_button_t = menu_t::aux_button_t;
using widget_test::WidgetTest;

// Drives the small buttons beside a widget menu through presses, drags, holding and hiding, and
// checks the callbacks they fire. A test sets a callback, hands a button to the menu with Install,
// draws so that the button has a picture and a place, and then moves the pointer and calls Pass
// once for each input step. Focus lives in inputs_ and carries over from one Pass to the next. The
// last two tests draw whole two-column menus through a scene core and judge the pixels.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class AuxButtonTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // The three pictures are the same grey square of 16 x 16, that is 256 pixels, so only the
    // button's state tells them apart.
    for (const char* name : {"button_n", "button_h", "button_p"})
      WritePicture(std::string("bmp/") + name + ".png", 16, 16, std::vector<std::uint32_t>(256, 0xFFC0C0C0));
    // Install names the pictures by these numbers, so the table has to be written before a button
    // is made.
    WriteImageTable({{201, kNaN, kNaN, 0, 0, kNaN, kNaN, "button_n"},
                     {202, kNaN, kNaN, 0, 0, kNaN, kNaN, "button_h"},
                     {203, kNaN, kNaN, 0, 0, kNaN, kNaN, "button_p"}});
    const float position[2] = {300.0f, 200.0f};
    const std::int32_t align[2] = {-1, -1};
    menu_ = std::make_shared<menu_t>(0, 20, false, position, 200.0f, -1, align);
    for (int i = 0; i < 3; ++i) menu_->add_item(tovrane::to_basic_string_t(u"Item"), any::CAny(i), 0xFFFFFFFF, 0);
    Input().repeat_delay = 0.5;
    Input().repeat_interval = 0.1;
    clock_ = std::make_unique<menu2_test::test_clock_t>();
  }
  void TearDown() override {
    // The handle was made against the menu, so it goes before it. Both go before the clock and the
    // base class's own clean-up.
    storage_.reset();
    menu_.reset();
    clock_.reset();
    WidgetTest::TearDown();
  }
  void Install(std::unique_ptr<aux_button_t>& holder, std::unique_ptr<aux_button_t::traits_t> traits) {
    // Each call replaces the handle kept in storage_, while the button itself stays in the menu's
    // holder. A test can therefore install several buttons, one after the other.
    storage_ = tovrane::widget::menu::make_aux_button(*menu_, holder, 201, 202, 203, nullptr, any::CAny(), &inputs_,
                                                      std::move(traits));
  }
  void Draw() { DrawNodes({menu_.get()}, PlainState()); }
  // The middle of the button's picture.
  std::pair<int, int> Centre(const aux_button_t& button) const {
    // Tests draw before they ask for this, so that the button has been placed.
    const auto& r = button.hit_rect();
    return {static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2)};
  }
  // One input pass with the primary button held or not; false when the input was taken.
  bool Pass(const bool held) {
    // The old state is kept first, so that the menu can tell a fresh press or release from a
    // button that is merely held.
    Input().previous_mouse = Input().mouse_state;
    Input().mouse_state.buttons[0] = held ? 0x80 : 0;
    tovrane::inputter::state_t state;
    // Each pass starts with the input still free; it comes back false when the menu or one of its
    // buttons has taken it.
    state.accepts_input = true;
    state.inputs = &inputs_;
    state.receiving_node = menu_;
    menu_->input(state);
    return state.accepts_input;
  }

  std::shared_ptr<menu_t> menu_;
  tovrane::inputter::container_t inputs_;
  std::shared_ptr<menu2::CVirtual> storage_;
  std::unique_ptr<menu2_test::test_clock_t> clock_;
};

TEST_F(AuxButtonTest, AClickOnTheCloseButtonCancelsOnceAndADragOutNothing) {
  int cancels = 0;
  // The callback must be told that the pointer caused the cancel, and it fires on release, not on
  // the press.
  menu_->on_cancel = [&cancels](const tovrane::inputter::state_t&, menu2::CMenu2Item*, const any::CAny*, bool by_pointer) {
    EXPECT_TRUE(by_pointer);
    ++cancels;
    return true;
  };
  Install(menu_->close_button, std::make_unique<tovrane::widget::menu::close_traits_t>());
  Draw();
  aux_button_t& button = *menu_->close_button;
  ASSERT_NE(button.current(), nullptr);
  const auto [x, y] = Centre(button);
  PointerAt(x, y);
  EXPECT_FALSE(Pass(true));
  EXPECT_EQ(button.state(), 2);
  // The press gives the menu the focus, which it keeps until the release; that is how a drag
  // beyond the button still reaches it.
  EXPECT_EQ(inputs_.focus.lock(), menu_);
  EXPECT_FALSE(Pass(false));
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(inputs_.focus.lock(), nullptr);
  // Press, drag out, release outside.
  Pass(true);
  // The picture is 16 pixels wide, so 100 further right and down is well outside it. The button
  // goes to state 3 while held there and back to 0 on release, without a cancel.
  PointerAt(x + 100, y + 100);
  Pass(true);
  EXPECT_EQ(button.state(), 3);
  Pass(false);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(button.state(), 0);
}

TEST_F(AuxButtonTest, ACloseButtonWithoutACancelCallbackFiresHarmlessly) {
  Install(menu_->close_button, std::make_unique<tovrane::widget::menu::close_traits_t>());
  Draw();
  const auto [x, y] = Centre(*menu_->close_button);
  PointerAt(x, y);
  Pass(true);
  // Even with no callback to call, the release counts as taken.
  EXPECT_FALSE(Pass(false));
}

TEST_F(AuxButtonTest, HoldingThePageButtonRepeatsAfterTheDelayAndAShortClickFiresOnRelease) {
  std::vector<bool> fires;
  menu_->left_action = [&fires](const tovrane::inputter::state_t&, menu2::CMenu2Item*, const any::CAny*,
                                const bool repeated, bool) {
    // Records the repeated flag of each call: false for the first firing, true for those that
    // follow while the button is held.
    fires.push_back(repeated);
    return true;
  };
  Install(menu_->left_button, std::make_unique<tovrane::widget::menu::left_traits_t>());
  Draw();
  const auto [x, y] = Centre(*menu_->left_button);
  PointerAt(x, y);
  Pass(true);
  clock_->Advance(0.3);
  Pass(true);
  EXPECT_TRUE(fires.empty());
  // Held for 0.6 s in all, against a delay of 0.5. This first firing is not marked as a repeat.
  clock_->Advance(0.3);  // past the delay
  Pass(true);
  EXPECT_EQ(fires, (std::vector<bool>{false}));
  clock_->Advance(0.05);
  Pass(true);
  // 0.05 and 0.06 make 0.11 s since the first firing, more than the interval of 0.1, and exactly
  // one repeat has come by then.
  clock_->Advance(0.06);  // past the interval
  Pass(true);
  EXPECT_EQ(fires, (std::vector<bool>{false, true}));
  // A hold that has already fired adds nothing when it ends.
  Pass(false);
  EXPECT_EQ(fires.size(), 2u);
  // A short click.
  Pass(true);
  clock_->Advance(0.1);
  // Held for only 0.1 s, less than the delay, so the release itself is what fires.
  Pass(false);
  EXPECT_EQ(fires, (std::vector<bool>{false, true, false}));
}

TEST_F(AuxButtonTest, AHiddenButtonTakesNoPointerAndDropsItsShapeRequest) {
  int cancels = 0;
  menu_->on_cancel = [&cancels](const tovrane::inputter::state_t&, menu2::CMenu2Item*, const any::CAny*, bool) {
    ++cancels;
    return true;
  };
  Install(menu_->close_button, std::make_unique<tovrane::widget::menu::close_traits_t>());
  Draw();
  aux_button_t& button = *menu_->close_button;
  const auto [x, y] = Centre(button);
  PointerAt(x, y);
  Pass(false);  // hover
  EXPECT_EQ(button.state(), 1);
  // The shape request is checked after a draw that follows the hover.
  Draw();
  EXPECT_TRUE(button.holds_pointer_shape());
  // Takes the focus from the menu's control, which hides the button at the next draw; the picture
  // and the shape request are both gone after it.
  menu_->control().focused = 0;
  Draw();
  EXPECT_FALSE(button.holds_pointer_shape());
  EXPECT_EQ(button.current(), nullptr);
  // The pointer still rests where the button was, yet the input comes back free.
  EXPECT_TRUE(Pass(true));
  EXPECT_TRUE(Pass(false));
  EXPECT_EQ(cancels, 0);
}

}  // namespace

namespace {

// Four 20 x 20 icon cells in a row: red, green, blue, yellow.
std::vector<std::uint32_t> IconStrip() {
  static constexpr std::uint32_t kColours[4] = {0xFFE04040, 0xFF40C040, 0xFF4060E0, 0xFFE0D040};
  std::vector<std::uint32_t> pixels(80 * 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 80; ++x) {
      // Leaves a clear border of 3 pixels in each cell and a coloured square of 14 inside, from 3
      // to 16. For example x 25 is column 5 of the green cell, while x 37 is column 17 and stays
      // clear.
      const bool edge = x % 20 < 3 || x % 20 > 16 || y < 3 || y > 16;
      pixels[static_cast<std::size_t>(y * 80 + x)] = edge ? 0 : kColours[x / 20];
    }
  return pixels;
}

TEST_F(AuxButtonTest, ATwoColumnWidgetMenuWithCaptionsIconsAndItsButtons) {
  WritePicture("bmp/icons.png", 80, 20, IconStrip());
  // Drops the plain menu from SetUp; no button has been installed in it.
  menu_.reset();
  const float position[2] = {640.0f, 360.0f};
  const std::int32_t align[2] = {0, 0};
  menu_ = std::make_shared<menu_t>(0, 20, true, position, 360.0f, 4, align);
  menu_->set_icon_sheet(tovrane::to_basic_string_t(u"icons"));
  menu_->add_caption(tovrane::to_basic_string_t(u"Item"), 0xFFE0C080);
  // The prefixes run from {0} to {3} and begin again, as many as the strip has cells.
  const char16_t* names[6] = {u"{0}Potion", u"{1}Herb", u"{2}Ether", u"{3}Elixir", u"{0}Tonic", u"{1}Salve"};
  for (int i = 0; i < 6; ++i) {
    menu_->add_item_pair(tovrane::to_basic_string_t(names[i]),
                         tovrane::to_basic_string_t(i % 2 ? u"x12" : u"x3"), any::CAny(i), 0xFFFFFFFF, 0, 0);
  }
  Install(menu_->close_button, std::make_unique<tovrane::widget::menu::close_traits_t>());
  Install(menu_->left_button, std::make_unique<tovrane::widget::menu::left_traits_t>());
  Install(menu_->right_button, std::make_unique<tovrane::widget::menu::right_traits_t>());
  // Drawn as a screen draws it: a scene core's list under the core's own 2D set-up.
  const auto core = tovrane::pre_shared::make<tovrane::core::core_t>();
  core->draw_list().add(menu_);
  // The picture compared below is that of the second frame.
  for (int frame = 0; frame < 2; ++frame) {
    ASSERT_EQ(Device()->BeginScene(), D3D_OK);
    core->draw(nullptr);
    ASSERT_EQ(Device()->EndScene(), D3D_OK);
  }
  ASSERT_NE(menu_->close_button->current(), nullptr);
  ASSERT_NE(menu_->icon_sheet(), nullptr);
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "widget_menu_two_columns.png", 4, 1.0 / 1000));
}

// A two-column list's title wider than one column stands whole over both, centred on the list.
TEST_F(AuxButtonTest, ATwoColumnTitleWiderThanAColumnIsCentredOverTheWholeList) {
  // No call here sets a colour for the title; the scan relies on this being the one it is drawn
  // in.
  constexpr std::uint32_t kTitle = 0xFF00FFFF;
  menu_.reset();
  const float position[2] = {640.0f, 360.0f};
  const std::int32_t align[2] = {0, 0};
  menu_ = std::make_shared<menu_t>(0, 20, true, position, 300.0f, 4, align);
  menu_->set_title(tovrane::to_basic_string_t(u"Belongings 3/40"), tovrane::to_basic_string_t(u"1/1"));
  menu_->add_item_pair(tovrane::to_basic_string_t(u"Herb"), tovrane::to_basic_string_t(u"x3"), any::CAny(0),
                       0xFFFFFFFF, 0, 0);
  const auto core = tovrane::pre_shared::make<tovrane::core::core_t>();
  core->draw_list().add(menu_);
  for (int frame = 0; frame < 2; ++frame) {
    ASSERT_EQ(Device()->BeginScene(), D3D_OK);
    core->draw(nullptr);
    ASSERT_EQ(Device()->EndScene(), D3D_OK);
  }
  menu2::CMenu2& control = menu_->control();
  const int left = static_cast<int>(control.position[0]), top = static_cast<int>(control.position[1]);
  const int width = static_cast<int>(control.size[0]), row = static_cast<int>(control.GetCellSize()[1]);
  // The columns of the caption row that hold the title's colour.
  int first = -1, last = -1;
  const test_support::Picture frame = Frame();
  // Looks 20 pixels beyond both sides, so a title that sticks out is found and fails the checks.
  // The list must lie at least that far from the picture's edges.
  for (int x = left - 20; x < left + width + 20; ++x) {
    for (int y = top; y < top + row; ++y) {
      const std::uint32_t pixel = frame.pixels[static_cast<std::size_t>(y * frame.width + x)];
      // Alpha is ignored and the colour must match exactly, so blended edge pixels of the letters
      // do not count.
      if ((pixel & 0xFFFFFF) != (kTitle & 0xFFFFFF)) continue;
      // Columns are scanned from left to right, so the first hit is the left end and the last hit
      // the right end.
      if (first < 0) first = x;
      last = x;
    }
  }
  ASSERT_GE(first, 0) << "the title is drawn";
  EXPECT_GT(first, left) << "the title begins inside the list";
  EXPECT_LT(last, left + width) << "the title ends inside the list";
  EXPECT_GT(last, left + width / 2) << "the title reaches into the second column";
  // The 6 pixels of slack allow for the blended edges and for the uneven space around the first
  // and last letters.
  EXPECT_NEAR((first + last) / 2.0, left + width / 2.0, 6.0) << "the title is centred on the list";
}

}  // namespace
