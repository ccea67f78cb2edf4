// The item-list menu as a player meets it: the organize row by the sort setting, the empty list,
// refused and accepted rows, leaving, and the digit keys that register or choose rows.
#include <gtest/gtest.h>

#include "camp/lists/list_fixture.h"
#include "camp/lists/list_helpers.h"
#include "camp/lists/shortcut_keys.h"
#include "camp/skills/register_shortcut.h"

namespace {

using list_test::ListTest;

// Rows() trims spaces alone, so the {00}{00} in front of the camp list's own rows stays in the
// text and has to be part of the expected string. The dungeon list shows a bare "Empty" instead.
constexpr char16_t kListOrganizeText[] = u"{00}{00}Organize";
constexpr char16_t kListCloseText[] = u"{00}{00}Close";

class ItemListMenuTest : public ListTest {
 protected:
  // The input application is one instance shared by the tests of the process. Keys 160 and 161 are
  // left and right Shift: one left down would bring the organize row into a later test. The pad
  // record goes too, since PadButtonsGiveSlotsByThePadMode installs one.
  void TearDown() override {
    tovrane::DIApplication& input = *tovrane::DIApplication::Instance();
    input.keys[160] = input.keys[161] = 0;
    input.xinput.reset();
    ListTest::TearDown();
  }
  // Looks for the row by its integer payload, not its text, so a changed caption or prefix doesn't
  // matter. Item rows carry a row payload and no integer.
  bool HasOrganizeRow() const {
    for (const auto& row : Rows())
      if (row.integer == tovrane::camp::kOrganizeRow) return true;
    return false;
  }
  // Three unsorted records: a stone, a worn sword, a herb.
  void CarryUnsorted() { Carry({Item(list_test::kStone), Worn(list_test::kSword, list_test::kHero), Item(list_test::kHerb)}); }
  // Closing drops the widget while list_ still holds the list object, so the widget pointer tells
  // whether the list is open. Needs a list_ that has been opened.
  bool Alive() const { return list_->widget != nullptr; }
};

TEST_F(ItemListMenuTest, SortModeZeroShowsNoOrganizeRow) {
  // The setting is global. The fixture saves it, starts each test at 2 and restores it in
  // TearDown, so a test may set it without cleaning up, but must do so before the list opens.
  tovrane::Settings().BtlSortMode = 0;
  OpenListCamp();
  CarryUnsorted();
  OpenBelongings();
  EXPECT_FALSE(HasOrganizeRow());
}

TEST_F(ItemListMenuTest, SortModeOneShowsTheOrganizeRowOnlyInTheCamp) {
  tovrane::Settings().BtlSortMode = 1;
  OpenListCamp();
  CarryUnsorted();
  OpenBelongings();
  ASSERT_TRUE(HasOrganizeRow());
  EXPECT_EQ(Rows().front().text, kListOrganizeText);
  EXPECT_EQ(Rows().front().flags & 0xffffu, 0x200u);
  // The first list has to go before the switch is turned: the second one is then built anew over
  // the same camp and bridge and finds itself in the dungeon.
  list_.reset();
  io_->dungeon = true;
  OpenBelongings();
  EXPECT_FALSE(HasOrganizeRow());
}

TEST_F(ItemListMenuTest, SortModeThreeSortsAPackedListOnOpeningWithoutTheRow) {
  tovrane::Settings().BtlSortMode = 3;
  OpenListCamp();
  CarryUnsorted();
  OpenBelongings();
  EXPECT_FALSE(HasOrganizeRow());
  ASSERT_EQ(Carried().size(), 3u);
  // The family sorts before the order key. Sword, herb and stone have families 1, 2, 3 but order
  // keys 6, 2, 4; by the order key alone the herb would come first and the sword last.
  EXPECT_EQ(Carried()[0].id, list_test::kSword);
  EXPECT_EQ(Carried()[1].id, list_test::kHerb);
  EXPECT_EQ(Carried()[2].id, list_test::kStone);
}

TEST_F(ItemListMenuTest, AShiftKeyHeldKeepsTheOrganizeRow) {
  for (const int mode : {0, 3}) {
    for (const int shift : {160, 161}) {
      tovrane::Settings().BtlSortMode = mode;
      tovrane::DIApplication::Instance()->keys[shift] = 0x80;
      // The camp is started in the first of the four rounds and kept. The records are put back and
      // the list is dropped in each round, so no round sees the rows of the one before.
      if (!camp_) OpenListCamp();
      CarryUnsorted();
      OpenBelongings();
      EXPECT_TRUE(HasOrganizeRow()) << mode << " " << shift;
      EXPECT_EQ(Carried()[0].id, list_test::kStone);  // not sorted
      tovrane::DIApplication::Instance()->keys[shift] = 0;
      list_.reset();
    }
  }
}

TEST_F(ItemListMenuTest, TheCursorStartsOnTheOrganizeRowBelowTheHeader) {
  OpenListCamp();
  CarryUnsorted();
  // The header must be set before the list is opened, because the rows are made then. The plug-in
  // type has to be spelled out: a lambda gives the compiler nothing to deduce it from through
  // std::function.
  OpenBelongings<list_test::answering_plugin_t>([](auto& p) { p.header = tovrane::to_basic_string_t(u"Head"); });
  const auto rows = Rows();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0].text, u"Head");
  EXPECT_EQ(rows[0].colour, 0xff00ffffu);
  EXPECT_EQ(rows[1].integer, tovrane::camp::kOrganizeRow);
  EXPECT_EQ(list_->widget->pending_row, 1);
}

