// Motion parts: what a motion definition is made of (a step, a damage reaction, a sound, a
// hit mark, an effect, ...). Each entry of a motion becomes one part object when the motions are
// loaded; playing an action asks the parts first to adjust its timing record (`prepare`) and then
// to push their commands (`emit`). Parts are shared by every action that plays their motion and
// never change after loading.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "battle/presentation/chains/timeline.h"
#include "tlib/noncopyable.h"
#include "tlib/tagged/tagged_value.h"
#include "tlib/text/basic_string.h"

namespace tovrane::battle::act {

class action_t;
class unit_t;
struct motion_t;
struct timing_t;

// Where a part attaches its commands: the node reached at its moment in the chain that carries
// the user's movement, and in the chain that carries effects, sounds and figure changes.
struct heads_t {
  Interface::node_handle_t move_head;
  Interface::node_handle_t show_head;
};

class part_t : noncopyable {
 public:
  virtual ~part_t();

  virtual bool shows_damage() const { return false; }
  virtual bool flashes_valets() const { return false; }
  // True when the motion must run the preparation pass.
  virtual bool needs_prepare() const { return false; }
  // Adjusts the action's timing record before any command is built.
  virtual void prepare(Interface::interface_t& iface, const action_t& action, double moment, timing_t& timing) const;
  // Pushes the part's commands at `heads`, reached at `moment` seconds after the action's start.
  virtual void emit(const heads_t& heads, Interface::interface_t& iface, action_t& action, double moment,
                    timing_t& timing, const motion_t& motion, bool companion) const = 0;
};

using part_ptr = std::shared_ptr<part_t>;
// Parts by timing mark, then by time, in file order within one (mark, time).
using part_list_t = std::map<std::uint32_t, std::map<double, std::vector<part_ptr>>>;

// What the parts of one motion asked for; a flag is only ever set.
struct part_report_t {
  bool needs_prepare = false;
  bool shows_damage = false;
  bool flashes_valets = false;
};

// Reads a part entry's arguments in turn. Every read moves past one element (nothing past the
// end); the end, an element without value or one that does not convert gives the default.
// Numbers convert into each other, booleans come from booleans or numbers, and text holding a
// whole number converts to a number.
class arg_cursor {
 public:
  arg_cursor(const value_node* next, const value_node* end, std::uint32_t word)
      : next_(next), end_(end), word_(word & 0x0FFF0000u) {}

  std::int32_t read_int(std::int32_t fallback);
  double read_real(double fallback);
  float read_real32(float fallback);
  // Read as a 4-byte real, then widened: the value carries 4-byte precision.
  double read_real32_wide(double fallback);
  bool read_bool(bool fallback);
  u8string_t read_text();
  // The entry word's option bits (masked with 0x0FFF0000).
  bool word_has(std::uint32_t bits) const { return (word_ & bits) == bits; }
  std::uint32_t word() const { return word_; }

 private:
  const value_node* take();
  // One element as a real; false (the cursor still moved) when it does not convert.
  bool take_real(double& out);

