// The dungeon bridge's item slots: the questions about bag items, throwing, placing and using
// them, equipping, the objects underfoot, and the refusals of every slot for a stale index.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "battle/act/suborders/suborders.h"
#include "battle/bridge/io.h"
#include "battle/bridge/item_slots_fixture.h"
#include "data/item/containers/container_helpers.h"
#include "data/item/record/item_kinds.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/value_stores.h"

namespace battle_test {
namespace {

using tovrane::data::item_t;

// The tests put records in the bag or on the floor, ask the bridge, and read what reached the
// shared recorders: logic holds the switches that script a refusal and notes the calls and hooks,
// lists collects steps and orders, and presentation collects commands and log lines. A bag record
// is addressed by its position in the bag, so the order of the PutInBag calls fixes the indices.
// Acting slots answer a positive code when they accept and -1 when they refuse.
class ItemSlots : public ItemSlotsTest {};

// One bridge and one bag serve the whole table, so a case may change only what the loop resets
// before the next one. Removing the player is not reset, which is why that case has to stay last.
TEST_F(ItemSlots, QuestionsAboutBagItems) {
  PutInBag(kIdol, 1);                    // 0: kind 11
  PutInBag(kTonic, 2);                   // 1: usable
  PutInBag(kDagger, 1, 10, true);        // 2: fixed to the player
  PutInBag(unit_test::kShield, 1);       // 3: not throwable
  PutInBag(kJavelin, 1);                 // 4: aimed throws only
  PutInBag(kPellets, 3);                 // 5
  const auto io = MakeBridge();
  struct case_t {
    const char* what;
    // Runs after the loop has reset the switches, so a case sets just the one condition it is
    // about.
    std::function<void()> arrange;
    // Yes-or-no slots are turned into 1 or 0 here so that they share a column with usable_state,
    // which has three answers.
    std::function<std::int32_t()> ask;
    // For usable_state 1 means usable, -1 means the item cannot be used now, and 0 means kind 11
    // or no player.
    std::int32_t expected;
  };
  const std::vector<case_t> cases = {
      {"usable_state of kind 11", [] {}, [&] { return io->usable_state(0); }, 0},
      {"usable_state usable now", [] {}, [&] { return io->usable_state(1); }, 1},
      {"usable_state not usable now", [&] { logic.unusable = {kTonic}; }, [&] { return io->usable_state(1); }, -1},
      {"can_use_item not usable now", [&] { logic.unusable = {kTonic}; }, [&] { return io->can_use_item(1) ? 1 : 0; }, 0},
      {"throw a fixed piece", [] {}, [&] { return io->can_throw_item(2, false) ? 1 : 0; }, 0},
      {"throw what is not throwable", [] {}, [&] { return io->can_throw_item(3, false) ? 1 : 0; }, 0},
      {"strict throw of a plain stack", [] {}, [&] { return io->can_throw_item(5, true) ? 1 : 0; }, 0},
      {"strict throw of the aimed piece", [] {}, [&] { return io->can_throw_item(4, true) ? 1 : 0; }, 1},
      {"strict throw through one bridge", [] {}, [&] { return run_io_once(system, 4) ? 1 : 0; }, 1},
      {"throw while kept from throwing", [&] { logic.may_throw = false; }, [&] { return io->can_throw_item(5, false) ? 1 : 0; }, 0},
      {"throw a stack", [] {}, [&] { return io->can_throw_item(5, false) ? 1 : 0; }, 1},
      {"place a fixed piece", [] {}, [&] { return io->can_place_item(2) ? 1 : 0; }, 0},
      {"place without a free cell", [&] { logic.free_cell.found = false; }, [&] { return io->can_place_item(5) ? 1 : 0; }, 0},
      {"place a stack", [] {}, [&] { return io->can_place_item(5) ? 1 : 0; }, 1},
      {"swap a fixed piece", [] {}, [&] { return io->can_swap_from_bag(2) ? 1 : 0; }, 0},
      {"swap a stack", [] {}, [&] { return io->can_swap_from_bag(5) ? 1 : 0; }, 1},
      {"usable_state without a player (the last case)", [&] { RemovePlayer(); },
       [&] { return io->usable_state(1); }, 0},
  };
  for (const case_t& c : cases) {
    // The three switches go back to permissive values first; otherwise the case that blocks kTonic
    // would also decide the cases after it.
    logic.unusable.clear();
    logic.may_throw = true;
    logic.free_cell.found = true;
    c.arrange();
    EXPECT_EQ(c.ask(), c.expected) << c.what;
  }
}

// The accepted choice is checked field by field; the refused ones share a second record, which has
// to come out untouched.
TEST_F(ItemSlots, TheItemUseChoiceFillsTheRecordsSkillForItsUser) {
  PutInBag(kTonic, 2);                              // 0: usable, worn by nobody
  PutInBag(kDagger, 1, unit_test::kHero);           // 1: worn, without a skill of its own
  const auto io = MakeBridge();
  tovrane::battle::item_use_choice_t choice;
  ASSERT_TRUE(io->choose_item_use(0, choice));
  EXPECT_EQ(choice.user, system.player());
  ASSERT_NE(choice.skill, nullptr);
  EXPECT_EQ(choice.skill->id(), kTonic);
  // For a bag item with a skill both pointers name the same record, and the two checks below show
  // that nothing is set for item_object or item_handle.
  EXPECT_EQ(choice.item_skill, choice.skill);
  EXPECT_TRUE(choice.item_object.expired());
  EXPECT_EQ(choice.item_handle, nullptr);

  // All three refusals write to this one record, so the null user at the end shows that none of
  // them filled it, not even in part.
  tovrane::battle::item_use_choice_t refused;
  EXPECT_FALSE(io->choose_item_use(1, refused)) << "no skill of its own";
  // The bag holds two records, so index 2 is the first one past its end.
  EXPECT_FALSE(io->choose_item_use(2, refused)) << "past the bag";
  // Blocked only after the two refusals above, so that those cannot be owed to this switch.
  logic.unusable = {kTonic};
  EXPECT_FALSE(io->choose_item_use(0, refused)) << "not usable now";
  EXPECT_EQ(refused.user, nullptr);
}

// Covers the slots that take a bag index. Questions answer false or 0, actions answer -1, and the
// bag, the steps, the commands and the order sequence must be as they were.
TEST_F(ItemSlots, AnIndexPastTheBagIsRefusedAndChangesNothing) {
  PutInBag(kPellets, 3);
  PutInBag(kCap, 1, 10);
  const auto io = MakeBridge();
  // Copied by value before the calls, so later changes to the bag cannot reach the copy.
  const std::vector<item_t> before = Bag();
  const std::uint64_t sequence = system.order_sequence;
  // With two records in the bag, 2 is the first index past the end and -1 lies below the range.
  for (const std::int32_t index : {2, -1}) {
    // Starts true because put_item and swap_item clear it on success; still true at the end of the
    // round means neither refusal wrote to it.
    bool flag = true;
    EXPECT_FALSE(io->throw_is_clear(index, 0));
    EXPECT_FALSE(io->throw_has_target(index, 0));
    EXPECT_FALSE(io->can_use_item(index));
    EXPECT_EQ(io->usable_state(index), 0);
    EXPECT_FALSE(io->can_throw_item(index, false));
    EXPECT_FALSE(io->can_place_item(index));
    EXPECT_FALSE(io->can_swap_from_bag(index));
    EXPECT_EQ(io->act_food2sweets(tovrane::info::skillinf_find(kTonic), index, nullptr), -1);
    EXPECT_EQ(io->use_item(index, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(io->throw_item(index, nullptr, 0), -1);
    EXPECT_EQ(io->use_item_aimed(index, 0, nullptr), -1);
    EXPECT_EQ(io->put_item(index, &flag), -1);
    EXPECT_EQ(io->equip_item(index, nullptr), -1);
    EXPECT_EQ(io->unequip_item(index), -1);
    item_t lying;
    tovrane::data::make_item_record(lying, tovrane::info::unitinf_find(kDagger), 2);
    // A dagger lies at the swap's cell, so the bag index is what the refusal is about. The second
    // round lays another one, which does no harm because the checks after the loop do not look at
    // the floor.
    LayItem(kDagger, 1, {3, 4});
    EXPECT_EQ(io->swap_item(&lying, &flag, index), -1);
    EXPECT_TRUE(flag);
  }
  EXPECT_EQ(Bag().size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(tovrane::data::item_equal(Bag()[i], before[i])) << i;
  // A refusal has to come before the first step, the first command and the first sequence number,
  // or a stale index would leave half an action behind.
  EXPECT_TRUE(lists.steps.empty());
  EXPECT_TRUE(presentation.commands.empty());
  EXPECT_EQ(system.order_sequence, sequence);
}

// Follows a stack and then a worn piece through the same slot, and ends with two throws that must
// fail without costing a unit.
TEST_F(ItemSlots, ThrowingTakesOneUnitOntoTheFloor) {
  PutInBag(kPellets, 3);
  PutInBag(kDagger, 1, 10);  // worn, not fixed: taken off first
  const auto io = MakeBridge();
  EXPECT_EQ(io->throw_item(0, nullptr, 0), 6);
  ASSERT_EQ(Bag().size(), 2u);
  // Three pellets less the thrown one leave 2 here, and the floor object below holds the remaining
  // 1.
  EXPECT_EQ(Bag()[0].stack(), 2);
  auto lying = ItemsAt({3, 4});
  ASSERT_EQ(lying.size(), 1u);
  EXPECT_EQ(lying[0]->item.id, kPellets);
  EXPECT_EQ(lying[0]->item.stack(), 1);
  ASSERT_EQ(lists.orders.size(), 1u);
  // The fields are the throw command, the effect of the thing thrown, the bag index and the id of
  // the floor object. The index is -1 because the thrown unit is no longer a bag record.
  EXPECT_EQ(lists.orders[0], (std::array<std::int32_t, 4>{kThrowPlain, kStackThrown, -1, lying[0]->id}));
  EXPECT_EQ(presentation.commands, std::vector<std::string>{"root: fade new item to -1"});

  // With a chain already running the fade has to join it; without one, as in the first throw, it
  // goes to the root.
  presentation.running_chain_ = RecordingPresentation::Chain("batch");
  // The dagger is still at index 1 because the pellets kept their record. It has a single unit, so
  // its record goes with the throw.
  EXPECT_EQ(io->throw_item(1, nullptr, 1), 6);
  ASSERT_EQ(Bag().size(), 1u) << "the last unit leaves the bag";
  EXPECT_EQ(ItemsAt({3, 4}).size(), 2u);
  EXPECT_EQ(lists.orders.back()[0], kThrowFar);
  EXPECT_EQ(lists.orders.back()[1], kPieceThrown);
  EXPECT_EQ(presentation.commands.back(), "batch: fade new item to -1");
  // The list covers both throws, so its single entry also shows that the plain stack caused no
  // refresh.
  EXPECT_EQ(logic.calls, std::vector<std::string>{"turn orders"}) << "the figures refreshed once, for the worn piece";

  // Modes 0, 1 and 2 choose kThrowPlain, kThrowFar and kThrowHigh; a mode without a command is
  // refused before a unit is taken.
  EXPECT_EQ(io->throw_item(0, nullptr, 3), -1) << "no command for mode 3";
  // Without this callback no floor object can be made. The stack must still count 2 afterwards, so
  // a failed throw does not lose the unit.
  lists.make_floor_item = nullptr;
  EXPECT_EQ(io->throw_item(0, nullptr, 0), -1) << "the floor takes nothing";
  EXPECT_EQ(Bag()[0].stack(), 2);
}

// The first attempt finds no cell and must leave record and flag alone; the second gets a cell and
// moves the record whole.
TEST_F(ItemSlots, PuttingDownLaysTheWholeRecordOnAFreeCell) {
  PutInBag(kPellets, 3);
  const auto io = MakeBridge();
  logic.free_cell.found = false;
  bool flag = true;
  EXPECT_EQ(io->put_item(0, &flag), -1);
  ASSERT_EQ(Bag().size(), 1u);
  EXPECT_EQ(Bag()[0].stack(), 3);
  EXPECT_TRUE(flag);

  // The cell differs from the player's (3, 4), so finding the item at (5, 6) proves that the
  // answer of the search was used.
  logic.free_cell = {{5, 6}, true};
  EXPECT_EQ(io->put_item(0, &flag), 2);
  EXPECT_TRUE(Bag().empty());
  // The flag is cleared on success only; after the refusal above it was still true.
  EXPECT_FALSE(flag);
  auto lying = ItemsAt({5, 6});
  ASSERT_EQ(lying.size(), 1u);
  // All three units lie there in one object, unlike a throw, which splits off one.
  EXPECT_EQ(lying[0]->item.stack(), 3);
  // The search starts at the player's cell with its facing and is told the kind of the item.
  EXPECT_EQ(logic.ring_asks.back(), (std::array<std::int32_t, 4>{3, 4, player->dir, kPellets}));
  EXPECT_EQ(StyledLog(), std::vector<std::string>{"0x7 Put down [ffff40]{00}Pellets x3[]."});
  EXPECT_EQ(presentation.commands.back(), "root: se sb050 1");
  EXPECT_EQ(lists.steps.back(), "discard actor " + std::to_string(lying[0]->id));
}

// The callback changes the bag in the middle of put_item. An index or reference taken before that
// point no longer names the pellets, so the record has to be found again before it is removed.
TEST_F(ItemSlots, APresentationThatChangesTheBagLeavesNoDanglingRecord) {
  PutInBag(kTonic, 1);
  PutInBag(kPellets, 3);
  const auto io = MakeBridge();
  // Runs while the floor object is being added, when put_item has already read the record at index
  // 1.
  lists.on_add_item = [] {
    auto& bag = tovrane::data::item_table_for_change(tovrane::data::item_box::belongings).records;
    bag.erase(bag.begin());  // the stack moves to index 0 and the vector may move
    bag.shrink_to_fit();
  };
  bool flag = true;
  EXPECT_EQ(io->put_item(1, &flag), 2);
  // Two records went in, the callback erased the tonic and the slot removed the pellets, so none
  // is left. Removing by the old index 1 would miss, since the stack had moved to 0.
  EXPECT_TRUE(Bag().empty());
}

// Runs the same use with entry 76 absent, at 0 and at 1. Both set values are certain outcomes, so
// the result does not hang on the random draw.
TEST_F(ItemSlots, UsingAnItemOnAllItemsIdentifiesTheWholeBagOnlyWhenTheTrialSucceeds) {
  struct case_t {
    // Empty means that the configuration has no entry 76 at all, which must act like a chance of
    // 0.
    std::optional<double> chance;  // configuration entry 76
    bool whole_bag;
  };
  for (const case_t c : {case_t{std::nullopt, false}, case_t{0.0, false}, case_t{1.0, true}}) {
    // The rounds share one fixture, so the bag and the battle state, with its identified records
    // and seeds, are cleared first.
    tovrane::data::item_table_for_change(tovrane::data::item_box::belongings).records.clear();
    tovrane::data::discard_battle_state();
    if (c.chance) {
      Config({{76, *c.chance}});
    } else {
      // Writes a table that has an entry but not 76, so the lookup of a missing entry is what gets
      // tested.
      Config({{10, 1}});
    }
    // Drops the configuration that is already loaded, so that the next lookup reads the entries
    // just written.
    tovrane::btconfig_unload();
    PutInBag(kLens, 1);
    PutInBag(kTonic, 1, 0, false, false);   // target b
    PutInBag(kDagger, 1, 0, false, false);  // another unidentified record
    const auto io = MakeBridge();
    // A copy of the record, so the slot has to find the bag's own record from it; the check below
    // reads the bag, not this copy.
    item_t target = Bag()[1];
    lists.orders.clear();
    logic.hooks.clear();
    EXPECT_EQ(io->use_item(0, nullptr, nullptr, &target), 6);
    EXPECT_TRUE(tovrane::data::item_is_identified(Bag()[1])) << "target b is always identified";
    EXPECT_EQ(tovrane::data::item_is_identified(Bag()[2]), c.whole_bag);
    ASSERT_EQ(lists.orders.size(), 1u);
    // The outcome shows in the order itself: a successful trial replaces the skill of the lens
    // with kIdentifiedAll.
    EXPECT_EQ(lists.orders[0][0], c.whole_bag ? kIdentifiedAll : kLens);
    EXPECT_EQ(lists.orders[0][2], 0) << "the bag index of the used item";
    ASSERT_EQ(logic.hooks.size(), 1u);
    EXPECT_EQ(logic.hooks[0].mode, 1);
    // Two of the three records went in unidentified, and a whole-bag use hands its hook that many;
    // otherwise target b is alone.
    EXPECT_EQ(logic.hooks[0].targets.size(), c.whole_bag ? 2u : 1u);
    ASSERT_FALSE(lists.suborder_hooks.empty());
    tovrane::battle::logic::owned_suborders_t suborders;
    // The recorder only stores the hook, so the test runs it by hand on an empty list to see what
    // it would add.
    lists.suborder_hooks.back()(suborders);
    EXPECT_TRUE(suborders.empty()) << "the all-items kind adds no line of its own";
    // Checked only when entry 76 is set: even a chance of 0 goes through the trial and leaves a
    // seed in the floor state.
    EXPECT_TRUE(tovrane::data::floor_state(tovrane::data::battle_state()).seed_ab != 0 || !c.chance);
  }
}

// Equips an ordinary piece and then one that locks itself on. The second adds a log line and an
// animation, and its last step changes.
TEST_F(ItemSlots, EquipWritesItsLineAndAFixingPieceShowsItself) {
  PutInBag(kCap, 1);
  PutInBag(kCursedHelm, 1);
  const auto io = MakeBridge();
  // Value 0 decides the wording. At 10, the owner number written to the record, the line leaves
  // out the name; at 20, used below, it names Hero.
  tovrane::data::set_ivalue(0, 10);
  EXPECT_EQ(io->equip_item(0, nullptr), 6);
  EXPECT_EQ(Bag()[0].owner(), 10);
  EXPECT_EQ(StyledLog(), std::vector<std::string>{"0xc7 Put on [ffff40]{00}Cap[]."});
  EXPECT_EQ(lists.steps.back(), "finish turn redraw");

  // Log and commands are cleared so that the checks below see the second piece alone. The steps
  // are not cleared, so only their last entry is compared.
  presentation.styled_log.clear();
  presentation.commands.clear();
  tovrane::data::set_ivalue(0, 20);
  EXPECT_EQ(io->equip_item(1, nullptr), 6);
  EXPECT_TRUE(Bag()[1].is_locked_worn());
  EXPECT_EQ(StyledLog(), (std::vector<std::string>{"0xf8 [80ffff]Hero[] put on [ffff40]{00}[ff8080]Helm[][].",
                                                  "0xf8 [80ffff]Hero[] cannot take it off!"}));
  // Only the last four commands are compared, because the order of effect, animation, wait and
  // release matters and not what came before them.
  const std::vector<std::string> tail(presentation.commands.end() - 4, presentation.commands.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"root: effect 34 at 3,4 for player", "root: animate player 11",
                                            "root: wait 0.75", "root: release"}));
  EXPECT_EQ(lists.steps.back(), "finish turn") << "no redraw after the animation";
  // Wearing the piece also identifies its kind in the battle state, not just this one record.
  EXPECT_EQ(tovrane::data::item_kind_state(tovrane::data::battle_state(), kCursedHelm).value,
            tovrane::data::item_kind_identified);
}

// Takes off two caps, once for each wording, and checks that neither starts a step.
TEST_F(ItemSlots, UnequipWritesItsLineWithTheUnequipStyle) {
  PutInBag(kCap, 1, 10);
  const auto io = MakeBridge();
  tovrane::data::set_ivalue(0, 10);
  EXPECT_EQ(io->unequip_item(0), 2);
  EXPECT_EQ(Bag()[0].owner(), 0);
  // The first cap stays in the bag at index 0 with owner 0, so this one gets index 1.
  PutInBag(kCap, 1, 10);
  tovrane::data::set_ivalue(0, 20);
  EXPECT_EQ(io->unequip_item(1), 2);
  // The prefixes are those of equipping with 0x100 added: 0xc7 becomes 0x1c7 and 0xf8 becomes
  // 0x1f8.
  EXPECT_EQ(StyledLog(), (std::vector<std::string>{"0x1c7 Took off [ffff40]{00}Cap[].",
                                                  "0x1f8 [80ffff]Hero[] took off [ffff40]{00}Cap[]."}));
  EXPECT_TRUE(lists.steps.empty()) << "no action starts";
}

// A stack on the floor is split, while a single piece is thrown as the object it already is; a
// record that matches nothing on the floor is refused.
TEST_F(ItemSlots, AFloorStackGivesUpOneUnitToBeThrown) {
  auto stack = LayItem(kPellets, 5, {3, 4});
  const auto io = MakeBridge();
  // The floor slots are asked with a copy of the record and have to find the lying object that
  // matches it.
  item_t asked = stack->item;
  EXPECT_EQ(io->throw_underfoot_item(&asked, 0, nullptr, 2), 6);
  EXPECT_EQ(stack->item.stack(), 4);
  auto lying = ItemsAt({3, 4});
  ASSERT_EQ(lying.size(), 2u);
  // Stack and thrown unit lie in the same cell, and the test does not rely on their order, so it
  // takes the one that is not the stack.
  const auto thrown = lying[0] == stack ? lying[1] : lying[0];
  EXPECT_EQ(thrown->item.stack(), 1);
  EXPECT_EQ(lists.steps.front(), "add item 112 x1 at 3,4 mode 1");
  // The order names the new object and not the stack of 4 left behind; mode 2 gives kThrowHigh.
  EXPECT_EQ(lists.orders.back(), (std::array<std::int32_t, 4>{kThrowHigh, kStackThrown, -1, thrown->id}));

  auto dagger = LayPiece(kDagger, {3, 4});
  item_t piece = dagger->item;
  EXPECT_EQ(io->throw_underfoot_item(&piece, 0, nullptr, 0), 6);
  EXPECT_EQ(lists.orders.back()[3], dagger->id) << "a piece is thrown itself";
  // This record is made but never laid down, so there is no object for the slot to find.
  item_t idol;
  tovrane::data::make_item_record(idol, tovrane::info::unitinf_find(kIdol), 2);
  EXPECT_EQ(io->throw_underfoot_item(&idol, 0, nullptr, 0), -1);
}

// The swap gives up a bag record to take the lying one. When the second half fails, the first has
// to be undone completely, including order and limit.
TEST_F(ItemSlots, ASwapWhosePickUpFailsRestoresTheBag) {
  PutInBag(kPellets, 3);
  PutInBag(kCap, 1, 10);
  // Two records under a limit of 2 make the bag full, so the piece can only come in once the other
  // record has gone out.
  tovrane::data::item_table_for_change(tovrane::data::item_box::belongings).limit = 2;
  // A separate copy of the container, against which the limit, the count and the records are
  // compared after the failed swap.
  const tovrane::data::item_container_t snapshot =
      tovrane::data::item_container_copy(tovrane::data::item_table(tovrane::data::item_box::belongings));
  auto worn = LayPiece(kDagger, {3, 4});
  worn->item.set_owner(20);  // a piece someone wears: the bag does not take it
  const auto io = MakeBridge();
  bool flag = true;
  item_t asked = worn->item;
  // Offers the worn cap at index 1, so the restored record must be the worn one again and at its
  // old place.
  EXPECT_EQ(io->swap_item(&asked, &flag, 1), -1);
  EXPECT_TRUE(flag);
  const auto& bag = tovrane::data::item_table(tovrane::data::item_box::belongings);
  EXPECT_EQ(bag.limit, snapshot.limit);
  ASSERT_EQ(bag.records.size(), snapshot.records.size());
  for (std::size_t i = 0; i < bag.records.size(); ++i) {
    EXPECT_TRUE(tovrane::data::item_equal(bag.records[i], snapshot.records[i])) << i;
  }

  worn->item.set_owner(0);
  // The copy is taken again because the earlier one still carries owner 20 and would no longer
  // match the piece.
  asked = worn->item;
  EXPECT_EQ(io->swap_item(&asked, &flag, 0), 5);
  EXPECT_FALSE(flag);
  ASSERT_EQ(Bag().size(), 2u);
  // The pellets leave index 0, the cap moves down to it, and the dagger is added behind it at 1.
  EXPECT_EQ(Bag()[1].id, kDagger);
  auto lying = ItemsAt({3, 4});
  // One object in the cell: the dagger has left the floor and the whole stack of 3 has taken its
  // place.
  ASSERT_EQ(lying.size(), 1u);
  EXPECT_EQ(lying[0]->item.id, kPellets);
  EXPECT_EQ(lying[0]->item.stack(), 3);
  EXPECT_EQ(StyledLog().back(), "0x7 Left [ffff40]{00}Pellets x3[] for [ffff40]{00}Dagger[].");
}

// Equipping from the floor picks up and puts on in one call. The same copied record is then asked
// about again to show that a taken item is no longer found.
TEST_F(ItemSlots, PickingUpAndEquippingFromTheFloor) {
  auto cap = LayPiece(kCap, {3, 4});
  const auto io = MakeBridge();
  item_t asked = cap->item;
  EXPECT_TRUE(io->can_pick_up_item(&asked));
  EXPECT_TRUE(io->can_equip_underfoot_item(&asked));
  tovrane::data::set_ivalue(0, 10);
  EXPECT_EQ(io->equip_underfoot_item(&asked, 0, nullptr), 6);
  ASSERT_EQ(Bag().size(), 1u);
  EXPECT_EQ(Bag()[0].owner(), 10);
  EXPECT_EQ(StyledLog(), std::vector<std::string>{"0xc7 Put on [ffff40]{00}Cap[]."});
  EXPECT_EQ(lists.steps.back(), "finish turn redraw");
  // The copy still describes the cap, but the question is answered from what lies on the floor.
  EXPECT_FALSE(io->can_pick_up_item(&asked)) << "nothing lies there any more";

  auto pellets = LayItem(kPellets, 2, {3, 4});
  asked = pellets->item;
  bool flag = true;
  EXPECT_EQ(io->pick_up_underfoot_item(&asked, &flag), 2);
  EXPECT_FALSE(flag);
  EXPECT_EQ(Bag().back().id, kPellets);
  // The second call repeats the first with the same copy, so a doubled request cannot add the
  // stack twice.
  EXPECT_EQ(io->pick_up_underfoot_item(&asked, &flag), -1);
}

// The avoided pit writes its two lines and a wait but leaves its skill alone, and the same trap is
// refused once the player is gone.
TEST_F(ItemSlots, HandlingAnAvoidedPitShowsTheAvoidedLines) {
  // Set before the bridge handles the pit, so that the avoiding is certain in this test.
  Config({{30, 1}});
  tovrane::btconfig_unload();
  auto pit = Lay<tovrane::battle::unit::ltrap_t>(kPitTrap, {3, 4});
  const auto io = MakeBridge();
  EXPECT_TRUE(io->can_handle_trap(pit->info));
  EXPECT_EQ(io->handle_trap(pit->info), 6);
  std::vector<std::string> logged;
  for (const auto& line : presentation.log_commands) logged.push_back(Utf8(line.text));
  EXPECT_EQ(logged, (std::vector<std::string>{"Found [40ff40]Pit[].", "Dodged [40ff40]Pit[]."}));
  EXPECT_EQ(presentation.commands.back(), "root: wait 0.5");
  EXPECT_TRUE(logic.calls.empty()) << "the pit's skill does not run";
  RemovePlayer();
  EXPECT_EQ(io->handle_trap(pit->info), -1);
}

// Asks both throw questions of the same reach. An unfriendly item is kept back by an ally in the
// way and wants an enemy; a friendly one is the reverse for its target and is clear with an ally
// there.
TEST_F(ItemSlots, AThrowIsClearOfFriendsAndHasATarget) {
  PutInBag(kPellets, 3);  // 0: unfriendly
  PutInBag(kTonic, 1);    // 1: friendly
  PutInBag(kJavelin, 1);  // 2: aimed throws only, unfriendly
  const auto ally = MakeAlly(1);
  const auto enemy = MakeEnemy(1);
  const auto io = MakeBridge();
  using candidate_t = tovrane::battle::target_candidate_t;
  const candidate_t near_enemy{{{3, 5}}, {enemy}};
  const candidate_t far_ally{{{3, 8}}, {ally}};
  const candidate_t near_ally{{{4, 4}}, {ally}};
  struct case_t {
    const char* what;
    // Handed over in this order. One mode 0 case puts the ally at distance 4 before the enemy at
    // distance 1, so the nearest must be found by distance and not by position.
    std::vector<candidate_t> reach;
    bool sighted;                 // the player holds passive 0x1D
    // Without 0x1D a hidden ally still keeps the throw back, although it is no target; with 0x1D
    // it is passed over.
    std::set<std::int32_t> hidden;  // units out of view
    // The bag index picks a friendly or unfriendly item. Mode 0 weighs the nearest candidate, mode
    // 1 all of them, and mode 5 has no command, so both answers are false.
    std::int32_t index, mode;
    bool clear, target;
  };
  const std::vector<case_t> cases = {
      {"nothing in reach", {}, false, {}, 0, 1, true, false},
      {"an enemy in reach", {near_enemy}, false, {}, 0, 1, true, true},
      {"an enemy out of view", {near_enemy}, false, {enemy->id}, 0, 1, true, false},
      {"an ally in reach", {near_enemy, far_ally}, false, {}, 0, 1, false, true},
      {"mode 0 looks at the nearest only", {far_ally, near_enemy}, false, {}, 0, 0, true, true},
      {"mode 0 with the ally nearest", {near_ally, near_enemy}, false, {}, 0, 0, false, true},
      {"an unseen ally counts without 0x1D", {far_ally}, false, {ally->id}, 0, 1, false, false},
      {"an unseen ally does not count with 0x1D", {far_ally}, true, {ally->id}, 0, 1, true, false},
      {"a friendly throw is clear", {near_ally}, false, {}, 1, 1, true, true},
      {"a friendly throw wants a friend", {near_enemy}, false, {}, 1, 1, true, false},
      {"a friendly throw at an unseen friend with 0x1D", {near_ally}, true, {ally->id}, 1, 1, true, false},
      {"an aimed-only piece wants an enemy", {near_ally}, false, {}, 2, 1, false, false},
      {"no command for mode 5", {near_enemy}, false, {}, 0, 5, false, false},
  };
  for (const case_t& c : cases) {
    logic.throw_reach.candidates = c.reach;
    logic.out_of_view = c.hidden;
    PlayerStatus().conditions = {};
    // The conditions were just replaced directly, so cached values have to go, or the passive of
    // an earlier case could still count.
    player->drop_caches();
    if (c.sighted) GiveCondition(kSighted);
    EXPECT_EQ(io->throw_is_clear(c.index, c.mode), c.clear) << c.what;
    EXPECT_EQ(io->throw_has_target(c.index, c.mode), c.target) << c.what;
  }
}

// Compares a use on two items, a use on one, and a use whose target is missing, then follows the
// aimed use and the use of an item from the floor.
TEST_F(ItemSlots, UsingAnItemOnOtherItemsHandsThemToItsHook) {
  PutInBag(kGlue, 1);
  PutInBag(kOil, 1);
  PutInBag(kPellets, 3);
  PutInBag(kTonic, 2);
  const auto io = MakeBridge();
  // The copies are taken from indices 2 and 3. The uses here only record orders, so the bag keeps
  // its indices for all the calls below.
  item_t a = Bag()[2];
  item_t b = Bag()[3];
  EXPECT_EQ(io->use_item(0, nullptr, &a, &b), 6);
  EXPECT_EQ(io->use_item(1, nullptr, nullptr, &b), 6);
  EXPECT_EQ(io->use_item(1, nullptr, &a, nullptr), 6) << "mode 6 without target b: no hook";
  // Three uses were accepted but the last has no target b, so it has an order and no hook.
  ASSERT_EQ(logic.hooks.size(), 2u);
  EXPECT_EQ(logic.hooks[0].mode, 3);
  ASSERT_EQ(logic.hooks[0].targets.size(), 2u);
  EXPECT_EQ(logic.hooks[0].targets[0].id, kPellets);
  EXPECT_EQ(logic.hooks[0].targets[1].id, kTonic);
  EXPECT_EQ(logic.hooks[1].mode, 6);
  EXPECT_EQ(lists.orders.size(), 3u);
  // Each hook goes with its order and runs with the use's suborders; only the use on two items
  // adds a log line: message 106 with both names, at moment 4.
  ASSERT_EQ(lists.suborder_hooks.size(), 2u);
  tovrane::battle::logic::owned_suborders_t suborders;
  // The hooks run in reverse: mode 6 first, while the list is still empty, so that the line added
  // by mode 3 cannot hide one from mode 6.
  lists.suborder_hooks[1](suborders);
  EXPECT_TRUE(suborders.empty()) << "mode 6 adds no line";
  lists.suborder_hooks[0](suborders);
  EXPECT_EQ(logic.calls, (std::vector<std::string>{"hook 6", "hook 3"}));
  ASSERT_EQ(suborders.size(), 1u);
  const auto* const line = dynamic_cast<const tovrane::battle::act::show_log_t<4>*>(suborders[0].get());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(Utf8(line->text.empty() ? u"" : line->text.c_str()), "[ffff40]{00}Pellets x3[] joins [ffff40]{00}Tonic x2[].");

  EXPECT_EQ(io->use_item_aimed(3, 5, nullptr), 6);
  // The fields are the skill, the direction 5, the bag index 3 and a floor object id of 0, because
  // the item comes from the bag.
  EXPECT_EQ(lists.orders.back(), (std::array<std::int32_t, 4>{kTonic, 5, 3, 0}));
  logic.unusable = {kTonic};
  auto lying = LayItem(kTonic, 1, {3, 4});
  item_t asked = lying->item;
  EXPECT_FALSE(io->can_use_underfoot_item(&asked));
  EXPECT_EQ(io->use_underfoot_item(&asked, nullptr, nullptr, nullptr), -1);
  logic.unusable.clear();
  EXPECT_TRUE(io->can_use_underfoot_item(&asked));
  EXPECT_EQ(io->use_underfoot_item(&asked, nullptr, nullptr, nullptr), 6);
  // For an item on the floor the last field carries the id of the lying object, where a bag item
  // has 0.
  EXPECT_EQ(lists.orders.back()[3], lying->id);
  EXPECT_EQ(io->use_underfoot_item_aimed(&asked, 2, nullptr), 6);
  EXPECT_EQ(lists.orders.back()[1], 2);
}

}  // namespace
}  // namespace battle_test
