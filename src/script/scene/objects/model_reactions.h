// The click reactions of character models: what a click on a hit area of a model plays (a motion
// group and voices). `_l2d_touch` appends records; the story reset empties the list.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tovrane::script {

inline constexpr std::int32_t kReactionClick = 2;

struct ReactionRecord {
  std::u16string object;  // the model's object name
  std::int32_t mode = kReactionClick;
  std::array<char, 32> hit_area{};       // at most 31 bytes, NUL-terminated
  std::array<char, 32> motion_group{};   // at most 31 bytes, NUL-terminated
  std::array<char16_t, 64> voices{};     // at most 63 units, NUL-terminated
};

// The records in the order they were added.
std::vector<ReactionRecord>& reaction_records();
// Every record goes (the story reset).
void clear_reaction_records();

}  // namespace tovrane::script
