// The condition effects over the effect fixture: condition records with their flags and the
// passives that carry them, resistance and reflection passives, the condition lines as battle
// texts naming the unit, condition rows, and pinned floor-state streams.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>
#include <limits>
#include <string>
#include <vector>

#include "battle/logic/effect/conditions/condition_effects.h"
#include "battle/logic/effect/conditions/condition_machinery.h"
#include "battle/logic/effect/effect_fixture.h"
#include "data/state/tables/floor_streams.h"

namespace condition_test {

using namespace effect_test;
using test_support::FldRecord;
namespace data = tovrane::data;

// Conditions with a rule of their own.
enum : std::int32_t {
  kPoison = 0x24000001,     // lines 25/26, reaction 18; bad; durations (2, 5)
  kSilence = 0x24000002,    // lines 28/29; sends itself back; (3, 3)
  kValetFree = 0x24000003,  // not on valets
  kConfusion = 0x24000006,  // lines 40/41; (4, 4)
  kSeizure = 0x24000007,
  kSleep = 0x24000008,      // lines 43/44; (3, 3)
  kGauge = 0x24000014,
  kPlainMark = 0x24000010,  // line 66/67, plain
  kSpread = 0x24000004,     // lines 34/35, reaction 21; copied between camps
  kShared = 0x24000005,     // lines 37/38, plain; copied within a camp
  kTurnCoat = 0x24000009,   // lines 46/47, the generic reaction
  kTransform = 0x24000012,  // no line
};
// Conditions that grant the passives the tests need.
enum : std::int32_t {
  kResistHalf = 0x24000200,    // kind 3 for kPoison: 0.5 in every column
  kResistMore = 0x24000201,    // kind 3 for kPoison: 0.6
  kImmune = 0x24000202,        // kind 3 for kPoison: 1.0
  kReflectAll = 0x24000203,    // kind 101
  kReflectSure = 0x24000204,   // kind 137: 1.2
  kReflectSome = 0x24000205,   // kind 137: 0.4
  kGreedy = 0x24000206,        // kind 78
  kCounter = 0x24000207,       // kind 114: kPlainMark
  kHugger = 0x24000208,        // kind 120: kPlainMark
  kSelfInflict = 0x24000209,   // kind 62: kPlainMark, chance 1.0
  kInflictSleep = 0x2400020A,  // kind 2: kSleep, chances 1.0
  kBoostPoison = 0x2400020B,   // kind 100 for kPoison: factor 2.0
};
// Sources of a line before, by the id's high byte, with their names.
enum : std::int32_t { kTrapSource = 0x01000005, kItemSource = 0x02000007, kSkillSource = 0x10000009 };

inline constexpr std::int32_t kRowId = 0x13800020;  // the effect row of the fixture's skill
inline constexpr std::int32_t kCondPassiveKind = 250;

// A condition record with both duration sets (min, max) for every class.
inline FldRecord ConditionRecord(std::int32_t id, std::int16_t lo, std::int16_t hi) {
  FldRecord record(54);
  record.Set(0, id);
  for (std::size_t column = 0; column < 3; ++column) {
    record.Set<std::int16_t>(0x18 + 4 * column, lo).Set<std::int16_t>(0x1A + 4 * column, hi);
    record.Set<std::int16_t>(0x24 + 4 * column, lo).Set<std::int16_t>(0x26 + 4 * column, hi);
  }
  return record;
}

inline std::string ConditionTexts() {
  test_support::TaggedDocument text = test_support::TaggedDocument::Object();
  text.Key("1").OpenObject();
  text.Key(std::to_string(unit_test::kHero)).String("Hero");
  text.Key(std::to_string(unit_test::kAlly)).String("Aide");
  text.Key(std::to_string(kQuiet)).String("Imp");
  text.Key(std::to_string(kRowId)).String("Hex");
  text.Key(std::to_string(kPoison)).String("Poison");
  text.Key(std::to_string(kTrapSource)).String("Snare");
  text.Key(std::to_string(kItemSource)).String("Potion");
  text.Key(std::to_string(kSkillSource)).String("Bolt");
  text.Close();
  text.Key("2").OpenObject();
  for (const auto& [id, line] : std::vector<std::pair<int, const char*>>{
           {25, "<unit> poisoned again"}, {26, "<unit> poisoned"}, {28, "<unit> silent again"},
           {29, "<unit> silenced"}, {40, "<unit> confused again"}, {41, "<unit> confused"},
           {43, "<unit> asleep again"}, {44, "<unit> asleep"}, {66, "<unit> marked again"}, {67, "<unit> marked"},
           {85, "<unit> spends a gauge"},
           {34, "<unit> spread again"}, {35, "<unit> spread"}, {37, "<unit> shares again"}, {38, "<unit> shares"},
           {46, "<unit> turned again"}, {47, "<unit> turned"}, {300, "<unit> caught by <trap>"},
           {301, "<unit> hit by <item>"}, {302, "<unit> struck by <skill>"}, {198, "<skill> on <unit> came to nothing"},
           {199, "<unit>: nothing happened"}, {217, "<unit> answers <str>"}, {218, "<unit> answers many, first <str>"}}) {
    text.Key(std::to_string(id)).String(line);
  }
  text.Close();
  return text.Bytes();
}

class ConditionTest : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    // Tables are searched by key: records go in ascending id order.
    std::vector<std::pair<std::int32_t, FldRecord>> passives;
    for (const std::int32_t id : {kPoison, kSilence, kValetFree, kConfusion, kSeizure, kSleep, kGauge, kPlainMark,
                                  kSpread, kShared, kTurnCoat, kTransform}) {
      passives.emplace_back(id, Passive(id, kCondPassiveKind, 0));
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto columns = [](FldRecord record, float value) {
      return record.Set(32, value).Set(36, value).Set(40, value);
    };
    passives.emplace_back(kResistHalf, columns(Passive(kResistHalf, 3, kPoison), 0.5f));
    passives.emplace_back(kResistMore, columns(Passive(kResistMore, 3, kPoison), 0.6f));
    passives.emplace_back(kImmune, columns(Passive(kImmune, 3, kPoison), 1.0f));
    passives.emplace_back(kReflectAll, Passive(kReflectAll, 101, 0).Set(32, nan));
    passives.emplace_back(kReflectSure, Passive(kReflectSure, 137, 0).Set(32, 1.2f));
    passives.emplace_back(kReflectSome, Passive(kReflectSome, 137, 0).Set(32, 0.4f));
    passives.emplace_back(kGreedy, Passive(kGreedy, 78, 0));
    passives.emplace_back(kCounter, Passive(kCounter, 114, kPlainMark));
    passives.emplace_back(kHugger, Passive(kHugger, 120, kPlainMark));
    passives.emplace_back(kSelfInflict, columns(Passive(kSelfInflict, 62, kPlainMark), 1.0f));
    passives.emplace_back(kInflictSleep, columns(Passive(kInflictSleep, 2, kSleep), 1.0f));
    passives.emplace_back(kBoostPoison, Passive(kBoostPoison, 100, kPoison).Set(32, 2.0f));
    std::vector<std::pair<std::int32_t, FldRecord>> conditions = {
        {kPoison, ConditionRecord(kPoison, 2, 5).Set<std::uint8_t>(0x33, 0x10)},
        {kSilence, ConditionRecord(kSilence, 3, 3).Set(0x10, kSilence)},
        {kValetFree, ConditionRecord(kValetFree, 3, 3).Set<std::uint8_t>(0x32, 0x04)},
        {kConfusion, ConditionRecord(kConfusion, 4, 4)}, {kSeizure, ConditionRecord(kSeizure, 3, 3)},
        {kSleep, ConditionRecord(kSleep, 3, 3)}, {kGauge, ConditionRecord(kGauge, 3, 3)},
        {kPlainMark, ConditionRecord(kPlainMark, 3, 3)},
        {kSpread, ConditionRecord(kSpread, 3, 3).Set<std::uint8_t>(0x33, 0x40)},
        {kShared, ConditionRecord(kShared, 3, 3).Set<std::uint8_t>(0x33, 0x20)},
        {kTurnCoat, ConditionRecord(kTurnCoat, 3, 3)}, {kTransform, ConditionRecord(kTransform, 3, 3)}};
    for (const std::int32_t id : {kResistHalf, kResistMore, kImmune, kReflectAll, kReflectSure, kReflectSome, kGreedy,
                                  kCounter, kHugger, kSelfInflict, kInflictSleep, kBoostPoison}) {
      conditions.emplace_back(id, FldRecord(54).Set(0, id));
    }
    WriteTable("btPassive", test_support::Fld1(48, Sorted(std::move(passives))));
    WriteTable("btCondition", test_support::Fld1(54, Sorted(std::move(conditions))));
    // The effect fixture's tables were read already: read these afresh.
    tovrane::master_table<tovrane::info::passiveinf_t>().reset();
    tovrane::master_table<tovrane::info::conditioninf_t>().reset();
    player->drop_caches();
    ally->drop_caches();
    WriteLoose("data/btText.dat", ConditionTexts());
    tovrane::invalidate_bt_text();
    Seed(0x1234567u);
  }

