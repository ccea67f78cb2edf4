// The tool target lists and the swap list, opened as a player opens them (the facility's
// commands, the use entry of a carried tool, the feet menu) over a bridge that records the tool
// uses: which rows can be chosen, what choosing changes, the tool index after a transfer, the
// notices, the undone change of a refused tool, the dimmed colour tags.
#include "camp/items/tool_targets.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camp/commands/command_fixture.h"
#include "camp/items/belongings.h"
#include "camp/items/swap.h"
#include "camp/facilities/opening.h"
#include "data/item/record/item_names.h"

namespace command_test {
namespace {

using list_test::kScroll;
using tovrane::camp::itemlike_menu_t;
using tovrane::camp::tool_source_t;

// A tool id has to appear in three places in SetUp: the item masters, the list of names and, for
// kinds 14 and 15, the effect rows. The two raisers share the same effect values and differ in
// their masters, so a different outcome between them comes from the use kind and not from the
// effect.
enum : std::int32_t {
  kAppraiser = 0x6200008,    // appraise (use kind 1)
  kTransferrer = 0x620001f,  // transfer (use kind 6), stacks of 9
  kRaiser = 0x6200010,       // kind 14 +2 on type 7, use kind 4: the camp lets it act
  kWeakRaiser = 0x6200011,   // kind 14 +2 on type 7, use kind 3: the camp refuses it
  kAttacher = 0x6200012,     // kind 15, attachment 5
};

// For kAppraiser, 0x6200008 is 102760456 in decimal, so the list titles checked below read
// "T102760456".
std::string Name(const std::int32_t id) { return "T" + std::to_string(id); }

// The camp's bridge with a dungeon switch, recorded tool uses, an appraisal that identifies,
// notices and swaps.
class tool_io_t final : public command_io_t {
 public:
  // One assignment sets the identified bit and clears the unidentified one, so a record does not
  // carry both.
  void appraise_item(item_t* item) override {
    item->flags = (item->flags | tovrane::data::item_identified) & ~tovrane::data::item_unidentified;
  }
  // The call is logged before it is answered, so a refused use would show up as well. With
  // use_answer set, nothing is taken from the belongings and the completion is dropped; otherwise
  // the camp's own bridge decides and does the work.
  result_id use_item(std::int32_t index, tovrane::camp::completion_ptr completion, item_t* before,
                     item_t* after) override {
    // The index is the tool's position at the moment of use. "use 6 - 5" would mean tool index 6,
    // no record before and an item of id 5 after.
    uses.push_back("use " + std::to_string(index) + Records(before, after));
    if (use_answer) return *use_answer;
    return camp_io_t::use_item(index, std::move(completion), before, after);
  }
  // Unlike use_item this does not fall back on the base bridge: without a preset answer the use
  // succeeds, and the tool stays in the cell.
  result_id use_underfoot_item(const item_t* tool, tovrane::camp::completion_ptr, item_t* before,
                               item_t* after) override {
    uses.push_back("floor " + std::to_string(tool ? tool->id : 0) + Records(before, after));
    return use_answer.value_or(used);
  }
  void show_notice(const tovrane::wstring_t& text, std::int32_t) override {
    notices.emplace_back(tovrane::camp::text_view(text));
  }
  // This decides which swap rows can be chosen. With the dungeon on and locked_index at 1, row 0
  // is open and row 1 is dimmed; the default of -1 matches no row.
  bool can_swap_from_bag(const std::int32_t index) override { return dungeon && index != locked_index; }
  // The flag behind sound is written only to silence the list; otherwise the caller's value
  // stands. Outside the dungeon swap_answer is ignored and the swap is refused.
  result_id swap_item(const item_t* held, bool* sound, const std::int32_t index) override {
    uses.push_back("swap " + std::to_string(held ? held->id : 0) + " " + std::to_string(index));
    if (quiet_swap) *sound = false;
    return dungeon ? swap_answer : refused;
  }

