// The hit tests of the effects that can miss: evasion, curse and appraisal resistance, capture and
// equipment loss, on pinned floor-state streams, with their memo (one draw per target and action).
#include "battle/logic/effect/hit_tests/hit_tests.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <deque>
#include <limits>

#include "battle/logic/effect/attack/attack_effects.h"
#include "battle/logic/effect/capture/capture_effects.h"
#include "battle/logic/effect/classes/item_effects.h"
#include "battle/logic/effect/classes/progress_effects.h"
#include "battle/logic/effect/effect_fixture.h"
#include "data/drop/game_mode.h"
#include "data/item/containers/item_tables.h"
#include "data/state/tables/game_tables.h"

namespace hit_tests_test {

using namespace effect_test;
namespace data = tovrane::data;
namespace info = tovrane::info;
using unit_test::kEnemy;
using unit_test::kHero;
using unit_test::kShield;
using unit_test::kSword;

namespace {

// Every row the tests build shares this id, so the rows differ only in type and parameters.
constexpr std::int32_t kRowId = 0x13800030;
// NaN stands for a row without a rate. The curse and equipment-loss tests below expect such a row
// to hit without a roll, unlike a rate of 0.
constexpr float kNoRate = std::numeric_limits<float>::quiet_NaN();

// An attack whose reaction check answers a fixed code.
class ReactingAttack : public logic::attack_t {
 public:
  using attack_t::attack_t;
  // Counting the calls lets a test prove the check ran even where its answer may not evade.
  std::int32_t reaction_code(logic::status_snapshot_t&) override {
    ++asked;
    return code;
  }
  std::int32_t code = 0;
  int asked = 0;
};

// The attack row: parameter bytes 0 (selector), 1 and 9 (signed evasion percentage).
SkillRow AttackRow(std::uint8_t selector = 0, std::uint8_t byte1 = 0, std::int8_t percent = 0) {
  // Parameter bytes start at record offset 32, so byte 9 lands at 32 + 9 = 41. It is written as a
  // signed byte because the tests pass negative percentages.
  return SkillRow(kRowId, 2).Set<std::uint8_t>(32, selector).Set<std::uint8_t>(33, byte1).Set<std::int8_t>(41, percent);
}
// A curse, appraisal or equipment row: the mode word or slot mask, and the rate.
SkillRow RateRow(std::int32_t type, std::int32_t word, float rate) {
  // The width written follows the argument type: four bytes of integer at 32 and a float at 52.
  // Changing a parameter's type would change the bytes the effect reads.
  return SkillRow(kRowId, type).Set(32, word).Set(52, rate);
}

// Fixture for the effects' hit tests. The bag, the mode and the floor streams live outside it, so
// each test starts from an empty bag, a fixed mode and pinned streams.
class HitTests : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    // The mode must be saved before the next line replaces it, since TearDown puts this copy back.
    // Capture tests need the replacement: with a default state a capture answers
    // capture_no_game_mode.
    saved_mode_ = data::game_mode_state();
    data::test::set_game_mode_state({0, 0, 0, 0, 0, 1});
    Bag().records.clear();
    PinStreams(0x1234567u);
    // New() dereferences this snapshot, so it has to exist before a test builds its first effect.
    user = Snap(MakeEnemy(1));
  }
  void TearDown() override {
    // Bag records point into items_, so they must go before the fixture's members are destroyed.
    Bag().records.clear();
    data::test::set_game_mode_state(saved_mode_);
    EffectTest::TearDown();
  }

  static data::item_container_t& Bag() { return data::item_table_for_change(data::item_box::belongings); }
  static void PinStreams(std::uint32_t seed) {
    for (const auto stream : {data::floor_stream::generator_a, data::floor_stream::condition_first,
                              data::floor_stream::condition_second, data::floor_stream::capture}) {
      // Adding the stream's own number gives each stream a different seed, so a draw from the
      // wrong one does not pass unnoticed. Streams outside the list keep their state.
      data::floor_stream_for_change(stream).set_state(seed + static_cast<std::uint32_t>(stream));
    }
  }
  // Raw generator state. Tests compare it before and after a call: an unchanged value means that
  // nothing was drawn.
  static std::uint32_t State(data::floor_stream stream) { return data::floor_stream_for_change(stream).state(); }

