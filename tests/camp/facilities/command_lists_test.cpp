// The facilities' command lists on fake bridges: the camp inside and outside the dungeon with
// its switches, what the camp takes from the player's cell, and the fixed lists of the shop
// modes, refinery, storage, delivery counter and barn.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camp/facilities/facilitator.h"
#include "data/bridge/camp_io.h"
#include "script/scene/frame/system_flags.h"
#include "script/variables/script_variables.h"

namespace command_lists_test {
namespace {

using tovrane::camp::command_facilitator_t;
using tovrane::camp::command_grey;
using tovrane::camp::command_white;
using tovrane::camp::command_yellow;

// One command as the facility reports it. The defaulted comparison lets whole lists be checked
// with a single EXPECT_EQ, order included.
struct listed_t {
  std::int32_t id;
  bool enabled;
  unsigned long colour;
  bool operator==(const listed_t&) const = default;
};

// Lets a failed comparison print readable entries. The stream is set back to decimal after the
// colour, or the ids of the following entries would come out in hex.
void PrintTo(const listed_t& entry, std::ostream* out) {
  *out << "{" << entry.id << (entry.enabled ? " on " : " off ") << std::hex << entry.colour << std::dec << "}";
}

// A bridge with a settable place (dungeon or camp), cell, battle flag and save permission.
class list_fake_io_t : public tovrane::camp::camp_io_t {
 public:
  bool in_dungeon() override { return dungeon; }
  // Hands over a copy of the settable cell and counts the call, so a test can prove that the cell
  // was not looked at.
  tovrane::camp::underfoot_t* objects_underfoot(tovrane::camp::underfoot_t* out) override {
    ++underfoot_reads;
    *out = cell;
    return out;
  }
  bool floor_flag() override { return battle_flag; }
  bool can_save() override { return save_allowed; }