  // A null record is written as "-", so a missing record and a wrong one give different text.
  static std::string Records(const item_t* before, const item_t* after) {
    const auto text = [](const item_t* item) { return item ? std::to_string(item->id) : std::string("-"); };
    return " " + text(before) + " " + text(after);
  }

  // Left empty, carried tools go through the camp's real use, and the tests can then check the
  // stack counts.
  std::optional<result_id> use_answer;
  std::vector<std::string> uses;
  std::vector<std::u16string> notices;
  std::int32_t locked_index = -1;
  result_id swap_answer = swapped;
  bool quiet_swap = false;
};

// The fixture keeps one current list in list_, which the cursor and decide helpers act on. A test
// that opens a second camp first resets list_ and releases the camp body, so that the old list is
// not kept alive by the test.
class ToolTargetTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    using describe_test::EffectRow;
    using describe_test::ItemMaster;
    WriteMasters({ItemMaster(kHero, 0, 0, 0).Set(20, 0x01), ItemMaster(kScroll, 10, 1, 0).Set(8, 4),
                  ItemMaster(kHerb, 6, 5, 0x01).Set(8, 2), ItemMaster(kSeed, 6, 9, 0x01).Set(8, 2),
                  ItemMaster(kStone, 10, 1, 0x01).Set(8, 3), ItemMaster(kSword, 7, 1, 0).Set(8, 1),
                  ItemMaster(list_test::kArmour, 8, 0, 0).Set(8, 1),
                  ItemMaster(list_test::kTome, 10, 1, 0x03).Set(8, 4),  // never transferred
                  ItemMaster(kAppraiser, 10, 9, 0x01).Set(8, 2).Set(32, 1),
                  ItemMaster(kTransferrer, 10, 9, 0x01).Set(8, 2).Set(32, 6),
                  ItemMaster(kRaiser, 10, 9, 0x01).Set(8, 4).Set(32, 4),
                  ItemMaster(kWeakRaiser, 10, 9, 0x01).Set(8, 3).Set(32, 3),
                  ItemMaster(kAttacher, 10, 9, 0x01).Set(8, 3).Set(32, 3)});
    // The appraiser and the transferrer have no row here because their use kind alone says what
    // they do. The tools of kind 14 and 15 take their amount and target type from these rows.
    WriteSkills({EffectRow(0x10000020, 1, 0), EffectRow(kRaiser, 14, 2, 7), EffectRow(kWeakRaiser, 14, 2, 7),
                 EffectRow(kAttacher, 15, 5, 0)});
    // The resets follow the writes, so that rows looked up from here on come from the new data.
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    tovrane::master_table<tovrane::info::skillinf_t>().reset();
    // Names and general texts have to be in place before WriteCommandTexts, which turns them into
    // the text file.
    for (const std::int32_t id : {kAppraiser, kTransferrer, kRaiser, kWeakRaiser, kAttacher}) items_.emplace_back(id, Name(id));
    general_texts_ = {{176, {"Storage full"}}, {177, {"Locked"}}};
    WriteCommandTexts();
    // Both pointers share one bridge: the camp works through io_, while the tests set switches and
    // read the records through tools_. It has to be in place before a camp is started.
    tools_ = std::make_shared<tool_io_t>();
    io_ = tools_;
    // This leaves room for transfers; the full storage test lowers it to 0.
    tovrane::data::item_table_for_change(tovrane::data::item_box::storage).limit = 30;
  }