  // Gives the unit a passive of `kind` with the two rates.
  void GivePassive(unit::unit_t& holder, std::int32_t kind, float rate0, float rate1 = 0.0f) {
    // The condition inserted below keeps this address. A deque does not move its elements on
    // emplace_back, so a second passive leaves the first pointer valid.
    info::passiveinf_t& record = records_.emplace_back();
    std::fill(std::begin(record.bytes), std::end(record.bytes), 0);
    record.set_field<std::int32_t>(12, kind);
    record.set_field<float>(32, rate0);
    record.set_field<float>(36, rate1);
    holder.conditions_for_change().insert(info::passive{kind}, {0x24000400, 0, &record, nullptr, 3.0});
    // Anything the unit cached before the insert was worked out without this passive.
    holder.drop_caches();
  }
  // A worn piece of the player's of `master` (kSword a weapon, kShield a protector) with the flag
  // bits.
  void Wear(std::int32_t master, std::uint32_t extra_flags = 0) {
    // The bag item points at this record, which therefore has to stay in items_ for as long as the
    // item is in the bag.
    info::unitinf_t& record = items_.emplace_back();
    std::fill(std::begin(record.bytes), std::end(record.bytes), 0);
    record.set_field<std::int32_t>(0, master);
    // Any master other than kSword gets 8 here, so a new kind of piece would need its own case.
    record.set_field<std::int32_t>(12, master == kSword ? 7 : 8);
    data::item_t item;
    item.id = master;
    item.info = &record;
    item.flags = data::item_equipment | extra_flags;
    item.set_owner(kHero);
    Bag().records.push_back(item);
  }
  // Builds an effect of class T for the acting unit. The row is first stored in rows_, whose
  // elements keep their addresses, so effects built earlier are not disturbed by later calls. Each
  // call gives an effect with its own empty memo.
  template <class T>
  std::unique_ptr<T> New(const SkillRow& row) {
    rows_.push_back(row.Row());
    return Effect<T>(rows_.back(), *user);
  }

  std::unique_ptr<logic::status_snapshot_t> user;

 private:
  data::game_mode_state_t saved_mode_;
  // Deques rather than vectors, because conditions and bag items hold pointers to elements while
  // more are added.
  std::deque<info::passiveinf_t> records_;
  std::deque<info::skillinf_t> rows_;
  std::deque<info::unitinf_t> items_;
};

TEST_F(HitTests, ATargetBelowOneHpEvadesAndResistsAndTheEvasionIsStored) {
  auto target = Snap(Npc(kEnemy, 0.5));
  auto attack = New<logic::attack_t>(AttackRow());
  EXPECT_FALSE(attack->is_hit(*target));
  // The memo is keyed by the unit, and 1 stands for an evasion. The curse and the appraisal below
  // refuse the same target without storing anything.
  EXPECT_EQ(attack->hit_memo.at(target->unit_ptr), 1);
  auto curse = New<logic::curse_t>(RateRow(9, 0, 1.0f));
  EXPECT_FALSE(curse->is_hit(*target));
  auto appraise = New<logic::appraise_t>(RateRow(36, 0, 1.0f));
  EXPECT_FALSE(appraise->is_hit(*target));
  EXPECT_TRUE(curse->hit_memo.empty());
  EXPECT_TRUE(appraise->hit_memo.empty());
}

TEST_F(HitTests, AnUnevadableAttackHitsThroughAHugeEvasionSum) {
  const auto holder = Npc(kEnemy, 50.0);
  // A rate this large settles the evasion without luck, so the two attacks below differ only in
  // bit 0x08 of byte 1.
  GivePassive(*holder, logic::evasion_rate_kind, 1000.0f);
  auto sure = Snap(holder);
  EXPECT_TRUE(New<logic::attack_t>(AttackRow(0x01, 0x08))->is_hit(*sure));
  EXPECT_FALSE(logic::evaded_by_passive(*sure));
  // A fresh snapshot, because the evasion mark checked below is kept on the snapshot and not on
  // the attack.
  auto plain = Snap(holder);
  EXPECT_FALSE(New<logic::attack_t>(AttackRow(0x01))->is_hit(*plain));
  EXPECT_TRUE(logic::evaded_by_passive(*plain));
}

