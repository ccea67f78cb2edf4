// The controllers' saved arrays: the bytes written for every field, the controllers read back
// from them and from short, odd or refused arrays, the clock's stir of a restored controller's
// generators, and controllers kept through a unit's backup.
#include "battle/logic/controllers/controller_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "battle/logic/controllers/controller_fixture.h"
#include "battle/logic/controllers/controllers.h"
#include "data/state/state_fixture.h"

namespace controller_test {
namespace {

using bytes_t = std::vector<std::uint8_t>;
using test_support::TaggedDocument;

// The tests compare controllers through these bytes, which covers each saved field at once but
// says nothing of unsaved ones; those need checks of their own.
bytes_t WrittenPc(const logic::pc_t& pc) {
  tovrane::value_writer root = tovrane::value_writer::make_root(tovrane::tdl::type_array, false);
  logic::write_pc(pc, root);
  return tovrane::value_writer_take(root);
}

bytes_t WrittenAi(const logic::ai_t& ai) {
  tovrane::value_writer root = tovrane::value_writer::make_root(tovrane::tdl::type_array, false);
  logic::write_ai(ai, root);
  return tovrane::value_writer_take(root);
}

bytes_t Bytes(const std::string& text) { return bytes_t(text.begin(), text.end()); }

// The generators as a restore at `n` tenths of a second stirs them.
void StirAsRestored(logic::ai_t& ai, std::uint64_t n) {
  // Each generator moves by the count of tenths modulo its own number. For n = 30 the four advance
  // 4, 11, 7 and 1 steps, and the extra generator, if there is one, 8.
  const std::uint64_t moduli[] = {13, 19, 23, 29};
  for (std::size_t i = 0; i < 4; ++i) ai.randoms[i].discard(n % moduli[i]);
  if (ai.extra_random) ai.extra_random->discard(n % 11);
}

// Every restore runs on the held clock, after the restore inputs are reset.
class ControllerStore : public ControllerTest {
 protected:
  // The controller a backup's array gives; the parsed tree lives only for the call.
  std::shared_ptr<logic::ai_t> RestoredAi(const bytes_t& document) {
    const tovrane::value_node tree = data_test::Parse(document);
    // Resetting here, just before the restore, makes successive restores in one test start from
    // the same reseed count and global generator state.
    ResetRestoreInputs();
    return logic::make_unit_log(nullptr, &tree).ai;
  }
  std::shared_ptr<logic::pc_t> RestoredPc(const bytes_t& document) {
    // The player's array is the first argument and the computer's the second; the kind not under
    // test is passed as null.
    const tovrane::value_node tree = data_test::Parse(document);
    ResetRestoreInputs();
    return logic::make_unit_log(&tree, nullptr).pc;
  }
  // An "ai" array whose elements are given by index; gaps up to the last are null.
  static bytes_t AiArray(const std::map<int, std::function<void(TaggedDocument&)>>& elements) {
    // The map is ordered, so its last key gives the array's length. Keys 0 and 5 give element 0,
    // four nulls and element 5; an empty map gives an empty array.
    TaggedDocument doc = TaggedDocument::Array();
    const int last = elements.empty() ? -1 : elements.rbegin()->first;
    for (int i = 0; i <= last; ++i) {
      const auto at = elements.find(i);
      if (at != elements.end()) {
        at->second(doc);
      } else {
        doc.Null();
      }
    }
    return Bytes(doc.Bytes());
  }
  // The value is captured by copy because the returned function runs later, inside AiArray, when
  // the parameter is gone.
  static std::function<void(TaggedDocument&)> Int(std::int64_t value) {
    return [value](TaggedDocument& doc) { doc.Signed(value); };
  }
  static std::function<void(TaggedDocument&)> Ints(std::vector<std::int64_t> values) {
    return [values](TaggedDocument& doc) {
      doc.OpenArray();
      for (const std::int64_t value : values) doc.Signed(value);
      doc.Close();
    };
  }