TEST_F(ItemListMenuTest, ChoosingTheOrganizeRowSortsAndStays) {
  OpenListCamp();
  CarryUnsorted();
  OpenBelongings();
  Decide(0);
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se001"});
  // Decide() starts from a fresh input state, so a false here means that this choice used the
  // input.
  EXPECT_FALSE(state_.accepts_input);
  EXPECT_TRUE(Alive());
  EXPECT_EQ(Carried()[0].id, list_test::kSword);
  // The list was rebuilt after sorting: row 0 is still the organize row and row 1 now holds the
  // first record, the sword. The name is searched for, so other text in the row does not matter.
  EXPECT_EQ(Rows()[1].text.find(u"Sword") != std::u16string::npos, true);
}

TEST_F(ItemListMenuTest, TheEmptyListShowsTheHeaderTheEmptyRowAndTheCloseRow) {
  OpenListCamp();
  OpenBelongings<list_test::answering_plugin_t>([](auto& p) { p.header = tovrane::to_basic_string_t(u"Head"); });
  const auto rows = Rows();
  // With nothing carried there is no organize row, though the sort mode is the fixture's 2 and the
  // list is in the camp.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].text, u"Head");
  EXPECT_EQ(rows[1].text, u"{00}{00}Empty");
  EXPECT_EQ(rows[1].integer, tovrane::camp::kEmptyRow);
  EXPECT_EQ(rows[1].colour, 0xffa0a0a0u);
  EXPECT_EQ(rows[1].flags & 0xffffu, 0x20Au);
  EXPECT_EQ(rows[2].text, kListCloseText);
  EXPECT_EQ(rows[2].integer, tovrane::camp::kCloseRow);
  EXPECT_EQ(list_->widget->left_button, nullptr);
  // Row 1 is the empty row itself: deciding it leaves the list with the same sound as a cancel.
  Decide(1);
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se002"});
  EXPECT_FALSE(Alive());
}

TEST_F(ItemListMenuTest, InTheDungeonTheCloseRowIsTheCloseButton) {
  OpenListCamp(true);
  OpenBelongings();
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text, u"Empty");
  EXPECT_EQ(rows[0].flags & 0xffffu, 0x202u);
  EXPECT_NE(list_->widget->close_button, nullptr);
}

TEST_F(ItemListMenuTest, ARefusedRowPlaysTheRefusalAndStays) {
  OpenListCamp();
  Carry({Item(list_test::kHerb), Item(list_test::kStone)});
  // refused_index counts records, not rows. The organize row takes row 0, so record 1, the stone,
  // is shown at row 2.
  auto& plugin = OpenBelongings<list_test::answering_plugin_t>([](auto& p) { p.refused_index = 1; });
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 4u);  // organize, two items, close
  EXPECT_EQ(rows[2].colour, 0xff808080u);
  EXPECT_FALSE(rows[2].choosable);
  // Set to the marked look first, so that the plain look expected below can come only from the
  // refusal.
  list_->widget->cursor_look = tovrane::widget::menu::menu_t::kMarkedCursor;
  Decide(2);
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se003"});
  // The counter is shared by the plug-in and the rows it makes, clones included, so it counts a
  // decide whichever copy of a row receives it.
  EXPECT_EQ(*plugin.decides, 0);
  EXPECT_TRUE(Alive());
  EXPECT_EQ(list_->widget->cursor_look, tovrane::widget::menu::menu_t::kPlainCursor);
}