TEST_F(HitTests, TheEvasionPercentageNeverEvadesBelowZeroAndAlwaysAtOneHundred) {
  const std::uint32_t before = State(data::floor_stream::generator_a);
  // Repeated with new targets, so that a draw that happened to fall the right way could not pass
  // for a certain answer.
  for (int i = 0; i < 20; ++i) {
    auto target = Snap(Npc(kEnemy, 50.0));
    EXPECT_TRUE(New<logic::attack_t>(AttackRow(0, 0, -10))->is_hit(*target));
    auto again = Snap(Npc(kEnemy, 50.0));
    EXPECT_FALSE(New<logic::attack_t>(AttackRow(0, 0, 100))->is_hit(*again));
  }
  EXPECT_EQ(State(data::floor_stream::generator_a), before);  // neither end draws
}

TEST_F(HitTests, ASecondTestOfOneTargetDrawsNothingAndKeepsTheFirstAnswer) {
  const auto holder = Npc(kEnemy, 50.0);
  // A rate of one half forces a real draw. The test does not assume its result and only requires
  // that it be repeated.
  GivePassive(*holder, logic::evasion_rate_kind, 0.5f);
  auto target = Snap(holder);
  auto attack = New<logic::attack_t>(AttackRow(0x01));
  const std::uint32_t before = State(data::floor_stream::generator_a);
  const bool first = attack->is_hit(*target);
  const std::uint32_t after = State(data::floor_stream::generator_a);
  EXPECT_NE(after, before);
  holder->conditions_for_change().clear();
  // After a hit the new rate of 1000 would evade, and after an evasion the new rate of 0 would
  // hit. An unchanged answer can therefore only come from the memo.
  GivePassive(*holder, logic::evasion_rate_kind, first ? 1000.0f : 0.0f);  // would answer the other way
  // A second snapshot of the same unit shows that the memo goes by unit, not by snapshot.
  auto second_record = Snap(holder);
  EXPECT_EQ(attack->is_hit(*second_record), first);
  EXPECT_EQ(State(data::floor_stream::generator_a), after);
}

TEST_F(HitTests, AReactionEvadesOnlyWhenAllowedAndNotAnsweredTwo) {
  const struct {
    std::int32_t code;
    std::uint8_t selector;
    bool evaded;
  } cases[] = {{0, 0x01, true}, {2, 0x01, false}, {0, 0x00, false}};
  // With selector bit 0x01 set, code 0 evades and code 2 does not. With the bit clear code 0 does
  // not evade either, yet the check is still asked once and the snapshot is marked as tested.
  for (const auto& c : cases) {
    const auto holder = Npc(kEnemy, 50.0);
    GivePassive(*holder, logic::reaction_evasion_kind, 0.0f);
    auto target = Snap(holder);
    auto attack = New<ReactingAttack>(AttackRow(c.selector));
    attack->code = c.code;
    EXPECT_EQ(attack->is_hit(*target), !c.evaded) << c.code;
    EXPECT_EQ(attack->asked, 1);
    EXPECT_TRUE(logic::reaction_tested(*target));
    EXPECT_EQ(logic::evaded_by_reaction(*target), c.evaded);
    // A marked record evades again at once, without the memo.
    if (c.evaded) {
      // This attack has an empty memo and a row without evasion, so only the mark left on the
      // snapshot can make it miss.
      EXPECT_FALSE(New<logic::attack_t>(AttackRow())->is_hit(*target));
    }
  }
}