  // A computer controller with every saved field away from its default.
  static void FillAi(logic::ai_t& ai) {
    ai.acted = true;
    ai.alternate_turn = 1;
    ai.turn_flags = {true, false, false, true};
    ai.goal_cell = -1;
    // The four states need one, two, eight and four bytes, so each width the writer uses for a
    // generator occurs in the expected bytes.
    ai.randoms = {generator64(5), generator64(0x100), generator64(0x100000000ull), generator64(0xFFFFFFFFull)};
    ai.exit_memory = {4};
    ai.trail = {-1, 7};
    ai.extra_random = std::make_unique<generator64>(9u);
    ai.encountered = true;
    ai.last_skill_id = 0x10000200;
    ai.step_count = 99;
    ai.wait_count = 2;
    ai.patience = 15;
    ai.sweep_sign = -1;
    ai.player_moved = true;
    ai.attack_count = 3;
    ai.counter_a = -200;
    ai.effect_mark = true;
    ai.charge = -2;
    ai.chosen_unit = std::make_unique<logic::chosen_unit_t>(logic::chosen_unit_t{generator64(6), 30});
    ai.counter_b = 4;
    ai.summoned = true;
    ai.marker_value = -1;
    ai.aux_word = 0x0201;
    ai.action_random = std::make_shared<generator64>(11u);
    ai.tracking_mark_a = 6;
    ai.hidden = true;
    ai.decision_turn = 300;
    ai.meddle_cells = {3, 9};
    ai.tracking_mark_b = 2;
    ai.trail_reset_turn = 5;
    ai.leader_cell = 0;
    ai.trap_count = 1;
    ai.used_skills_active = true;
    ai.used_skills = {12, 0x10000200};
    ai.reaction_value = 7;
    ai.back_step_turn = 8;
    // The arguments are cell, facing and turn, while the saved array holds facing, turn and cell.
    ai.memory_a.assign(40, 3, 17);
    ai.result_value = 1;
    // Not saved.
    ai.attack_state = 5;
    // Values in the unsaved fields let the read-back test show that a restore starts them afresh
    // instead of finding them at their defaults by chance.
    ai.threat_map[3] = 1;
    ai.help_memo = {4, 5};
    ai.hit_count = 2;
    ai.turn_end_seen = true;
  }