TEST_F(ItemListMenuTest, AChosenRowDecidesAndItsResultCloses) {
  OpenListCamp();
  Carry({Item(list_test::kHerb)});
  auto& plugin = OpenBelongings();
  Decide(1);
  EXPECT_EQ(*plugin.decides, 1);
  EXPECT_FALSE(Alive());
}

TEST_F(ItemListMenuTest, AResultOfOneRebuildsTheList) {
  OpenListCamp();
  Carry({Item(list_test::kHerb)});
  // The default answer, done, closes the list as in the test above; used keeps it open and still
  // uses up the input.
  auto& plugin = OpenBelongings<list_test::answering_plugin_t>([](auto& p) { p.answer = tovrane::camp::io_t::used; });
  Decide(1);
  EXPECT_EQ(*plugin.decides, 1);
  EXPECT_TRUE(Alive());
  EXPECT_FALSE(state_.accepts_input);
}

TEST_F(ItemListMenuTest, CancelLeavesWithTheCancelSound) {
  OpenListCamp();
  OpenBelongings();
  Cancel();
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se002"});
  EXPECT_FALSE(Alive());
}

// ---- Digit keys ---------------------------------------------------------------------------------

class DigitKeyTest : public ItemListMenuTest {
 protected:
  void SetUp() override {
    ItemListMenuTest::SetUp();
    OpenListCamp();
    // The second argument of Item() is the identification mode, not a count: the herb is
    // identified (2), the scroll is not (1). The rows are then organize 0, herb 1, scroll 2, close
    // 3.
    Carry({Item(list_test::kHerb, 2), Item(list_test::kScroll, 1)});
  }
  // The registration menus open now: (slot, candidate key).
  static std::vector<std::pair<std::int32_t, std::int32_t>> Opened() {
    std::vector<std::pair<std::int32_t, std::int32_t>> opened;
    for (const auto& entry : tovrane::camp::active_menu_stack()) {
      // The stack holds weak entries. An expired one locks to null and the cast keeps it null, so
      // dead menus and menus of another type are skipped alike.
      const auto menu = std::dynamic_pointer_cast<tovrane::camp::register_shortcut_menu_t>(entry.lock());
      if (menu && menu->widget) opened.push_back({menu->slot, menu->candidate.id});
    }
    return opened;
  }
};

TEST_F(DigitKeyTest, DigitThreeOnARegistrableRowOpensTheRegistrationForSlotThree) {
  OpenBelongings();
  // Open() refreshes the widget registry to give the list the focus. Asserting it here keeps a
  // focus failure apart from a digit key failure.
  ASSERT_TRUE(list_->widget->control().IsFocused());
  PutCursor(1);
  PressShortcut(2);  // the third binding: the digit 3
  EXPECT_EQ(Opened(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, list_test::kHerb}}));
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se001"});
  EXPECT_FALSE(state_.accepts_input);
}

TEST_F(DigitKeyTest, OnTheOrganizeOrCloseRowOrAnUnmarkedRowTheDigitIsRefused) {
  OpenBelongings();
  for (const int row : {0, 2, 3}) {  // organize, the unidentified scroll, close
    PutCursor(row);
    PressShortcut(2);
    EXPECT_FALSE(state_.accepts_input);
  }
  EXPECT_TRUE(Opened().empty());
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se003", u"se003", u"se003"}));
}

TEST_F(DigitKeyTest, AListWithoutDigitFlagsLeavesTheInputUnused) {
  Open(std::make_unique<tovrane::camp::packed_itemlike_plugin_t>(*camp_, tovrane::data::item_box::belongings));
  PutCursor(1);
  PressShortcut(2);
  EXPECT_TRUE(state_.accepts_input);
  EXPECT_TRUE(Effects().empty());
  EXPECT_TRUE(Opened().empty());
}

TEST_F(DigitKeyTest, PadButtonsGiveSlotsByThePadMode) {
  tovrane::DIApplication& input = *tovrane::DIApplication::Instance();
  input.xinput = std::make_unique<tovrane::DIXInputRecord>();
  struct pad_case_t {
    std::uint8_t mode;
    std::uint32_t flags;
    int button;
    std::int32_t slot;
  };
  // In mode 0 the buttons count only with flag 0x20000: button 1 gives slot 6 and button 5 slot 9,
  // which is no fixed offset. In mode 1 buttons 1 and 4 give slots 1 and 4 without the flag.
  // Without either the answer is -1, no slot.
  for (const pad_case_t& c : {pad_case_t{0, 0x20000, 1, 6}, {0, 0x20000, 5, 9}, {1, 0, 1, 1}, {1, 0, 4, 4},
                              {0, 0, 1, -1}}) {
    input.xinput->mode = c.mode;
    input.xinput->flags = c.flags;
    input.pad.joy.rgbButtons[c.button] = 0x80;
    input.previous_pad.joy.rgbButtons[c.button] = 0;
    EXPECT_EQ(tovrane::camp::pressed_shortcut_slot(), c.slot) << int(c.mode) << " " << c.button;
    // Released again so that the next case has just its own button down.
    input.pad.joy.rgbButtons[c.button] = 0;
  }
}