  // Starts the camp with the facility's commands 34, 92 and 94.
  std::shared_ptr<command_menu_t> Start() {
    auto facility = std::make_shared<fake_commands_t>();
    facility->commands = {{34, true}, {92, true}, {94, true}, {43, true}};
    return StartCommands(facility);
  }
  // Opens the list of the command (92 or 94).
  void OpenCommand(const std::int32_t id) {
    // A failed ASSERT leaves only this helper, so the test itself goes on with whatever list_ held
    // before.
    const std::shared_ptr<command_menu_t> menu = Start();
    ASSERT_NE(menu, nullptr);
    Choose(*menu, id);
    list_ = Newest<itemlike_menu_t>();
    ASSERT_NE(list_, nullptr);
  }
  // Opens the belongings, decides the tool's row and its use entry: the target list.
  void UseCarriedTool(const std::int32_t tool_row) {
    const std::shared_ptr<command_menu_t> menu = Start();
    ASSERT_NE(menu, nullptr);
    Choose(*menu, 34);
    // The belongings become the current list first, because PutCursor and Decide work on list_.
    list_ = Newest<itemlike_menu_t>();
    ASSERT_NE(list_, nullptr);
    PutCursor(tool_row);
    Decide(tool_row);
    const auto actions = Newest<tovrane::camp::belongings_menu_t>();
    ASSERT_NE(actions, nullptr);
    Choose(*actions, 83);
    const std::shared_ptr<itemlike_menu_t> targets = Newest<itemlike_menu_t>();
    // Newest would return the belongings list again if the use entry had opened nothing, so a
    // check for null would not be enough.
    ASSERT_NE(targets, list_) << "the use entry opens the target list";
    list_ = targets;
  }
  // Entries without an item row are skipped, so element i belongs to the carried record i.
  std::vector<bool> Choosable() const {
    std::vector<bool> rows;
    for (const list_test::shown_row_t& row : Rows())
      if (row.row) rows.push_back(row.choosable);
    return rows;
  }
  // The 2 makes the stack identified, where the tests pass 1 for an unidentified item.
  static item_t Stack(const std::int32_t id, const std::int32_t count) { return Item(id, 2, count); }
  // Units are counted, not records: a stack of two counts as 2 and drops to 1 after one use.
  static std::size_t Held(const std::int32_t id) {
    std::size_t count = 0;
    for (const item_t& record : Carried())
      if (record.id == id) count += static_cast<std::size_t>(record.stack());
    return count;
  }

  std::shared_ptr<tool_io_t> tools_;
};

// The list still opens and still marks the scroll as a valid target. The refusal comes when the
// row is decided, before the bridge is asked to use anything.
TEST_F(ToolTargetTest, TheAppraiseCommandWithoutItsToolOpensButRefusesEveryChoice) {
  Carry({Item(kScroll, 1), Item(kHerb, 2)});
  OpenCommand(92);
  EXPECT_EQ(Choosable(), (std::vector<bool>{true, false})) << "only the unidentified scroll";
  sounds_.effects.clear();
  Decide(0);
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se003"});
  EXPECT_TRUE(tools_->uses.empty());
  EXPECT_FALSE(tovrane::data::item_is_identified(Carried()[0]));

  list_.reset();
  CampBody()->Release();
  Carry({Item(kScroll, 2), Item(kHerb, 2), Item(kSword, 2)});
  OpenCommand(92);
  EXPECT_EQ(Choosable(), (std::vector<bool>{false, false, false})) << "all identified: every row dimmed";
}

// The bridge answers used_up without removing the tool, so it is the answer that closes the menus.
// The target list is held in a local pointer to the end, which keeps its address from being reused
// by a newer list and makes the last comparison reliable.
TEST_F(ToolTargetTest, AppraisingInTheDungeonIdentifiesTheTargetAndUsesTheToolThenTheChainCloses) {
  tools_->dungeon = true;
  tools_->use_answer = tovrane::camp::io_t::used_up;
  Carry({Item(kScroll, 1), Stack(kAppraiser, 1)});
  UseCarriedTool(1);
  const std::shared_ptr<itemlike_menu_t> targets = list_;
  EXPECT_EQ(std::u16string(tovrane::camp::text_view(list_->plugin->title())), u"T102760456") << "the tool's name";
  Decide(0);
  EXPECT_TRUE(tovrane::data::item_is_identified(Carried()[0]));
  EXPECT_EQ(tools_->uses, std::vector<std::string>{"use 1 - " + std::to_string(kScroll)});
  EXPECT_EQ(Effects().back(), u"se001");
  EXPECT_EQ(Newest<tovrane::camp::belongings_menu_t>(), nullptr) << "the used-up tool closes back to the belongings";
  EXPECT_NE(Newest<itemlike_menu_t>(), targets);
}