TEST_F(HitTests, ACurseNeedsAWornPieceOfItsModeBeforeItRolls) {
  auto target = Snap(Npc(kEnemy, 50.0));
  const std::uint32_t before = State(data::floor_stream::condition_second);
  // At 0.5 a roll would have to draw, so the unchanged stream shows that the search for a worn
  // piece comes first.
  auto unworn = New<logic::curse_t>(RateRow(9, 0, 0.5f));
  EXPECT_FALSE(unworn->is_hit(*target));
  EXPECT_TRUE(unworn->hit_memo.empty());
  EXPECT_EQ(State(data::floor_stream::condition_second), before);
  // The piece belongs to the player while the target is an enemy: the curse looks for it in the
  // belongings, whoever the target is.
  Wear(kSword);  // not cursed: only a non-zero mode may take it
  EXPECT_FALSE(New<logic::curse_t>(RateRow(9, 0, 1.0f))->is_hit(*target));
  EXPECT_TRUE(New<logic::curse_t>(RateRow(9, 1, 1.0f))->is_hit(*target));
  Bag().records.clear();
  Wear(kSword, data::item_locked);
  // The locked piece reverses the pair above: mode 0 now finds something to work on and mode 1
  // does not.
  EXPECT_TRUE(New<logic::curse_t>(RateRow(9, 0, 1.0f))->is_hit(*target));
  EXPECT_FALSE(New<logic::curse_t>(RateRow(9, 1, 1.0f))->is_hit(*target));
  // Without a rate the scan is skipped and the curse always hits.
  Bag().records.clear();
  EXPECT_TRUE(New<logic::curse_t>(RateRow(9, 0, kNoRate))->is_hit(*target));
}

TEST_F(HitTests, ACurseModeIsGuardedByPassive0x6B) {
  Wear(kSword);
  const auto holder = Npc(kEnemy, 50.0);
  // Both rates are 0, so having the passive is enough. Without it the same piece, mode and rate
  // hit in the test above.
  GivePassive(*holder, logic::curse_guard_kind, 0.0f);
  auto target = Snap(holder);
  EXPECT_FALSE(New<logic::curse_t>(RateRow(9, 1, 1.0f))->is_hit(*target));
}

TEST_F(HitTests, TheAppraisalRollsOnlyWithAnItemItCanWorkOn) {
  info::unitinf_t known{};
  known.bytes[68] = 0x01;
  const struct {
    std::int32_t id;
    std::uint32_t flags;
    const info::unitinf_t* info;
    bool hit;
  } cases[] = {{0, 0x10, nullptr, true},   {kShield, 0x00, nullptr, true}, {kShield, 0x08, &known, true},
               {kShield, 0x10, nullptr, false}, {kShield, 0x18, nullptr, false}, {kShield, 0x00, &known, false}};
  // The rate of 1 makes the roll certain, so the answer shows only whether the single item
  // qualifies. For the shield, flag 0x10 rules it out even with 0x08 set; otherwise 0x08 lets it
  // in despite the known record, which alone would rule it out. The item with id 0 qualifies even
  // with 0x10.
  for (const auto& c : cases) {
    Bag().records.clear();
    data::item_t item;
    item.id = c.id;
    item.info = c.info;
    item.flags = c.flags;
    Bag().records.push_back(item);
    auto target = Snap(Npc(kEnemy, 50.0));
    EXPECT_EQ(New<logic::appraise_t>(RateRow(36, 0, 1.0f))->is_hit(*target), c.hit) << c.id << " " << c.flags;
  }
}

class CaptureTests : public HitTests {
 protected:
  // A capture record yielding `yield` after at most `limit` tries, with chance 0 throughout.
  logic::capture_entry_t Entry(std::int32_t limit, std::int32_t yield = kEnemy) {
    // Every entry points at the one capture_ record, so a later call also changes the entries
    // handed out before. The rates stay at the zero they were initialised to.
    capture_.set_field<std::int32_t>(4, yield);
    capture_.set_field<std::int32_t>(8, limit);
    return {yield, &capture_, info::unitinf_find(kEnemy)};
  }
  std::int32_t Outcome(logic::status_snapshot_t& target, const logic::capture_entry_t& entry) {
    // A new effect for each try keeps its memo out of the result. The count of tries carries over
    // because it lives in the game tables.
    auto capture = New<logic::capture_t>(SkillRow(kRowId, 11));
    return logic::capture_outcome(*capture, target, *capture, entry);
  }
  static std::int32_t Tries(std::int32_t yield) {
    const data::int_map& counters = data::lazy_access(data::game_tables().capture_attempts);
    const auto found = counters.find(yield);
    // A yield that was never tried has no key and counts as 0.
    return found != counters.end() ? found->second : 0;
  }

  info::captureinf_t capture_{};
};