TEST_F(DigitKeyTest, TheFirstBindingWhoseKeyWentDownWins) {
  tovrane::DIApplication& input = *tovrane::DIApplication::Instance();
  tovrane::data::KEYCFG::instance().shortcuts[4].binding.key = 'Q';
  tovrane::data::KEYCFG::instance().shortcuts[7].binding.key = 'W';
  // Both keys are down, but Q was down in the previous state too. Slot 4 comes first in the table
  // and is passed over because its key did not go down now, which leaves slot 7.
  input.keys['Q'] = input.keys['W'] = 0x80;
  input.previous_keys['Q'] = 0x80;  // held, not pressed now
  EXPECT_EQ(tovrane::camp::pressed_shortcut_slot(), 7);
  // TearDown clears only the Shift keys, so these have to be released here.
  input.keys['Q'] = input.keys['W'] = input.previous_keys['Q'] = 0;
}

}  // namespace

namespace {

TEST_F(ItemListMenuTest, OpeningAListFromAnotherUsesTheInputAndPlaysTheChoiceSound) {
  OpenListCamp();
  OpenBelongings();
  state_ = InputState();
  const auto child = tovrane::camp::open_item_list(
      *list_, std::make_unique<tovrane::camp::belongings_plugin_t>(*camp_), state_);
  ASSERT_NE(child, nullptr);
  EXPECT_NE(child->widget, nullptr);
  EXPECT_FALSE(state_.accepts_input);
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se001"});
}

TEST_F(ItemListMenuTest, AnAutomaticallySortedListFollowsTheActivePlayer) {
  tovrane::Settings().BtlSortMode = 3;
  OpenListCamp();
  CarryUnsorted();
  OpenBelongings();
  ASSERT_EQ(Carried()[0].id, list_test::kSword);
  // Puts the records out of order again behind the open list, so the sword can be first below only
  // if the notice led to a new sort.
  CarryUnsorted();
  camp_->notify_switch_player(list_test::kHero);
  EXPECT_EQ(Carried()[0].id, list_test::kSword);  // rebuilt, and sorted again
}

}  // namespace

namespace {

TEST_F(ItemListMenuTest, TheListsOwnOrganizeSortsAndPutsTheCursorBackOnTheOrganizeRow) {
  OpenListCamp();
  CarryUnsorted();
  OpenBelongings<list_test::answering_plugin_t>([](auto& p) { p.header = tovrane::to_basic_string_t(u"Head"); });
  // Moves the cursor off the organize row, which is row 1 below the header, so that the row
  // checked at the end was set by organize().
  PutCursor(3);
  ASSERT_NE(list_->organize_vector(), nullptr);
  EXPECT_FALSE(list_->empty_label());
  list_->organize();
  EXPECT_EQ(Carried()[0].id, list_test::kSword);
  EXPECT_EQ(list_->widget->pending_row, 1);
}

// A choice list beside a row is as high as what it holds: one row for a refusal, a row per
// quantity and one for back, ten at the most (the rest scrolled to).
TEST(ListPlacement, AChoiceListIsAsHighAsItsEntriesUpToItsMost) {
  EXPECT_EQ(tovrane::camp::choice_list_rows(1, 10), 1);
  EXPECT_EQ(tovrane::camp::choice_list_rows(4, 10), 4);
  EXPECT_EQ(tovrane::camp::choice_list_rows(10, 10), 10);
  EXPECT_EQ(tovrane::camp::choice_list_rows(100, 10), 10);
  EXPECT_EQ(tovrane::camp::choice_list_rows(0, 10), 1);
  EXPECT_EQ(tovrane::camp::choice_list_rows(-5, 10), 1);
  // 2^40 has 32 zero low bits: cut to 32 bits before the limit it would become 0 and give 1 row
  // instead of 10.
  EXPECT_EQ(tovrane::camp::choice_list_rows(std::int64_t{1} << 40, 10), 10);
}

TEST(ListPlacement, AListThatPlacesItselfOpensLeftOfTheCentreWithHalvesToEven) {
  // The three values fit 590 less half the argument: 337 gives 421.5 and goes up to 422, 339 gives
  // 420.5 and goes down to 420. Rounding halves one way would get one of them wrong.
  EXPECT_EQ(tovrane::camp::list_window_x(337), 422);  // 421.5
  EXPECT_EQ(tovrane::camp::list_window_x(339), 420);  // 420.5
  EXPECT_EQ(tovrane::camp::list_window_x(338), 421);
  tovrane::inputter::state_t state;
  state.frame_time = 0.25;
  state.accepts_input = true;
  const tovrane::camp::completion_ptr open = tovrane::camp::completion_from(state);
  EXPECT_EQ(open->frame_time, 0.25);
  EXPECT_TRUE(open->available);
  state.accepts_input = false;
  EXPECT_FALSE(tovrane::camp::completion_from(state)->available);
}

}  // namespace