  static std::vector<FldRecord> Sorted(std::vector<std::pair<std::int32_t, FldRecord>> records) {
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<FldRecord> out;
    for (auto& [id, record] : records) out.push_back(std::move(record));
    return out;
  }

  // Every stream the condition machinery draws, pinned.
  static void Seed(std::uint32_t seed) {
    for (const auto stream : {data::floor_stream::condition_first, data::floor_stream::condition_second,
                              data::floor_stream::duration, data::floor_stream::facing,
                              data::floor_stream::reflection}) {
      data::floor_stream_for_change(stream).set_state(seed + static_cast<std::uint32_t>(stream));
    }
  }
  static std::uint32_t State(data::floor_stream stream) { return data::floor_stream_for_change(stream).state(); }

  // A condition row: the condition with record durations, the near chance, no far chance.
  static SkillRow ConditionRow(std::int32_t condition, float near) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return SkillRow(kRowId, 4)
        .Set(0x20, condition)
        .Set(0x24, INT32_MIN)
        .Set(0x28, INT32_MIN)
        .Set(0x2C, INT32_MIN)
        .Set(0x34, near)
        .Set(0x38, nan)
        .Set(0x3C, nan);
  }
  // A worn item of kind 7 (a weapon) of the unit record `owner`, with its second value.
  static tovrane::data::item_t Weapon(std::int32_t owner, std::int32_t second) {
    static const tovrane::info::unitinf_t record = [] {
      tovrane::info::unitinf_t made{};
      made.set_field<std::int32_t>(0, unit_test::kSword);
      made.set_field<std::int32_t>(12, 7);
      return made;
    }();
    tovrane::data::item_t item;
    item.id = unit_test::kSword;
    item.info = &record;
    item.set_owner(owner);
    item.set_level(second);
    return item;
  }
  static const tovrane::info::conditioninf_t& Condition(std::int32_t id) { return *tovrane::info::conditioninf_find(id); }
  // The remaining turns of the unit's condition (-1 when it has none).
  static double Turns(const unit::unit_t& of, std::int32_t id) {
    for (const auto& entry : tovrane::data::status_set_find(*of.conditions())) {
      if (entry.condition_id == id) return entry.turns;
    }
    return -1.0;
  }
  // Every log line of the act order (moments 3 and 4), in order.
  std::vector<std::string> AllLines() const {
    std::vector<std::string> lines;
    const auto add = [&lines](const tovrane::wstring_t& text) {
      const tovrane::u8string_t u8 = tovrane::wstring_to_u8string(text);
      lines.emplace_back(reinterpret_cast<const char*>(u8.c_str()));
    };
    for (const auto& suborder : act_order.suborders) {
      if (const auto* line = dynamic_cast<const act::show_log_t<4>*>(suborder.get())) add(line->text);
      if (const auto* line = dynamic_cast<const act::show_log_t<3>*>(suborder.get())) add(line->text);
    }
    return lines;
  }
  // The act order's suborders by kind, in order: "log3", "log4", "hug", "marks"; "status" for the
  // other suborders the status comparison adds.
  std::vector<std::string> Dump() const {
    std::vector<std::string> out;
    for (const auto& suborder : act_order.suborders) {
      if (dynamic_cast<const act::show_log_t<3>*>(suborder.get()) != nullptr) out.push_back("log3");
      else if (dynamic_cast<const act::show_log_t<4>*>(suborder.get()) != nullptr) out.push_back("log4");
      else if (dynamic_cast<const act::begin_hug_so*>(suborder.get()) != nullptr) out.push_back("hug");
      else if (dynamic_cast<const act::actor_condition_so*>(suborder.get()) != nullptr) out.push_back("marks");
      else out.push_back("status");
    }
    return out;
  }
};

}  // namespace condition_test