TEST_F(CaptureTests, ASureCaptureSucceedsWithoutCountingATry) {
  auto target = Snap(Npc(kEnemy, 50.0, 0x02));
  // The empty entry has no capture record, which makes an ordinary target impossible to capture.
  // Success here shows that the sure capture is settled before the record matters.
  EXPECT_EQ(Outcome(*target, {}), logic::capture_taken);
  EXPECT_EQ(Tries(kEnemy), 0);
}

TEST_F(CaptureTests, TheLastTryOfTheLimitSucceedsWithoutADraw) {
  auto target = Snap(Npc(kEnemy, 50.0));
  // With limit 3 and chance 0, tries one and two fail and the third reaches the limit and
  // succeeds. The count is left at 3, not reset by the success.
  EXPECT_EQ(Outcome(*target, Entry(3)), logic::capture_failed);
  EXPECT_EQ(Outcome(*target, Entry(3)), logic::capture_failed);
  const std::uint32_t before = State(data::floor_stream::capture);
  EXPECT_EQ(Outcome(*target, Entry(3)), logic::capture_taken);
  EXPECT_EQ(State(data::floor_stream::capture), before);
  EXPECT_EQ(Tries(kEnemy), 3);
}

TEST_F(CaptureTests, AFailedTryOnADyingUnitAnswersOne) {
  const auto weak = Npc(kEnemy, 10.0);
  // The expected code depends on this state, so the test stops here if 10 HP no longer counts as
  // dying.
  ASSERT_TRUE(weak->is_dying());
  auto target = Snap(weak);
  EXPECT_EQ(Outcome(*target, Entry(3)), logic::capture_failed_dying);
}

TEST_F(CaptureTests, TargetsThatCannotBeCapturedAnswerTheirCodes) {
  auto player_record = Snap(player);
  EXPECT_EQ(Outcome(*player_record, Entry(3)), logic::capture_impossible);
  EXPECT_EQ(Outcome(*user, Entry(3)), logic::capture_impossible);  // the acting unit
  auto boss = Snap(Npc(kEnemy, 50.0, 0x200));
  EXPECT_EQ(Outcome(*boss, Entry(3)), logic::capture_impossible);
  auto plain = Snap(Npc(kEnemy, 50.0));
  EXPECT_EQ(Outcome(*plain, {kEnemy, nullptr, info::unitinf_find(kEnemy)}), logic::capture_impossible);
  // Comes last because the codes above need a game mode. TearDown restores the saved one.
  data::test::set_game_mode_state({});
  EXPECT_EQ(Outcome(*plain, Entry(3)), logic::capture_no_game_mode);
  EXPECT_EQ(Tries(kEnemy), 0);
}

TEST_F(CaptureTests, TheTriesPersistInTheGameDataFromOneBattleToTheNext) {
  auto first = Snap(Npc(kEnemy, 50.0));
  EXPECT_EQ(Outcome(*first, Entry(5)), logic::capture_failed);
  // Saved with the game data and loaded again for the next battle.
  data::int_map_holder& counters = data::game_tables().capture_attempts;
  const std::vector<std::uint8_t> saved = data::lazy_stored(counters);
  // Emptying the table first makes sure that the 1 read below comes from the saved bytes.
  data::lazy_reset(counters);
  data::lazy_load_stored(counters, saved);
  EXPECT_EQ(Tries(kEnemy), 1);
  system.units.clear();
  auto second = Snap(Npc(kEnemy, 50.0));
  EXPECT_EQ(Outcome(*second, Entry(5)), logic::capture_failed);
  EXPECT_EQ(Tries(kEnemy), 2);
}

