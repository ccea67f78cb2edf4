// Character models that react to the story: the mouth follows the speaker's playing voice (the
// lip sync of the objects' step), the eyes follow the pointer, a click on a hit area plays a
// motion group and a voice, and idle motions play at intervals. `_l2d_touch`, `_l2d_eyes` and
// `_l2d_free` append the reaction records; the story reset empties the list. Also the model
// commands of the scene. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tovrane::script {

inline constexpr std::int32_t kReactionEyes = 1;
inline constexpr std::int32_t kReactionClick = 2;
inline constexpr std::int32_t kReactionIdle = 3;

struct ReactionRecord {
  std::u16string object;  // the model's object name
  std::int32_t mode = kReactionClick;
  double look_timer = 0.0;                // eyes: seconds the pointer is still followed
  std::array<char, 32> hit_area{};       // click: at most 31 bytes, NUL-terminated
  std::array<char, 32> motion_group{};   // click: at most 31 bytes, NUL-terminated
  std::array<char16_t, 64> voices{};     // click: at most 63 units, NUL-terminated
  double countdown = 0.0, interval = 0.0;  // idle: seconds left, seconds between motions
  std::string idle_group;                  // idle: the motion group
  std::u16string idle_voices;              // idle: voice names
};

// The records in the order they were added.
std::vector<ReactionRecord>& reaction_records();
// Every record goes (the story reset).
void clear_reaction_records();

// The voice names of a list separated by blanks, commas or slashes.
std::vector<std::u16string> split_voice_names(std::u16string_view list);

// The mouths of the speaking characters' models follow the loudness of their playing voices.
void lip_sync_step(double dt);
// The reactions of one frame of `dt` seconds (the scene frame and `_skip` call it).
void model_reaction_step(double dt);

// `_l2d_eyes`: on appends an eyes record for the model (one per model), off removes it.
void l2d_eyes_command(bool on, const std::u16string& name);
// `_l2d_free`: idle motions of the group with a voice of the list every `seconds`.
void l2d_free_command(double seconds, const std::string& group, const std::u16string& voices,
                      const std::u16string& name);
// `_l2d_motion`, `_l2d_express`, `_l2d_motion_memo`, `_l2d_speed`, `_l2d_lipsync`: an empty name
// means the current object.
void l2d_motion_command(const std::u16string& motion, const std::u16string& name, std::int32_t mode);
void l2d_express_command(const std::u16string& expression, const std::u16string& name);
std::string l2d_motion_memo_command(const std::u16string& motion, const std::u16string& name);
void l2d_speed_command(double speed, const std::u16string& name);
void l2d_lipsync_command(bool on, const std::u16string& name);

namespace test {
// Pointer and button doubles of the reaction step (client coordinates); null entries read the
// input layer.
struct ReactionInputDoubles {
  bool (*pointer)(float* x, float* y) = nullptr;
  bool (*clicked)() = nullptr;
  bool (*busy)() = nullptr;
};
ReactionInputDoubles& reaction_input_doubles();
}  // namespace test

}  // namespace tovrane::script