  HeldClock clock;
};

TEST_F(ControllerStore, APlayersControllerWritesElevenElements) {
  logic::pc_t pc;
  pc.acted = true;
  pc.alternate_turn = -3;
  pc.trail = {12, -1, 300};
  pc.encountered = true;
  pc.room_exit_cell = 0;
  // The two halves differ, so the eight expected bytes also fix their order: the low byte comes
  // first.
  pc.action_random = std::make_shared<generator64>(0x0000000100000002ull);
  pc.trail_reset_turn = 70000;
  pc.charge = 2;
  pc.room_record.mode = 4;  // not saved
  pc.last_action_id = 0x10000081;
  // In these bytes a tag's low digit gives the kind (4 signed, 5 unsigned) and its high digit the
  // number of bytes that follow, low byte first: 300 is 24 2C 01. Zero is the bare tag 04 or 05,
  // and true and false are 03 and 02. 08 opens an array, and 0x80 added to the next tag closes it,
  // so 03 after the trail becomes 83. The final 80 closes the root.
  const bytes_t expected = {
      0x08, 0x14, 0x01,                                            // version 1
      0x03, 0x14, 0xFD, 0x02,                                      // acted, -3, extra turn
      0x08, 0x14, 0x0C, 0x14, 0xFF, 0x24, 0x2C, 0x01,              // trail [12, -1, 300]
      0x83, 0x04,                                                  // (close) encountered, exit cell 0
      0x45, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,        // generator, 8 bytes
      0x34, 0x70, 0x11, 0x01, 0x00, 0x35, 0x00, 0x80, 0xFF, 0xFF,  // 70000, -32768 unsigned
      0x14, 0x02, 0x80};                                           // charge 2, close
  EXPECT_EQ(WrittenPc(pc), expected);

  // The restore starts from the literal bytes, so the reader is held to the fixed layout and not
  // merely to agreement with the writer.
  const auto back = RestoredPc(expected);
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->restoring);
  EXPECT_EQ(WrittenPc(*back), expected);
  // Unlike the computer controller's main generators, the player's generator comes back exactly as
  // saved, with no stir by the clock.
  EXPECT_EQ(*back->action_random, *pc.action_random);
  // The field is written as the unsigned number FFFF8000 and must come back as the negative value.
  EXPECT_EQ(back->trail_reset_done, -32768);
  EXPECT_EQ(back->room_record.mode, 0);
  EXPECT_EQ(back->last_action_id, 0);
}

TEST_F(ControllerStore, AComputersControllerWritesFortyNineElements) {
  logic::ai_t ai;
  FillAi(ai);
  // The trailing comments give element indexes, which do not follow the order of the fields in
  // FillAi. A cleared memory is still written, as facing -1, turn -2 in unsigned form (FE FF FF
  // FF) and cell -1, so element 47 always has six numbers here.
  const bytes_t expected = {
      0x08, 0x14, 0x01, 0x03, 0x14, 0x01, 0x03, 0x02, 0x14, 0xFF,  // 0-5
      0x15, 0x05, 0x25, 0x00, 0x01,                                // generators 0 and 1
      0x08, 0x14, 0x04, 0x88, 0x14, 0xFF, 0x14, 0x07,              // exits [4], trail [-1, 7]
      0xC5, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,        // (close) generator 2
      0x15, 0x09, 0x03, 0x02, 0x03,                                // 11-14
      0x34, 0x00, 0x02, 0x00, 0x10, 0x14, 0x63, 0x14, 0x02, 0x14, 0x0F, 0x14, 0xFF,  // 15-19
      0x03, 0x14, 0x03, 0x24, 0x38, 0xFF, 0x03, 0x02, 0x14, 0xFE,  // 20-25
      0x08, 0x15, 0x06, 0x14, 0x1E, 0x94, 0x04,                    // chosen [6, 30], (close) 4
      0x03, 0x14, 0xFF, 0x25, 0x01, 0x02, 0x15, 0x0B,              // 28-31
      0x35, 0xFF, 0xFF, 0xFF, 0xFF, 0x14, 0x06, 0x03, 0x25, 0x2C, 0x01,  // 32-35
      0x08, 0x14, 0x03, 0x14, 0x09, 0x94, 0x02,                    // meddle [3, 9], (close) 2
      0x14, 0x05, 0x35, 0x00, 0x80, 0xFF, 0xFF, 0x04, 0x15, 0x01, 0x05, 0x03,  // 38-43
      0x08, 0x14, 0x0C, 0x34, 0x00, 0x02, 0x00, 0x10,              // used skills
      0x95, 0x07, 0x15, 0x08,                                      // (close) 45, 46
      0x08, 0x14, 0x03, 0x15, 0x11, 0x14, 0x28,                    // memory a
      0x14, 0xFF, 0x35, 0xFE, 0xFF, 0xFF, 0xFF, 0x14, 0xFF,        // memory b (cleared)
      0x95, 0x01, 0x80};                                           // (close) 48, close
  EXPECT_EQ(WrittenAi(ai), expected);
}

TEST_F(ControllerStore, AComputersControllerReadsBackWithItsGeneratorsStirred) {
  logic::ai_t ai;
  FillAi(ai);
  const bytes_t saved = WrittenAi(ai);
  // The clock is set before the restore because its reading decides the stir. With residue 4,
  // generator zero must move, so a restore that skipped the stir would fail.
  const std::uint64_t n = clock.ReadAtTenth(4);
  const auto back = RestoredAi(saved);
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->restoring);
  // The original is stirred in the same way, and then all saved bytes are compared. The generators
  // of chosen_unit and action_random are not touched by this helper, so they must return unmoved.
  StirAsRestored(ai, n);
  EXPECT_EQ(WrittenAi(*back), WrittenAi(ai));
  EXPECT_EQ(back->chosen_unit->unit_id, 30);
  EXPECT_EQ(back->memory_a.cell, 40);
  EXPECT_EQ(back->memory_b.turn, -2);
  // What is not saved starts afresh.
  EXPECT_EQ(back->attack_state, 0);
  EXPECT_TRUE(back->threat_map.empty());
  EXPECT_EQ(back->help_memo.attacker, 0);
  EXPECT_EQ(back->hit_count, 0);
  EXPECT_FALSE(back->turn_end_seen);
  EXPECT_TRUE(back->side_step.needs_prepare);
  EXPECT_EQ(back->back_step.passive, 158);
}

TEST_F(ControllerStore, TheVersionAloneRestoresEveryDefault) {
  const std::uint64_t n = clock.ReadAtTenth(7);
  const auto back = RestoredAi(AiArray({{0, Int(1)}}));
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->restoring);
  logic::ai_t expected;
  // With no generator elements to read, all four take the same fallback state. The stir still
  // applies and moves them apart by their different counts.
  expected.randoms.fill(generator64(logic::unread_generator_state));
  StirAsRestored(expected, n);
  EXPECT_EQ(WrittenAi(*back), WrittenAi(expected));
  EXPECT_EQ(back->goal_cell, -1);
  EXPECT_EQ(back->extra_random, nullptr);
  EXPECT_EQ(back->chosen_unit, nullptr);
}