TEST_F(HitTests, EquipmentLossSparesOthersThanThePlayerAndPiecesThatCannotComeOff) {
  Wear(kSword);
  auto enemy = Snap(Npc(kEnemy, 50.0));
  auto unequip = New<logic::unequip_t>(RateRow(70, 0x07, 1.0f));
  EXPECT_FALSE(unequip->is_hit(*enemy));
  EXPECT_TRUE(unequip->hit_memo.empty());
  Bag().records.clear();
  Wear(kSword, data::item_locked);
  auto target = Snap(player);
  EXPECT_FALSE(unequip->is_hit(*target));
  EXPECT_TRUE(unequip->hit_memo.empty());
  // The locked sword is still worn in slot 0. Mask 0x01 reaches only that piece and misses, while
  // 0x03 also reaches the shield and hits.
  Wear(kShield);  // slot 1, outside the mask
  EXPECT_FALSE(New<logic::unequip_t>(RateRow(70, 0x01, 1.0f))->is_hit(*target));
  EXPECT_TRUE(New<logic::unequip_t>(RateRow(70, 0x03, 1.0f))->is_hit(*target));
}

TEST_F(HitTests, EquipmentLossRollsOncePerTargetWhateverTheSlots) {
  Wear(kSword);
  Wear(kShield);
  auto target = Snap(player);
  const struct {
    float rate;
    bool hit;
  } ends[] = {{1.0f, true}, {0.0f, false}, {kNoRate, true}};
  // Rates of 1 and 0 and a missing rate are settled without a draw, so one saved state serves for
  // the whole loop and for the roll after it.
  const std::uint32_t before = State(data::floor_stream::condition_first);
  for (const auto& c : ends) EXPECT_EQ(New<logic::drop_equip_t>(RateRow(68, 0x07, c.rate))->is_hit(*target), c.hit);
  EXPECT_EQ(State(data::floor_stream::condition_first), before);
  auto drop = New<logic::drop_equip_t>(RateRow(68, 0x07, 0.5f));
  const bool first = drop->is_hit(*target);
  tovrane::Xorshift::xorshift_t<32> expected(before);
  // Asking at 0.5 moves the stream by exactly two generator steps although two pieces are worn.
  // Asking again moves it no further.
  expected.next();
  expected.next();
  EXPECT_EQ(State(data::floor_stream::condition_first), expected.state());
  EXPECT_EQ(drop->is_hit(*target), first);
  EXPECT_EQ(State(data::floor_stream::condition_first), expected.state());
}

TEST_F(HitTests, OneSeededFloorStateReplaysEveryAnswerAndStream) {
  // Must leave nothing behind that changes the next run: it pins the streams at the start and
  // empties the bag at the end.
  const auto run = [this] {
    PinStreams(0xC0FFEEu);
    Wear(kSword);
    std::vector<std::int32_t> answers;
    for (int i = 0; i < 12; ++i) {
      const auto holder = Npc(kEnemy, 10.0 + i);
      // The evasion rate climbs from 0.30 to 0.85 over the twelve targets while their HP goes from
      // 10 to 21.
      GivePassive(*holder, logic::evasion_rate_kind, 0.3f + 0.05f * static_cast<float>(i));
      auto target = Snap(holder);
      answers.push_back(New<logic::attack_t>(AttackRow(0x01, 0, 20))->is_hit(*target));
      answers.push_back(New<logic::curse_t>(RateRow(9, 1, 0.5f))->is_hit(*target));
      auto capture = New<logic::capture_t>(SkillRow(kRowId, 11));
      info::captureinf_t record{};
      record.set_field<std::int32_t>(4, kEnemy + 1000);
      // Far above the twelve tries of a run, so the limit never decides a capture.
      record.set_field<std::int32_t>(8, 100);
      record.set_field<float>(12, 0.2f);
      record.set_field<float>(16, 0.9f);
      record.set_field<float>(20, 0.5f);
      record.set_field<float>(24, 1.0f);
      answers.push_back(logic::capture_outcome(*capture, *target, *capture, {kEnemy, &record, holder->info}));
    }
    Bag().records.clear();
    for (const auto stream : {data::floor_stream::generator_a, data::floor_stream::condition_second,
                              data::floor_stream::capture}) {
      // The final states join the answers, so a run that draws more often but answers alike still
      // fails.
      answers.push_back(static_cast<std::int32_t>(State(stream)));
    }
    return answers;
  };
  const std::vector<std::int32_t> first = run();
  // Tries are kept in the game tables and not in the streams, so without this the second run would
  // start from the first one's counts.
  data::lazy_change(data::game_tables().capture_attempts).clear();
  EXPECT_EQ(run(), first);
}

}  // namespace

}  // namespace hit_tests_test