// Both tools get as far as a choosable row and a raised description, and part only when the row is
// decided. The raiser takes the sword from level 1 to 3 and its stack from 2 to 1. The refused one
// ends at level 1 with both tools left, so the change made for the attempt is taken back.
TEST_F(ToolTargetTest, ARaisingToolRaisesTheSwordAndIsUsedWhileARefusedOneLeavesItAsItWas) {
  struct case_t {
    std::int32_t tool;
    std::int32_t level_after;
    std::size_t tools_after;
    std::u16string sound;
  };
  for (const case_t& c : {case_t{kRaiser, 3, 1, u"se001"}, case_t{kWeakRaiser, 1, 2, u"se003"}}) {
    SCOPED_TRACE(c.tool);
    item_t sword = Item(kSword, 2);
    sword.set_level(1);
    Carry({sword, Stack(c.tool, 2)});
    UseCarriedTool(1);
    EXPECT_EQ(Choosable(), (std::vector<bool>{true, false}));
    // The sword under the cursor is described raised by two.
    const auto* payload = list_->widget->get_payload(list_->widget->control().GetItemAt(0, 0));
    const auto* row = tovrane::camp::row_payload_of(payload);
    ASSERT_NE(row, nullptr);
    // The start value differs from the expected -2, so the check proves that on_cursor wrote the
    // mode.
    std::int32_t mode = 3;
    row->first->on_cursor(mode);
    EXPECT_EQ(mode, -2);
    Decide(0);
    EXPECT_EQ(Carried()[0].level(), c.level_after);
    EXPECT_EQ(Held(c.tool), c.tools_after);
    EXPECT_EQ(Effects().back(), c.sound);
    list_.reset();
    CampBody()->Release();
  }
}

// The 5 comes from the tool's effect row and lands in the first attachment slot of the sword. The
// armour is identified too, so its dimmed row is due to its type.
TEST_F(ToolTargetTest, AnAttachingToolTakesOnlyAWeapon) {
  Carry({Item(kSword, 2), Item(list_test::kArmour, 2), Stack(kAttacher, 2)});
  UseCarriedTool(2);
  EXPECT_EQ(Choosable(), (std::vector<bool>{true, false, false}));
  Decide(0);
  EXPECT_EQ(Carried()[0].append(0), 5);
  EXPECT_EQ(Held(kAttacher), 1u);
  EXPECT_EQ(Effects().back(), u"se001");
}

// Each carried record stands for one condition. The tool's own row needs a count of 2, since one
// unit must remain to carry out the transfer. The scroll is unidentified, the tome may not be
// transferred, and the herb meets all the conditions.
TEST_F(ToolTargetTest, TransferRowsNeedTheDungeonATransferableIdentifiedItemAndASecondToolForItself) {
  for (const std::int32_t count : {1, 2}) {
    SCOPED_TRACE(count);
    tools_->dungeon = true;
    Carry({Stack(kTransferrer, count), Item(kScroll, 1), Item(list_test::kTome, 2), Item(kHerb, 2)});
    UseCarriedTool(0);
    EXPECT_EQ(Choosable(), (std::vector<bool>{count == 2, false, false, true}));
    list_.reset();
    CampBody()->Release();
  }
  // Herbs and swords can be transferred in the dungeon, so the dimming here does not come from the
  // items.
  tools_->dungeon = false;
  Carry({Item(kHerb, 2), Item(kSword, 2)});
  OpenCommand(94);
  EXPECT_EQ(Choosable(), (std::vector<bool>{false, false})) << "in the camp every row is dimmed";
}