namespace {

class choosing_plugin_t final : public list_test::answering_plugin_t {
 public:
  using answering_plugin_t::answering_plugin_t;
  bool digit_keys_choose() override { return true; }
  bool digit_keys_register() override { return false; }
};

TEST_F(DigitKeyTest, InAChoosingListTheDigitDecidesTheRowOfItsIndex) {
  // The answer used keeps the list open after the first digit, so the second can be tried on the
  // same list.
  auto& plugin = OpenBelongings<choosing_plugin_t>([](auto& p) { p.answer = tovrane::camp::io_t::used; });
  PutCursor(1);
  // The cursor stays on the herb in row 1; the digit picks by row index, counting the organize row
  // as 0.
  PressShortcut(2);  // the row of index 2: the scroll
  EXPECT_EQ(*plugin.decides, 1);
  EXPECT_TRUE(Opened().empty());
  EXPECT_FALSE(state_.accepts_input);
  PressShortcut(8);  // no row of index 8
  EXPECT_EQ(*plugin.decides, 1);
  EXPECT_EQ(Effects().back(), u"se003");
}

}  // namespace

namespace {

// A list of two command rows: text 43 disabled and text 51 enabled, that leaves with 4.
class command_rows_plugin_t final : public tovrane::camp::itemlike_plugin_t {
 public:
  void make_rows(tovrane::camp::list_widget_t& widget, tovrane::camp::itemlike_menu_t&) override {
    widget.add_item(tovrane::to_basic_string_t(u"Off"), any::CAny(tovrane::camp::command_payload_t{43, false}),
                    0xff808080, 0x200);
    widget.add_item(tovrane::to_basic_string_t(u"On"), any::CAny(tovrane::camp::command_payload_t{51, true}),
                    0xffffffff, 0x200);
  }
  // Called for the disabled row too. It records the id first and leaves text 43 to the base class,
  // where the refusal comes from.
  tovrane::camp::io_t::result_id on_decide(const tovrane::camp::text_id id, const bool enabled,
                                           const tovrane::inputter::state_t& state) override {
    decided.push_back(id);
    if (id == 51) return tovrane::camp::io_t::done;
    return itemlike_plugin_t::on_decide(id, enabled, state);
  }
  // Gives the answer that may take the place of the one from on_decide. With result_left_to_menu
  // the done of text 51 stands and the list closes; with used the list is rebuilt.
  tovrane::camp::io_t::result_id handle_input(const tovrane::inputter::state_t&) override { return leaving; }
  std::vector<tovrane::camp::text_id> decided;
  tovrane::camp::io_t::result_id leaving = tovrane::camp::result_left_to_menu;
};

TEST_F(ItemListMenuTest, ADisabledCommandRowIsRefusedAndAnEnabledOneLeavesWithThePlugInsAnswer) {
  OpenListCamp();
  auto plugin = std::make_unique<command_rows_plugin_t>();
  // The list takes ownership of the plug-in, so this reference is the test's way to change its
  // answer and read its record afterwards.
  command_rows_plugin_t& kept = *plugin;
  Open(std::move(plugin));
  Decide(0);
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se003"});
  EXPECT_FALSE(state_.accepts_input);  // refused, but the input is used
  EXPECT_TRUE(Alive());
  kept.leaving = tovrane::camp::io_t::used;  // a result of 2 or more is replaced: rebuild instead of closing
  Decide(1);
  EXPECT_TRUE(Alive());
  EXPECT_EQ(kept.decided, (std::vector<tovrane::camp::text_id>{43, 51}));
  kept.leaving = tovrane::camp::result_left_to_menu;
  Decide(1);
  EXPECT_FALSE(Alive());
}

}  // namespace