  // The defaults describe a camp outside the dungeon with an empty cell and saving allowed. A test
  // changes only what it is about.
  bool dungeon = false;
  bool battle_flag = false;
  bool save_allowed = true;
  int underfoot_reads = 0;
  tovrane::camp::underfoot_t cell;
};

// Asks the facility for its commands and collects them in the order they are reported. The
// callback writes into a local list by reference, so it may be used only while fill_commands runs.
std::vector<listed_t> Commands(command_facilitator_t& facility, tovrane::camp::io_t& io) {
  std::vector<listed_t> listed;
  facility.fill_commands(io, false, [&listed](std::int32_t id, bool enabled, unsigned long colour) {
    listed.push_back({id, enabled, colour});
  });
  return listed;
}

class CommandListTest : public testing::Test {
 protected:
  // The system flags are global, so both switches are turned off before each test and reset after
  // it. Script variables are cleared too, since released facilities can write "Result".
  void SetUp() override { SetSwitches(false, false); }
  void TearDown() override {
    tovrane::script::reset_system_flag(0);
    tovrane::script::reset_system_flag(1);
    tovrane::script::clear_script_vars();
  }
  // Flag 0 is the loading switch and flag 1 the saving switch.
  static void SetSwitches(const bool loading, const bool saving) {
    tovrane::script::set_system_flag(0, loading);
    tovrane::script::set_system_flag(1, saving);
  }
  list_fake_io_t io_;
};

TEST_F(CommandListTest, TheCampOutsideTheDungeonFollowsTheLoadingAndSavingSwitches) {
  tovrane::camp::camp_t camp;
  // With both switches off, commands 41 and 40 stay in the list but are disabled. They keep the
  // white colour, unlike the blocked commands in the dungeon, which turn grey.
  EXPECT_EQ(Commands(camp, io_), (std::vector<listed_t>{{34, true, command_white},
                                                        {69, true, command_white},
                                                        {41, false, command_white},
                                                        {40, false, command_white},
                                                        {43, true, command_white}}));
  // The same camp object is asked again, so this also shows that the switches are read at each
  // fill and not once at construction.
  SetSwitches(true, true);
  EXPECT_EQ(Commands(camp, io_), (std::vector<listed_t>{{34, true, command_white},
                                                        {69, true, command_white},
                                                        {41, true, command_white},
                                                        {40, true, command_white},
                                                        {43, true, command_white}}));
  EXPECT_EQ(io_.underfoot_reads, 0) << "outside the dungeon the cell is not read";
  EXPECT_FALSE(camp.uses_balloon());
}

TEST_F(CommandListTest, TheCampInTheDungeonEnablesItsFeetCommandOnlyWithSomethingUnderfoot) {
  io_.dungeon = true;
  tovrane::camp::camp_t camp;
  // The cell is empty here, so command 36 is listed but disabled. The saving switch is off, so the
  // seventh entry is 42.
  EXPECT_EQ(Commands(camp, io_), (std::vector<listed_t>{{34, true, command_white},
                                                        {36, false, command_white},
                                                        {37, true, command_white},
                                                        {38, true, command_white},
                                                        {60, true, command_white},
                                                        {69, true, command_white},
                                                        {42, true, command_white},
                                                        {43, true, command_white}}));
  // An empty cell gives a null pointer, not a pointer to empty lists, so users of pending_results
  // must check for null.
  EXPECT_EQ(camp.pending_results(), nullptr);

  tovrane::data::item_t item{};
  item.id = 0x02000005;
  io_.cell.items.push_back(item);
  const std::vector<listed_t> listed = Commands(camp, io_);
  // The length check is fatal because the lines after it index into the list.
  ASSERT_EQ(listed.size(), 8u);
  EXPECT_EQ(listed[1], (listed_t{36, true, command_white}));
  // The fill itself stores what it found in the cell. One pass over the commands therefore both
  // enables command 36 and provides the items it works on.
  const tovrane::camp::pending_lists_t* pending = camp.pending_results();
  ASSERT_NE(pending, nullptr);
  ASSERT_EQ(pending->items.size(), 1u);
  EXPECT_EQ(pending->items[0].id, 0x02000005);

  camp.clear_pending();
  EXPECT_EQ(camp.pending_results(), nullptr);
  // The item has to leave the fake cell too, otherwise the next fill would read it again and the
  // lists would be back.
  io_.cell = {};
  Commands(camp, io_);
  EXPECT_EQ(camp.pending_results(), nullptr) << "a new fill replaces what the lists held";
}

// The flag, the refused save permission and the saving switch are all set at once. The list keeps
// its eight places, and blocked commands are greyed out rather than removed.
TEST_F(CommandListTest, TheCampInTheDungeonGreysDevilsRepositioningAndSavingByTheBridge) {
  io_.dungeon = true;
  io_.battle_flag = true;
  io_.save_allowed = false;
  SetSwitches(false, true);
  tovrane::camp::camp_t camp;
  const std::vector<listed_t> listed = Commands(camp, io_);
  ASSERT_EQ(listed.size(), 8u);
  EXPECT_EQ(listed[3], (listed_t{38, false, command_grey}));
  EXPECT_EQ(listed[4], (listed_t{60, false, command_grey}));
  EXPECT_EQ(listed[6], (listed_t{41, false, command_grey})) << "the saving switch turns suspend into save";
}

// The facility is given as a function and not as an object, so it is built inside the running
// test, after SetUp, and not while the cases are being registered.
struct fixed_list_case_t {
  std::string name;
  std::function<std::shared_ptr<command_facilitator_t>()> make;
  std::vector<listed_t> expected;
};

// Shows a failing case by its name instead of a dump of the struct's bytes.
void PrintTo(const fixed_list_case_t& c, std::ostream* out) { *out << c.name; }

// Takes the bridge and the switch handling from CommandListTest and adds only the parameter.
class FixedCommandLists : public CommandListTest, public testing::WithParamInterface<fixed_list_case_t> {};

TEST_P(FixedCommandLists, ListInDisplayOrder) {
  const std::shared_ptr<command_facilitator_t> facility = GetParam().make();
  EXPECT_EQ(Commands(*facility, io_), GetParam().expected);
  io_.dungeon = true;
  // The same facility is filled a second time with the bridge now in the dungeon. Unlike the camp,
  // these facilities must not react to the place, nor keep anything pending.
  EXPECT_EQ(Commands(*facility, io_), GetParam().expected) << "the same inside the dungeon";
  EXPECT_EQ(facility->pending_results(), nullptr);
}

// Shop modes 1 and 2 share one list, and mode 5 stands for a number without commands of its own,
// which leaves just 35 and 43. Each list ends with 43, and the barn has 75 where the others have
// 35. The case names become part of the test names, so they must be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Facilities, FixedCommandLists,
    testing::Values(
        fixed_list_case_t{"ShopMode0",
                          [] { return std::make_shared<tovrane::camp::shop_t>(0, std::vector<std::int32_t>{}); },
                          {{45, true, command_yellow}, {46, true, command_yellow}, {35, true, command_white},
                           {43, true, command_white}}},
        fixed_list_case_t{"ShopMode1",
                          [] { return std::make_shared<tovrane::camp::shop_t>(1, std::vector<std::int32_t>{}); },
                          {{53, true, command_yellow}, {35, true, command_white}, {43, true, command_white}}},
        fixed_list_case_t{"ShopMode2",
                          [] { return std::make_shared<tovrane::camp::shop_t>(2, std::vector<std::int32_t>{}); },
                          {{53, true, command_yellow}, {35, true, command_white}, {43, true, command_white}}},
        fixed_list_case_t{"ShopOtherMode",
                          [] { return std::make_shared<tovrane::camp::shop_t>(5, std::vector<std::int32_t>{}); },
                          {{35, true, command_white}, {43, true, command_white}}},
        fixed_list_case_t{"Refinery", [] { return std::make_shared<tovrane::camp::refinery_t>(); },
                          {{44, true, command_yellow}, {46, true, command_yellow}, {35, true, command_white},
                           {43, true, command_white}}},
        fixed_list_case_t{"Storage", [] { return std::make_shared<tovrane::camp::storage_t>(); },
                          {{47, true, command_yellow}, {48, true, command_yellow}, {35, true, command_white},
                           {43, true, command_white}}},
        fixed_list_case_t{"Delivery", [] { return std::make_shared<tovrane::camp::delivery_t>(); },
                          {{49, true, command_yellow}, {35, true, command_white}, {43, true, command_white}}},
        fixed_list_case_t{"Barn", [] { return std::make_shared<tovrane::camp::barn_t>(tovrane::wstring_t{}); },
                          {{54, true, command_yellow}, {56, true, command_yellow}, {61, true, command_yellow},
                           {75, true, command_white}, {43, true, command_white}}}),
    [](const testing::TestParamInfo<fixed_list_case_t>& info) { return info.param.name; });

// "Result" as each facility leaves it when released.
struct result_case_t {
  std::string name;
  // Builds a facility, changes it if needed and destroys it before returning, so its release falls
  // inside the call.
  std::function<void()> visit;
  std::int32_t expected;  // the value left in "Result"; 77 = untouched
};

void PrintTo(const result_case_t& c, std::ostream* out) { *out << c.name; }

class FacilityResults : public CommandListTest, public testing::WithParamInterface<result_case_t> {};

TEST_P(FacilityResults, LeftWhenReleased) {
  // No facility in the table writes 77, so finding it afterwards proves that "Result" was left
  // alone. It must be set before the visit, because the release inside the visit does the writing.
  tovrane::script::set_script_var("Result", 77);
  GetParam().visit();
  EXPECT_EQ(tovrane::script::get_script_var("Result"), GetParam().expected);
}

// Returns a function that runs later, so both flags are captured by value. The counters take the
// shop's side: the case in which the player only buys sets sold.
std::function<void()> ShopVisit(const bool sold, const bool bought) {
  return [sold, bought] {
    // The shop is a local object, so it is released at the closing brace, after the counters have
    // been set.
    tovrane::camp::shop_t shop(0, {});
    shop.sold = sold ? 1 : 0;
    shop.bought = bought ? 1 : 0;
  };
}

// For the shop, sold contributes 1 and bought 2, so both together give 3 and an idle visit gives
// 0. Storage, delivery, barn and shortcut board do not write at all and leave 77, which is
// different from writing 0.
INSTANTIATE_TEST_SUITE_P(
    Facilities, FacilityResults,
    testing::Values(result_case_t{"ShopAfterNothing", ShopVisit(false, false), 0},
                    result_case_t{"ShopAfterOnlyBuying", ShopVisit(true, false), 1},
                    result_case_t{"ShopAfterOnlySelling", ShopVisit(false, true), 2},
                    result_case_t{"ShopAfterBoth", ShopVisit(true, true), 3},
                    result_case_t{"RefineryUnused", [] { tovrane::camp::refinery_t refinery; }, 0},
                    result_case_t{"RefineryRefined",
                                  [] {
                                    tovrane::camp::refinery_t refinery;
                                    refinery.refined = 1;
                                  },
                                  1},
                    result_case_t{"CampFromTheDungeon",
                                  [] {
                                    // The camp has a result of 2, but it was not marked as opened
                                    // by a script, so the release must not pass it on.
                                    tovrane::camp::camp_t camp;
                                    camp.result = 2;
                                  },
                                  77},
                    result_case_t{"CampOfTheScript",
                                  [] {
                                    tovrane::camp::camp_t camp;
                                    // This mark is the only difference from the case before, and
                                    // it alone makes the release write the 2.
                                    camp.set_opened_by_script(true);
                                    camp.result = 2;
                                  },
                                  2},
                    result_case_t{"Storage", [] { tovrane::camp::storage_t storage; }, 77},
                    result_case_t{"Delivery", [] { tovrane::camp::delivery_t delivery; }, 77},
                    result_case_t{"Barn", [] { tovrane::camp::barn_t barn(tovrane::wstring_t{}); }, 77},
                    result_case_t{"ShortcutBoard", [] { tovrane::camp::shortcut_t board(3); }, 77}),
    [](const testing::TestParamInfo<result_case_t>& info) { return info.param.name; });

}  // namespace
}  // namespace command_lists_test