  const value_node* next_;
  const value_node* end_;
  std::uint32_t word_;
};

// Entry word bits the parts read.
inline constexpr std::uint32_t word_from_area = 0x40000;
inline constexpr std::uint32_t word_self = 0x200000;
inline constexpr std::uint32_t word_others = 0x400000;
inline constexpr std::uint32_t word_to_user_end = 0x800000;
inline constexpr std::uint32_t word_attach = 0x1000000;
inline constexpr std::uint32_t word_flag27 = 0x8000000;
inline constexpr std::uint32_t word_list_effective = 0x10000;
inline constexpr std::uint32_t word_list_missed = 0x4000000;

// Whether the node holds a number (signed, unsigned or real).
bool holds_number(const value_node& node);

// Which of the action's units a step, fade or scale applies to.
struct unit_selection_t {
  bool self = false;
  bool others = false;        // the plain subjects: not effective and not missed
  bool others_alt = false;    // the missed subjects
  bool others_multi = false;  // the effective subjects: not excluded and a result of 2 or more
};
// The selection from the entry word's bits 0x200000 (self) and 0x400000 (others; with 0x4000000
// the missed ones, with 0x10000 the effective ones).
unit_selection_t selection_from_word(const arg_cursor& args);
// The selected units: the user first, then the subjects in the action's order.
std::vector<unit_t*> selected_units(const unit_selection_t& selection, action_t& action);

// ---- The part classes (their fields in the order the entry's arguments come) ----------------
// Each reads its arguments from the cursor when made. The bodies of `prepare` and `emit` are in
// parts/ by kind.

#define TOVRANE_PART_EMIT                                                                                   \
  void emit(const heads_t& heads, Interface::interface_t& iface, action_t& action, double moment,           \
            timing_t& timing, const motion_t& motion, bool companion) const override

// Code 1: the user or subjects step out and back.
class step_t : public part_t {
 public:
  explicit step_t(arg_cursor& args);
  bool needs_prepare() const override { return true; }
  void prepare(Interface::interface_t& iface, const action_t& action, double moment, timing_t& timing) const override;
  TOVRANE_PART_EMIT;

  float distance;
  float lift;
  double out_time;
  double back_time;
  double offset;
  std::int32_t anchor;
  float height;
  bool self;
  bool others;
  bool others_alt;
  bool others_multi;
  bool from_start;
  bool flag27;
};

// Code 2: the subjects react to the hit.
class damage_t : public part_t {
 public:
  explicit damage_t(arg_cursor& args);
  bool shows_damage() const override { return true; }
  TOVRANE_PART_EMIT;

  std::int32_t mode;
  std::int32_t extra;
};

// Code 3: a sound effect.
class se_t : public part_t {
 public:
  explicit se_t(arg_cursor& args);
  TOVRANE_PART_EMIT;

  u8string_t sound;
  float volume;
  bool critical;
};

// Code 4: hit marks on the subjects (or all at the user's place).
class hitmark_t : public part_t {
 public:
  explicit hitmark_t(arg_cursor& args);
  TOVRANE_PART_EMIT;

  std::int32_t mark;
  bool at_user;
};

// Code 5: an effect aimed at the targets.
class effect_t : public part_t {
 public:
  explicit effect_t(arg_cursor& args);
  bool needs_prepare() const override { return timed; }
  void prepare(Interface::interface_t& iface, const action_t& action, double moment, timing_t& timing) const override;
  TOVRANE_PART_EMIT;

  std::int32_t effect;
  std::int32_t aim;
  bool timed;
  bool from_area;
  bool attach;
};

// Code 9: the screen shakes.
class shake_t : public part_t {
 public:
  explicit shake_t(arg_cursor& args);
  TOVRANE_PART_EMIT;

  float amplitude;
  double duration;
};

// Code 12: the user warps.
class warp_t : public part_t {
 public:
  explicit warp_t(arg_cursor& args);
  TOVRANE_PART_EMIT;

  std::int32_t kind;
};

// Code 14: the user moves to its end point.
class user_move_t : public part_t {
 public:
  explicit user_move_t(arg_cursor& args);
  bool needs_prepare() const override { return true; }
  void prepare(Interface::interface_t& iface, const action_t& action, double moment, timing_t& timing) const override;
  TOVRANE_PART_EMIT;

  std::int32_t style;
  double pace;
  float height;     // hop height of the move
  bool move_flag;   // handed to the move command
};

// Code 15: a voice line.
class voice_t : public part_t {
 public:
  explicit voice_t(arg_cursor& args);
  TOVRANE_PART_EMIT;

  std::int32_t voice;
  std::int32_t speaker;
};

// Code 16: the subjects are blown away.
class blow_t : public part_t {
 public:
  explicit blow_t(arg_cursor& args);
  // Runs only when another part of the motion asks for the preparation pass.
  void prepare(Interface::interface_t& iface, const action_t& action, double moment, timing_t& timing) const override;
  TOVRANE_PART_EMIT;