// The tool starts at index 7. When the sword at index 3 moves to the storage, the later records
// shift down by one and the tool must be used at 6; the old index would lie past the end. Seven
// records remain because the recorded use takes no tool away.
TEST_F(ToolTargetTest, TransferringAnItemBeforeTheToolUsesTheToolAtItsNewIndex) {
  tools_->dungeon = true;
  tools_->use_answer = tovrane::camp::io_t::used;
  Carry({Item(kHerb, 2), Item(kSeed, 2), Item(kStone, 2), Item(kSword, 2), Item(kHerb, 2, 2), Item(kSeed, 2, 2),
         Item(kStone, 2), Stack(kTransferrer, 1)});
  UseCarriedTool(7);
  Decide(3);
  EXPECT_EQ(tools_->uses, std::vector<std::string>{"use 6 - " + std::to_string(kSword)});
  ASSERT_EQ(tovrane::data::item_table(tovrane::data::item_box::storage).records.size(), 1u);
  EXPECT_EQ(tovrane::data::item_table(tovrane::data::item_box::storage).records[0].id, kSword);
  EXPECT_EQ(Carried().size(), 7u);
  EXPECT_EQ(Effects().back(), u"se001");
}

TEST_F(ToolTargetTest, AFullStorageAndALockedPieceShowTheirNotices) {
  tools_->dungeon = true;
  item_t locked = Worn(kSword, kHero);
  locked.flags |= tovrane::data::item_locked;
  Carry({Item(kHerb, 2), locked, Stack(kTransferrer, 1)});
  tovrane::data::item_table_for_change(tovrane::data::item_box::storage).limit = 0;
  UseCarriedTool(2);
  // A full storage does not dim a row: the herb can still be chosen, and the notice comes on
  // deciding, before the tool is used or anything is moved.
  EXPECT_EQ(Choosable(), (std::vector<bool>{true, false, false}));
  Decide(0);
  EXPECT_EQ(tools_->notices, std::vector<std::u16string>{u"Storage full"});
  EXPECT_TRUE(tools_->uses.empty());
  EXPECT_EQ(Carried().size(), 3u);

  // A row made before the piece was locked is refused when decided.
  list_.reset();
  CampBody()->Release();
  // The room is given back before the second list, so that the next refusal can only come from the
  // lock.
  tovrane::data::item_table_for_change(tovrane::data::item_box::storage).limit = 30;
  UseCarriedTool(2);
  // The list's own row for the locked sword is dimmed, so a row is built by hand and its decide is
  // called directly. The control's first item only fills the argument; the record and its index 1
  // come from the row.
  const tovrane::camp::transfer_menu_t::data_t row(*camp_, Carried()[1], 1, tool_source_t{kTransferrer, 2, nullptr, false});
  menu2::CMenu2Item* const item = list_->widget->control().GetItemAt(0, 0);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(row.decide(*list_, *item, state_, false), tovrane::camp::io_t::refused);
  EXPECT_EQ(tools_->notices.back(), u"Locked");
  EXPECT_EQ(Effects().back(), u"se003");
}

