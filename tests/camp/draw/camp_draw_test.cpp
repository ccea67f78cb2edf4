// The camp's drawing and widget helpers as the camp relies on them: the shared identity for a
// translation of nothing, the item colours and their redraws, a menu refresh with nothing
// pending, and the colour-coded names of game ids.
#include "camp/draw/camp_draw.h"

#include <gtest/gtest.h>

#include <memory>

#include "camp/camp_fixture.h"
#include "core/node/draw_node.h"
#include "gui/menu2/appearance/cursor_appearance.h"
#include "gui/menu2/menu/menu2.h"
#include "gui/menu2/menu/menu_item_helpers.h"
#include "gui/menu2/widgets/widgets.h"

namespace {

// Checks small camp, menu and drawing helpers one at a time, mostly by what they share and what
// they count. Shared objects are compared by address, and redraws, cursor moves and order changes
// by reading a counter before and after a call. Some of those counters belong to the whole
// process, so the tests compare with a value read just before instead of a fixed number. Only the
// menu refresh test needs a screen.
TEST(CampTranslation, NoOffsetGivesTheSharedIdentityAndAnOffsetANewMatrix) {
  EXPECT_EQ(tovrane::camp::make_translation_matrix(0.0f, 0.0f), tovrane::graphic::shared_view_matrix());
  const std::shared_ptr<D3DXMATRIX> moved = tovrane::camp::make_translation_matrix(192.0f, 560.0f);
  ASSERT_NE(moved, tovrane::graphic::shared_view_matrix());
  EXPECT_EQ(moved->_41, 192.0f);
  EXPECT_EQ(moved->_42, 560.0f);
  EXPECT_EQ(moved->_43, 0.0f);
  // Only the zero offset is shared. Each holder of the shared identity sees the same matrix, so
  // writing to it would move everything else drawn with it.
  EXPECT_NE(tovrane::camp::make_translation_matrix(192.0f, 560.0f), moved) << "a new matrix each time";
}

TEST(CampSharedHolders, TheViewportCoversTheLogicalScreenWithoutADevice) {
  const std::shared_ptr<D3DVIEWPORT9>& viewport = tovrane::camp::default_viewport_shared();
  ASSERT_NE(viewport, nullptr);
  // The addresses are compared, not the contents: a second call must return the same viewport.
  EXPECT_EQ(viewport.get(), tovrane::camp::default_viewport_shared().get());
  EXPECT_EQ(viewport->MinZ, 0.0f);
  EXPECT_EQ(viewport->MaxZ, 1.0f);
  EXPECT_EQ(tovrane::camp::default_blend_shared().get(), tovrane::camp::default_blend_shared().get());
  const auto camera = tovrane::camp::make_raw_camera2(D3DXVECTOR3(1.0f, 2.0f, 3.0f), 0.5f, 0.25f, 70.0f);
  EXPECT_EQ(camera->target_z, 3.0f);
  EXPECT_EQ(camera->distance, 70.0f);
}

struct item_colour_case_t {
  std::uint32_t colour;
  std::uint32_t disabled;
};

class CampItemColour : public ::testing::TestWithParam<item_colour_case_t> {};

// The half-bright form shifts the colour right by one, masks each channel and puts the old alpha
// back: 0xff40ff80 gives 0x20, 0x7f and 0x40, so 0xff207f40. Without the mask the lowest bit of
// one channel would run into the next.
TEST_P(CampItemColour, SettingAColourStoresItTwiceWithItsHalfBrightFormAndRedrawsOnlyOnChange) {
  const item_colour_case_t& c = GetParam();
  menu2::CMenu2Item item = menu2::menu_item_construct(0, u"Row", c.colour, any::CAny(1));
  EXPECT_EQ(item.color_active, c.colour);
  EXPECT_EQ(item.color_inactive, c.colour);
  EXPECT_EQ(item.color_unfocused, c.disabled);
  const std::uint32_t revision = item.revision;
  // The setter compares before it stores, so an equal colour costs no redraw.
  item.SetColor(c.colour);
  EXPECT_EQ(item.revision, revision) << "its own colour changes nothing";
  // Flipping all bits of red and blue gives a colour that differs from any parameter, while its
  // alpha stays the same. The half-bright form changes with it, so all three fields count as
  // changed.
  const std::uint32_t other = c.colour ^ 0x00ff00ffu;
  item.SetColor(other);
  EXPECT_EQ(item.color_active, other);
  EXPECT_EQ(item.color_unfocused, ((other >> 1) & 0x7f7f7fu) | (other & 0xff000000u));
  EXPECT_EQ(item.revision, revision + 3) << "one redraw for each changed field";
}

// The third case has an alpha of 0x80, which must come through undivided; black with no alpha must
// stay 0.
INSTANTIATE_TEST_SUITE_P(Colours, CampItemColour,
                         ::testing::Values(item_colour_case_t{0xff40ff80u, 0xff207f40u},
                                           item_colour_case_t{0xffffffffu, 0xff7f7f7fu},
                                           item_colour_case_t{0x80c04020u, 0x80602010u},
                                           item_colour_case_t{0x00000000u, 0x00000000u}));

TEST(CampItemColourDefaults, NoColourIsWhiteAndTheHighlightSetsAllThree) {
  menu2::CMenu2Item item(0, u"Row", any::CAny(2));
  EXPECT_EQ(item.color_active, 0xffffffffu);
  EXPECT_EQ(item.color_inactive, 0xffffffffu);
  EXPECT_EQ(item.color_unfocused, 0xff7f7f7fu);
  // The highlight is stored at full brightness for the unfocused state too, unlike SetColor, which
  // would store 0xff207f40 there.
  item.SetHighlightColor();
  EXPECT_EQ(item.color_active, 0xff40ff80u);
  EXPECT_EQ(item.color_inactive, 0xff40ff80u);
  EXPECT_EQ(item.color_unfocused, 0xff40ff80u);
  const std::uint32_t revision = item.revision;
  item.SetHighlightColor();
  EXPECT_EQ(item.revision, revision);
}

// A cursor appearance that counts what it is told.
class counting_cursor_t final : public menu2::CCursorAppearance {
 public:
  void Update() override {}
  void Draw(menu2::draw_param_t&) override {}
  // The one notice that is counted; the refresh test reads moves to see whether the menu has told
  // its cursor anything.
  void OnCursorMoved() override { ++moves; }
  int moves = 0;
};

// Both appearances die at the end of the inner block, which brings the count of living ones to
// zero and restarts the ids. An appearance kept alive elsewhere in the process would prevent the
// restart and fail the last check.
TEST(CampCursorAppearance, IdentifiersCountUpAndRestartAtZeroWhenTheLastAppearanceDies) {
  {
    const auto first = std::make_shared<counting_cursor_t>();
    const auto second = std::make_shared<counting_cursor_t>();
    EXPECT_EQ(second->id, first->id + 1);
  }
  EXPECT_EQ(std::make_shared<counting_cursor_t>()->id, 1u) << "the counter is back at 0, so the next is 1";
}

TEST(CampCursorAppearance, TheStandardCursorLeavesTheAdvancablesMovingTheirRevision) {
  menu2::CAdvancables& registry = menu2::CAdvancables::instance();
  auto cursor = menu2::make_standard_cursor_appearance();
  const std::uint32_t before = registry.change_counter;
  // Add refuses an entry it already has, so a false result proves that the construction registered
  // the cursor without this call changing the registry.
  EXPECT_FALSE(registry.Add(cursor.get())) << "registered by its construction";
  cursor.reset();
  // The counter skips 0 when it wraps: after 0xffffffff the next value is 1.
  EXPECT_EQ(registry.change_counter, before + 1 == 0 ? 1u : before + 1);
}

// A drawing node the tests can make.
class plain_draw_node_t final : public tovrane::draw::node_t {
 public:
  void draw(const tovrane::draw::state_t&) override {}
};

TEST(CampDrawOrder, APriorityOrOrderValueChangeRaisesTheChangeCountAndAnEqualOneDoesNot) {
  plain_draw_node_t node;
  const std::int32_t before = tovrane::draw::kind_t::change_count;
  // A new node already has these two values, so setting them again must not count as a change.
  node.set_priority(1.0f, 0);
  EXPECT_EQ(tovrane::draw::kind_t::change_count, before);
  // The order value alone changes here and the priority alone in the call after it, so each has to
  // raise the count by itself.
  node.set_priority(1.0f, 5);
  EXPECT_NE(tovrane::draw::kind_t::change_count, before);
  const std::int32_t moved = tovrane::draw::kind_t::change_count;
  node.set_priority(0.5f, 5);
  EXPECT_NE(tovrane::draw::kind_t::change_count, moved);
  // priority() returns the integer order value, not the float.
  EXPECT_EQ(node.priority(), 5);
}

using CampMenuRefresh = camp_test::CampTest;

TEST_F(CampMenuRefresh, ARefreshWithNothingPendingDoesNotNotifyTheCursor) {
  CreateScreen(1280, 720);
  const float position[2] = {100.0f, 100.0f}, size[2] = {300.0f, 200.0f};
  const menu2::menu2_ptr menu = menu2::make_menu2_ptr(position, size);
  menu->GetCurrentItems().push_back(menu2::menu_item_construct(0, u"one", 0xffffffff, {}));
  const auto cursor = std::make_shared<counting_cursor_t>();
  // The test keeps its own pointer to the cursor, so it can still read the count after handing the
  // cursor to the menu.
  menu->cursor_appearance = cursor;
  menu->Update();  // the first refresh applies whatever the building left pending
  const int after_first = cursor->moves;
  // Kept along with the state, because a needless refresh could alter the cursor without calling
  // OnCursorMoved.
  const std::uint8_t no_blink = cursor->no_blink;
  const std::int32_t state = cursor->state;
  menu->Update();
  EXPECT_EQ(cursor->moves, after_first);
  EXPECT_EQ(cursor->no_blink, no_blink);
  EXPECT_EQ(cursor->state, state);
}

// The top byte of an id chooses the kind and its colour; 0x09, 0x11 and 0xff are no kinds and give
// an empty string. A known kind without a matching item still gives its colour tag and the closing
// brackets, with no name between them. Ids 10 and 11 have a top byte of 0 and yet get different
// colours.
TEST(CampDisplayName, AnIdOfNoKindGivesNothingAndAMissingItemAnEmptyColouredName) {
  EXPECT_TRUE(tovrane::camp::categorized_display_name(0x09000001).empty());
  EXPECT_TRUE(tovrane::camp::categorized_display_name(0x11000001).empty());
  // The cast is needed because 0xff000001 does not fit a signed 32-bit number and becomes a
  // negative id.
  EXPECT_TRUE(tovrane::camp::categorized_display_name(static_cast<std::int32_t>(0xff000001u)).empty());
  EXPECT_EQ(tovrane::camp::categorized_display_name(0x03000001), u"[ffff40][]");
  EXPECT_EQ(tovrane::camp::categorized_display_name(0x01000001), u"[40ff40][]");
  EXPECT_EQ(tovrane::camp::categorized_display_name(0x10000001), u"[ff80ff][]");
  EXPECT_EQ(tovrane::camp::categorized_display_name(0x12000001), u"[ff80ff][]");
  EXPECT_EQ(tovrane::camp::categorized_display_name(10), u"[80ffff][]");
  EXPECT_EQ(tovrane::camp::categorized_display_name(11), u"[ff8000][]");
}

// Which language is found depends on the machine, so the test checks only that a second call
// agrees with the first.
TEST(CampLanguage, TheAnswerIsDecidedOnceAndStays) {
  const bool first = tovrane::camp::is_japanese_language();
  EXPECT_EQ(tovrane::camp::is_japanese_language(), first);
}

}  // namespace