  double cell_time;  // seconds per cell
  bool turn;         // blown units turn to their reaction direction
  bool cube_root;    // the time grows with the cube root of the distance
  float knock = 0.9f;
  double recover = 0.15;
};

// Code 17: a single effect on each subject.
class singly_t : public part_t {
 public:
  explicit singly_t(arg_cursor& args);
  TOVRANE_PART_EMIT;

  std::int32_t effect;
};

// Code 18: the selected units fade.
class alpha_t : public part_t {
 public:
  explicit alpha_t(arg_cursor& args);
  TOVRANE_PART_EMIT;

  bool self;
  bool others;
  bool others_alt;
  bool others_multi;
  double alpha;
  double duration;
  double in_time;
  double out_time;
};

// Code 19: the allies flash (the action then leaves out its own flash and voice).
class valets_flash_t : public part_t {
 public:
  explicit valets_flash_t(arg_cursor& args);
  bool flashes_valets() const override { return true; }
  TOVRANE_PART_EMIT;
};

// Code 20: the user goes out and comes back.
class recipro_t : public part_t {
 public:
  explicit recipro_t(arg_cursor& args);
  TOVRANE_PART_EMIT;

  std::int32_t kind;
  double go_time;
  double stay_time;
  double back_time;
  float distance;
  float height;
};

// Code 21: the selected units change size.
class scale_t : public part_t {
 public:
  explicit scale_t(arg_cursor& args);
  TOVRANE_PART_EMIT;

  bool self;
  bool others;
  bool others_alt;
  bool others_multi;
  float scale;
  double duration;
  double in_time;
  double out_time;
};

// Code 22: the camera's regard ends.
class end_regard_t : public part_t {
 public:
  explicit end_regard_t(arg_cursor& args);
  TOVRANE_PART_EMIT;
};

// Code 23: the floor music resumes.
class resume_music_t : public part_t {
 public:
  explicit resume_music_t(arg_cursor& args);
  TOVRANE_PART_EMIT;

  std::int32_t mode;
};

// Code 24: the scene darkens.
class dark_t : public part_t {
 public:
  explicit dark_t(arg_cursor& args);
  TOVRANE_PART_EMIT;

  double level;
  double fade;
};

// Code 25: the supporters show.
class support_t : public part_t {
 public:
  explicit support_t(arg_cursor& args);
  TOVRANE_PART_EMIT;
};

// Code 26: a passive's animation.
class passive_anime_t : public part_t {
 public:
  explicit passive_anime_t(arg_cursor& args);
  TOVRANE_PART_EMIT;

  std::int32_t passive;
  double delay;
};

// Code 27: the bogeys pause.
class pause_bogey_t : public part_t {
 public:
  explicit pause_bogey_t(arg_cursor& args);
  TOVRANE_PART_EMIT;

  double time;
};

// Code 28: the subjects rise.
class rise_t : public part_t {
 public:
  explicit rise_t(arg_cursor& args);
  TOVRANE_PART_EMIT;

  double time;
};

// Code 29: the subjects fall.
class fall_t : public part_t {
 public:
  explicit fall_t(arg_cursor& args);
  TOVRANE_PART_EMIT;

  double time;
  double delay;
  double settle;
  float bounce;
};

// Code 30: the subjects are tossed.
class toss_t : public part_t {
 public:
  explicit toss_t(arg_cursor& args);
  TOVRANE_PART_EMIT;

  float scale;
  double time;
  double hold;
  float height;
  float spread;
};

// Code 31: the action's presentation records are read ahead.
class preload_t : public part_t {
 public:
  explicit preload_t(arg_cursor& args);
  TOVRANE_PART_EMIT;
};

#undef TOVRANE_PART_EMIT

// Builds the part of `code` (the entry word's low byte) from `args` and appends it to `list`
// under (`mark`, `time`), setting the flags the new part asks for; a code without part class
// builds nothing and leaves the report.
void make_part(std::uint32_t code, arg_cursor& args, part_report_t& flags, part_list_t& list, std::uint32_t mark,
               double time);

}  // namespace tovrane::battle::act