TEST_F(ControllerStore, RefusedArraysGiveNoController) {
  // A version other than 1, an array with no version and a root that is no array each give null
  // instead of a controller with defaults.
  EXPECT_EQ(RestoredAi(AiArray({{0, Int(2)}})), nullptr);
  EXPECT_EQ(RestoredAi(Bytes(TaggedDocument::Array().Bytes())), nullptr);
  EXPECT_EQ(RestoredPc(Bytes(TaggedDocument::Array().Signed(2).Bool(true).Bytes())), nullptr);
  const bytes_t not_an_array = Bytes(TaggedDocument::Object().Key("v").Signed(1).Bytes());
  EXPECT_EQ(RestoredAi(not_an_array), nullptr);
  // A direct constructor keeps the refusal visible.
  const bytes_t refused = AiArray({{0, Int(2)}});  // the tree reads these bytes: they outlive it
  const tovrane::value_node tree = data_test::Parse(refused);
  // An accepted restore leaves this flag false, so true is how the object itself tells that its
  // array was refused.
  EXPECT_TRUE(logic::ai_t(*tree.array()).restoring);
}

TEST_F(ControllerStore, ElementsReadBackByTheirRules) {
  const auto back = RestoredAi(AiArray({{0, Int(1)},
                                        {5, Int(-1)},
                                        {9, [](TaggedDocument& doc) { doc.OpenArray().Signed(-1).Null().Signed(6).Close(); }},
                                        {25, Int(7)},
                                        {26, [](TaggedDocument& doc) { doc.OpenArray().String("x").Close(); }},
                                        {36, Ints({3, -1, 9})},
                                        {44, [](TaggedDocument& doc) { doc.OpenArray().Signed(0).Signed(12).Null().Close(); }},
                                        {47, [](TaggedDocument& doc) { doc.Null(); }}}));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->goal_cell, -1);
  // A null in the trail reads as -1 and keeps its place, so the length and order of the trail
  // survive.
  EXPECT_EQ(back->trail, (std::deque<std::int32_t>{-1, -1, 6}));
  // Only the sign of a saved charge counts: 7 gives 2, -1 gives -2 and 0 stays 0.
  EXPECT_EQ(back->charge, 2);
  ASSERT_NE(back->chosen_unit, nullptr);
  // The element is an array, so a chosen unit is made even though its generator is text and its id
  // is absent; the id falls back to 0.
  EXPECT_EQ(back->chosen_unit->unit_id, 0);
  // Here a negative cell is dropped, unlike in the trail, where -1 is a valid entry.
  EXPECT_EQ(back->meddle_cells, (std::deque<std::int32_t>{3, 9}));
  EXPECT_FALSE(back->used_skills_active);
  // Zero and null are left out of the set. Reading ids does not switch on used_skills_active
  // either, since that flag has its own element, null here.
  EXPECT_EQ(back->used_skills, (std::set<std::int32_t>{12}));
  EXPECT_FALSE(back->memory_a.is_set());
  EXPECT_EQ(back->memory_a.cell, -1);
  EXPECT_EQ(back->memory_b.turn, -2);
  EXPECT_EQ(back->exit_memory.size(), 0u);  // element 8 null

  EXPECT_EQ(RestoredAi(AiArray({{0, Int(1)}, {25, Int(-1)}}))->charge, -2);
  EXPECT_EQ(RestoredAi(AiArray({{0, Int(1)}, {25, Int(0)}}))->charge, 0);
}

TEST_F(ControllerStore, ShortMemoriesTakeTheirFallbacks) {
  // The four values fill the first memory and the facing of the second. The missing last two
  // elements fall back one by one: turn to -2 and cell to -1.
  const auto back = RestoredAi(AiArray({{0, Int(1)}, {47, [](TaggedDocument& doc) {
                                          doc.OpenArray().Signed(2).Unsigned(9).Signed(33).String("5").Close();
                                        }}}));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->memory_a.facing, 2);
  EXPECT_EQ(back->memory_a.turn, 9);
  EXPECT_EQ(back->memory_a.cell, 33);
  EXPECT_EQ(back->memory_b.facing, 5);  // a number given as text is a facing
  EXPECT_EQ(back->memory_b.turn, -2);
  EXPECT_EQ(back->memory_b.cell, -1);
}