// The use is recorded by the tool's id and not by an index, as the tool is not in the belongings.
// No answer is preset, so the use counts as done while the tool stays in the cell, and the swap
// list opened afterwards can still name it in its title.
TEST_F(ToolTargetTest, AToolAtTheFeetIsUsedFromThereAndTheSwapListHoldsTheItemAtTheFeet) {
  tools_->dungeon = true;
  tools_->cell.items = {Stack(kAppraiser, 1)};
  Carry({Item(kScroll, 1), Item(kHerb, 2)});
  const std::shared_ptr<command_menu_t> menu = StartCommands(tovrane::camp::make_camp(true));
  ASSERT_NE(menu, nullptr);
  Choose(*menu, 36);
  const auto feet = Newest<tovrane::camp::lower_menu_t>();
  ASSERT_NE(feet, nullptr);
  Choose(*feet, 83);
  list_ = Newest<itemlike_menu_t>();
  ASSERT_NE(list_, nullptr);
  EXPECT_EQ(std::u16string(tovrane::camp::text_view(list_->plugin->title())), u"T102760456");
  EXPECT_EQ(Choosable(), (std::vector<bool>{true, false}));
  Decide(0);
  EXPECT_EQ(tools_->uses, std::vector<std::string>{"floor " + std::to_string(kAppraiser) + " - " +
                                                   std::to_string(kScroll)});
  EXPECT_TRUE(tovrane::data::item_is_identified(Carried()[0]));

  list_.reset();
  Choose(*feet, 91);
  list_ = Newest<itemlike_menu_t>();
  ASSERT_NE(list_, nullptr);
  EXPECT_EQ(std::u16string(tovrane::camp::text_view(list_->plugin->title())),
            std::u16string(tovrane::camp::text_view(tovrane::data::item_short_name(tools_->cell.items[0]))));
}

// Each hex digit is halved and rounded up: f (15) becomes 8, 8 becomes 4, and both 1 and 2 become
// 1. The other cases guard what must stay: codes in braces, letters between tags, a tag that is
// not hex and a bracket that is not closed.
TEST(DimColourTags, HexDigitsInsideColourTagsBecomeHalfBright) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"[ff8000]Sword[]", u"[884000]Sword[]"},
      {u"{0a}[FFFFFF]x[] +1", u"{0a}[888888]x[] +1"},
      {u"[12]ab[zz]", u"[11]ab[zz]"},
      {u"no tags [", u"no tags ["},
  };
  for (const auto& [name, dimmed] : cases) {
    EXPECT_EQ(std::u16string(tovrane::camp::text_view(tovrane::camp::dim_colour_tags(tovrane::to_basic_string_t(name)))),
              dimmed);
  }
}

// The first pass is in the camp, where both rows are dimmed; the second is in the dungeon, where
// only the locked row is. The held item is shared, so the same record serves all three lists.
TEST_F(ToolTargetTest, TheSwapListAsksTheBridgeForEveryRowAndPlaysItsAnswer) {
  auto held = std::make_shared<item_t>(Item(kHerb, 2, 3));
  Carry({Item(kSeed, 2), Item(kSword, 2)});
  for (const bool dungeon : {false, true}) {
    SCOPED_TRACE(dungeon);
    tools_->dungeon = dungeon;
    tools_->locked_index = 1;
    const std::shared_ptr<command_menu_t> menu = Start();
    ASSERT_NE(menu, nullptr);
    Open(std::make_unique<tovrane::camp::swap_menu_t::plugin_t>(*camp_, held));
    EXPECT_EQ(Choosable(), (std::vector<bool>{dungeon, false}));
    sounds_.effects.clear();
    Decide(0);
    EXPECT_EQ(Effects(), std::vector<std::u16string>{dungeon ? u"se001" : u"se003"});
    list_.reset();
    CampBody()->Release();
  }
  // One record after two passes shows that deciding a dimmed row does not reach swap_item.
  EXPECT_EQ(tools_->uses, std::vector<std::string>{"swap " + std::to_string(kHerb) + " 0"});

  // The dungeon switch and the locked index keep their values from the last pass, so row 0 can
  // still be chosen and only the sound differs.
  tools_->quiet_swap = true;
  const std::shared_ptr<command_menu_t> menu = Start();
  ASSERT_NE(menu, nullptr);
  Open(std::make_unique<tovrane::camp::swap_menu_t::plugin_t>(*camp_, held));
  sounds_.effects.clear();
  Decide(0);
  EXPECT_TRUE(Effects().empty()) << "the bridge gave its own feedback";
}

}  // namespace
}  // namespace command_test
