// The judge table: the judge of every named type that has one, none for the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "battle/logic/effect/classes/floor_object_effects.h"
#include "battle/logic/effect/classes/item_effects.h"
#include "battle/logic/effect/classes/movement_effects.h"
#include "battle/logic/effect/classes/transfer_effects.h"
#include "battle/logic/effect/judges/judge_repair.h"
#include "battle/logic/effect/judges/judge_table.h"
#include "battle/logic/effect/classes/summon_effects.h"
#include "battle/logic/effect/judges/judges.h"

namespace judge_table_test {

namespace logic = tovrane::battle::logic;

// Checks the lookup in both directions against a hand-written map, so a judge that is added,
// dropped or exchanged has to be changed here too.
TEST(JudgeTable, EachNamedTypeAnswersItsJudgeOrNone) {
  // Judges are compared as function pointers, so each type must answer this very function and not
  // one that behaves alike.
  const std::map<std::int32_t, logic::usability_judge_t> landed = {
      {2, &logic::judge_attack},          {3, &logic::judge_repair},        {4, &logic::judge_condition},
      {5, &logic::judge_refresh},         {9, &logic::judge_curse},         {16, &logic::judge_detector},
      {31, &logic::judge_alert},          {32, &logic::judge_drop_items},   {52, &logic::judge_dealert},
      {56, &logic::judge_loss},           {59, &logic::judge_add_trap},     {61, &logic::judge_copy_conditions},
      {63, &logic::judge_always_usable},  {65, &logic::check_usage_rate},   {81, &logic::judge_silence},
      {82, &logic::judge_end_silence},   {37, &logic::judge_steal},        {62, &logic::judge_take},
      {22, &logic::judge_combine},       {23, &logic::judge_oust},         {29, &logic::judge_forget_item},
      {7, &logic::judge_warp},            {21, &logic::judge_knockback},     {49, &logic::judge_swap},
      {41, &logic::judge_e_summon},       {45, &logic::judge_take_bomb},     {73, &logic::judge_y_summon},
      {77, &logic::judge_z_summon},
  };
  // The map also has 28 keys. As the second loop finds each of them in the list, a list of 28 can
  // hold no duplicate and no extra type.
  EXPECT_EQ(std::size(logic::judged_effect_types), 28u);
  for (const std::int32_t type : logic::judged_effect_types) {
    const auto found = landed.find(type);
    // A listed type that the map lacks is expected to answer null, and so fails if it has a judge.
    EXPECT_EQ(logic::usability_judge_for(type), found != landed.end() ? found->second : nullptr) << type;
  }
  for (const auto& [type, judge] : landed) {
    EXPECT_TRUE(std::count(std::begin(logic::judged_effect_types), std::end(logic::judged_effect_types), type)) << type;
  }
  // Covers gaps between the listed types as well as a negative and a very large number, which must
  // answer null too.
  for (const std::int32_t type : {0, 1, 6, 8, 64, 83, 91, -1, 1000}) EXPECT_EQ(logic::usability_judge_for(type), nullptr);
}

}  // namespace judge_table_test