TEST_F(ControllerStore, APlayersChargeIsReadBackByItsSign) {
  // All eleven elements are given, the last being charge -5, which must come back as -2. The null
  // in the generator's place means no generator, and the unsigned 0 is a trail_reset_done that was
  // really read.
  const auto back = RestoredPc(Bytes(TaggedDocument::Array()
                                         .Signed(1).Bool(false).Signed(0).Bool(false)
                                         .OpenArray().Signed(4).Null().Close()
                                         .Bool(false).Signed(-1).Null().Signed(-1).Unsigned(0).Signed(-5)
                                         .Bytes()));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->charge, -2);
  EXPECT_EQ(back->trail, (std::deque<std::int32_t>{4, -1}));
  EXPECT_EQ(back->action_random, nullptr);
  EXPECT_EQ(back->trail_reset_done, 0);
  // An array cut before the charge keeps the rest at their defaults.
  const auto cut = RestoredPc(Bytes(TaggedDocument::Array().Signed(1).Bool(true).Bytes()));
  ASSERT_NE(cut, nullptr);
  EXPECT_TRUE(cut->acted);
  EXPECT_EQ(cut->room_exit_cell, -1);
  // Element 9 is absent here, so the default of -32768 stands, while the 0 given in the full array
  // above was kept.
  EXPECT_EQ(cut->trail_reset_done, -32768);
}

TEST_F(ControllerStore, RestoresATenthApartStirGeneratorZeroByTheirOwnCounts) {
  logic::ai_t ai;
  FillAi(ai);
  const bytes_t saved = WrittenAi(ai);
  // The count n leaves 12 modulo 13, so generator zero advances 12 steps.
  const std::uint64_t n = clock.ReadAtTenth(12);  // as at 1.25 s
  EXPECT_EQ(RestoredAi(saved)->randoms[0], Advanced(ai.randoms[0], 12));
  // The next tenth leaves 0 modulo 13, so the generator comes back as saved. The added 0.09 s must
  // not count, because only whole tenths do.
  clock.ReadAt(static_cast<double>(n + 1) / 10.0 + 0.09);  // as at 1.39 s
  EXPECT_EQ(RestoredAi(saved)->randoms[0], ai.randoms[0]);
}

TEST_F(ControllerStore, TwoRestoresAtOneReadingGiveEqualGenerators) {
  logic::ai_t ai;
  FillAi(ai);
  const bytes_t saved = WrittenAi(ai);
  clock.ReadAtTenth(3);
  const auto first = RestoredAi(saved);
  // Nothing moves the held clock between the two restores, so the stir counts are equal. On a
  // running clock this could fail whenever a tenth passed in between.
  const auto second = RestoredAi(saved);
  EXPECT_EQ(first->randoms, second->randoms);
  EXPECT_EQ(*first->extra_random, *second->extra_random);
}

TEST_F(ControllerStore, UnitsRestoredFromTheirBackupKeepTheirControllers) {
  const auto enemy = MakeEnemy(1);
  // This is a reference to the unit's live controller, so filling it here is what puts the values
  // into the backup.
  logic::ai_t& ai = logic::get_ai(*enemy);
  FillAi(ai);
  const auto player = MakePlayer();
  logic::get_pc(*player).charge = -5;
  logic::get_pc(*player).trail = {8, 9};
  const auto backup = [](const unit::unit_t& unit) {
    tovrane::value_writer writer = tovrane::value_writer::make_root(tovrane::tdl::type_object, false);
    unit.write(writer);
    return tovrane::value_writer_take(writer);
  };
  // Both backups are taken before `ai` is stirred below. Stirring first would save generators
  // already moved, and the restore would move them again.
  const bytes_t enemy_bytes = backup(*enemy);
  const bytes_t player_bytes = backup(*player);

  const std::uint64_t n = clock.ReadAtTenth(9);
  ResetRestoreInputs();
  const auto enemy_again = unit::restore_unit(system, data_test::Parse(enemy_bytes));
  ASSERT_NE(enemy_again, nullptr);
  ASSERT_NE(enemy_again->ai, nullptr);
  StirAsRestored(ai, n);
  EXPECT_EQ(WrittenAi(*enemy_again->ai), WrittenAi(ai));
  EXPECT_EQ(enemy_again->pc, nullptr);

  // The enemy's restore may have used up the reset inputs, so they are reset again for the
  // player's.
  ResetRestoreInputs();
  const auto player_again = unit::restore_unit(system, data_test::Parse(player_bytes));
  ASSERT_NE(player_again, nullptr);
  ASSERT_NE(player_again->pc, nullptr);
  // The -5 set above comes back as -2: the sign rule holds through a whole unit's backup as it
  // does for a bare array.
  EXPECT_EQ(player_again->pc->charge, -2);
  EXPECT_EQ(player_again->pc->trail, (std::deque<std::int32_t>{8, 9}));
  // Each unit gets back only its own kind of controller: the player no computer controller, and
  // the enemy above no player's.
  EXPECT_EQ(player_again->ai, nullptr);
}

}  // namespace
}  // namespace controller_test
