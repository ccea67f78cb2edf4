// The motion parts' base, the argument cursor, the part classes' fields with their defaults, the
// unit selection and the part factory.
#include "battle/act/motion/parts.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "battle/act/action.h"

namespace tovrane::battle::act {

namespace {

// Needed for the blanks after the number; `strtod` skips the leading ones itself.
bool is_argument_blank(const char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Text that holds one number and nothing else (blanks around it allowed).
bool argument_text_number(const value_node& node, double& out) {
  if (!value_is_string(node)) return false;
  const value_node::scalar_view view = node.scalar();
  const text_read text = format_value(view.tag, view.end, node.table().get());
  if (!text.ok) return false;
  const string_t narrow = u8string_to_narrow(text.text);
  const char* const begin = narrow.c_str();
  if (begin == nullptr || *begin == '\0') return false;
  char* stop = nullptr;
  errno = 0;
  // `strtod` also takes exponents, hexadecimal, "inf" and "nan", so the callers that narrow the
  // result have to cope with infinities and NaN.
  const double value = std::strtod(begin, &stop);
  if (stop == begin) return false;
  while (is_argument_blank(*stop)) ++stop;
  // Trailing text refuses the whole argument: " 12 " reads as 12, but "12px" gives the caller's
  // fallback.
  if (*stop != '\0') return false;
  out = value;
  return true;
}

// A double narrowed to 4 bytes without leaving the defined range: beyond the largest float it is
// an infinity of its sign.
float argument_real32(const double value) {
  // The limits are tested first because casting a double beyond the float range is undefined. NaN
  // passes both tests and stays NaN.
  constexpr double largest = std::numeric_limits<float>::max();
  if (value > largest) return std::numeric_limits<float>::infinity();
  if (value < -largest) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

std::int32_t argument_int32(const double value, const std::int32_t fallback) {
  // Written as a negated range so that NaN also takes the fallback. Values outside int32 are not
  // saturated but replaced by the fallback; inside it the fraction is cut off, so 2.9 gives 2.
  if (!(value >= -2147483648.0 && value < 2147483648.0)) return fallback;
  return static_cast<std::int32_t>(value);
}

}  // namespace

bool holds_number(const value_node& node) {
  if (!node.is_scalar()) return false;
  const value_node::scalar_view view = node.scalar();
  // Proves that the tag can be read. Callers rely on this and look at `*view.tag` without a test
  // of their own once this function has answered true.
  if (view.tag == nullptr || view.tag >= view.end) return false;
  const unsigned type = tdl::tag_type(*view.tag);
  return type == tdl::type_signed || type == tdl::type_unsigned || type == tdl::type_real;
}

part_t::~part_t() = default;

// Does nothing by default. Once one part of a motion asks for preparation, `prepare_motion` calls
// this on every part of the chosen lists, including those with nothing to adjust.
void part_t::prepare(Interface::interface_t& /*iface*/, const action_t& /*action*/, double /*moment*/,
                     timing_t& /*timing*/) const {}

// ---- The argument cursor ---------------------------------------------------------------------

const value_node* arg_cursor::take() {
  // A cursor at its end stays there and keeps answering null, so an entry may leave out trailing
  // arguments and each of them gets its default.
  if (next_ == nullptr || next_ >= end_) return nullptr;
  return next_++;
}

std::int32_t arg_cursor::read_int(const std::int32_t fallback) {
  // The argument is used up even when it turns out to be unusable. A bad value costs only its own
  // default, and the arguments after it keep their places.
  const value_node* const node = take();
  if (node == nullptr || !node->is_scalar()) return fallback;
  if (holds_number(*node)) {
    const value_node::scalar_view view = node->scalar();
    const value_read<std::int32_t> read = value_to_i32(view.tag, view.end, node->table().get());
    return read.ok ? read.value : fallback;
  }
  double number = 0.0;
  // A number written as text is accepted as well: "3" reads as 3.
  return argument_text_number(*node, number) ? argument_int32(number, fallback) : fallback;
}

// `out` is written only on success, and the cursor moves on in either case.
bool arg_cursor::take_real(double& out) {
  const value_node* const node = take();
  if (node == nullptr || !node->is_scalar()) return false;
  if (holds_number(*node)) {
    const value_node::scalar_view view = node->scalar();
    const value_read<double> read = value_to_f64(view.tag, view.end, node->table().get());
    if (read.ok) out = read.value;
    return read.ok;
  }
  return argument_text_number(*node, out);
}

double arg_cursor::read_real(const double fallback) {
  double value = 0.0;
  return take_real(value) ? value : fallback;
}

// Only a value that was read is narrowed; the fallback is already a float.
float arg_cursor::read_real32(const float fallback) {
  double value = 0.0;
  return take_real(value) ? argument_real32(value) : fallback;
}

// Gives a double that holds float precision: an argument of 0.1 comes back as about 0.1000000015.
// The fallback is returned as it is, without the narrowing.
double arg_cursor::read_real32_wide(const double fallback) {
  double value = 0.0;
  return take_real(value) ? static_cast<double>(argument_real32(value)) : fallback;
}

bool arg_cursor::read_bool(const bool fallback) {
  const value_node* const node = take();
  if (node == nullptr || !node->is_scalar()) return fallback;
  const value_node::scalar_view view = node->scalar();
  if (view.tag == nullptr || view.tag >= view.end) return fallback;
  const unsigned type = tdl::tag_type(*view.tag);
  // Booleans and numbers count, text does not: the string "true" gives the fallback, unlike the
  // number readers, which do accept text.
  if (type != tdl::type_true && type != tdl::type_false && !holds_number(*node)) return fallback;
  const value_read<bool> read = value_to_bool(view.tag, view.end, node->table().get());
  return read.ok ? read.value : fallback;
}

u8string_t arg_cursor::read_text() {
  const value_node* const node = take();
  if (node == nullptr || !node->is_scalar()) return {};
  const value_node::scalar_view view = node->scalar();
  // Null is sorted out before formatting, so it gives an empty text like a missing argument. Other
  // scalars go to `format_value`, not strings alone.
  if (view.tag == nullptr || view.tag >= view.end || tdl::tag_type(*view.tag) == tdl::type_null) return {};
  text_read text = format_value(view.tag, view.end, node->table().get());
  return text.ok ? std::move(text.text) : u8string_t{};
}

// ---- The unit selection ----------------------------------------------------------------------

unit_selection_t selection_from_word(const arg_cursor& args) {
  const bool others = args.word_has(word_others);
  return {args.word_has(word_self), others, others && args.word_has(word_list_missed),
          others && args.word_has(word_list_effective)};
}

// The user comes first, then the subjects in their stored order. The pointers lead into `action`,
// so its subjects must not be added or removed while the result is in use.
std::vector<unit_t*> selected_units(const unit_selection_t& selection, action_t& action) {
  std::vector<unit_t*> units;
  if (selection.self) units.push_back(&action.user);
  for (subject_t& subject : action.subjects) {
    // Puts each subject into exactly one of three groups. An excluded subject is never in the
    // first: with a result of 3 and no missed flag it counts as plain and follows `others`.
    const bool multi = !subject.excluded && subject.result >= 2;
    const bool plain = !multi && subject.missed_flag == 0;
    const bool chosen = multi ? selection.others_multi : plain ? selection.others : selection.others_alt;
    if (chosen) units.push_back(&subject);
  }
  return units;
}

// ---- The part classes ------------------------------------------------------------------------

namespace {

// The smallest positive normal double: a pause that is over at once.
constexpr double least_bogey_pause = std::numeric_limits<double>::min();

// No selection bit at all selects everyone.
void select_all_units_when_none(bool& self, bool& others, bool& others_alt, bool& others_multi) {
  // Tests the derived flags, not the word. A list bit without the bit for the others leaves all
  // four false and so selects everyone; any single flag keeps the selection as it is.
  if (self || others || others_alt || others_multi) return;
  self = others = others_alt = others_multi = true;
}

}  // namespace

// Each read takes the next argument, and C++ runs member initialisers in the order the class
// declares the members, not in the order written here. The declarations must therefore keep the
// argument order, with `others` ahead of the two flags that use it. The same holds for the other
// part classes with several fields. A missing lift or back time becomes NaN, which differs from a
// given 0.
step_t::step_t(arg_cursor& args)
    : distance(args.read_real32(0.0f)),
      lift(args.read_real32(std::numeric_limits<float>::quiet_NaN())),
      out_time(args.read_real(0.1)),
      back_time(args.read_real(std::numeric_limits<double>::quiet_NaN())),
      offset(args.read_real(0.25)),
      anchor(args.read_int(1)),
      height(args.read_real32(0.45f)),
      self(args.word_has(word_self)),
      others(args.word_has(word_others)),
      others_alt(others && args.word_has(word_list_missed)),
      others_multi(others && args.word_has(word_list_effective)),
      from_start(args.word_has(word_to_user_end)),
      flag27(args.word_has(word_flag27)) {
  // Without a selection the user steps, unless the plain subjects do.
  if (!self && !others_multi && !others_alt && !others) self = true;
}

damage_t::damage_t(arg_cursor& args) : mode(args.read_int(3)), extra(args.read_int(0)) {}

// An entry [3, "hit", 0.5] gives the sound "hit" at volume 0.5 with `critical` false.
se_t::se_t(arg_cursor& args) : sound(args.read_text()), volume(args.read_real32(1.0f)), critical(args.read_bool(false)) {}

hitmark_t::hitmark_t(arg_cursor& args) : mark(args.read_int(0)), at_user(args.word_has(word_self)) {}

// The word flags take no argument, so only the three reads depend on the order of the arguments.
effect_t::effect_t(arg_cursor& args)
    : effect(args.read_int(0)),
      aim(args.read_int(0x220000F1)),
      timed(args.read_bool(true)),
      from_area(args.word_has(word_from_area)),
      attach(args.word_has(word_attach)) {}

shake_t::shake_t(arg_cursor& args) : amplitude(args.read_real32(0.5f)), duration(args.read_real(0.5)) {}

warp_t::warp_t(arg_cursor& args) : kind(args.read_int(0)) {}

user_move_t::user_move_t(arg_cursor& args)
    : style(args.read_int(1)), pace(args.read_real(0.0)), height(args.read_real32(0.0f)), move_flag(args.read_bool(false)) {}

voice_t::voice_t(arg_cursor& args) : voice(args.read_int(0)), speaker(args.read_int(0)) {}

// The time has float precision although it is kept as a double; the two switches also accept
// numbers.
blow_t::blow_t(arg_cursor& args)
    : cell_time(args.read_real32_wide(0.0)), turn(args.read_bool(false)), cube_root(args.read_bool(false)) {}

singly_t::singly_t(arg_cursor& args) : effect(args.read_int(0)) {}

// The four times and levels are all 0 when left out, and the selection needs no argument.
alpha_t::alpha_t(arg_cursor& args)
    : self(args.word_has(word_self)),
      others(args.word_has(word_others)),
      others_alt(others && args.word_has(word_list_missed)),
      others_multi(others && args.word_has(word_list_effective)),
      alpha(args.read_real32_wide(0.0)),
      duration(args.read_real32_wide(0.0)),
      in_time(args.read_real32_wide(0.0)),
      out_time(args.read_real32_wide(0.0)) {
  // Has to wait until the initialisers have set all four flags, since it changes them together.
  select_all_units_when_none(self, others, others_alt, others_multi);
}

// Takes the cursor only so that `make_motion_part` can build it like the other classes; arguments
// in the data are ignored.
valets_flash_t::valets_flash_t(arg_cursor& /*args*/) {}

recipro_t::recipro_t(arg_cursor& args)
    : kind(args.read_int(0)),
      go_time(args.read_real(0.0)),
      stay_time(args.read_real(0.0)),
      back_time(args.read_real(0.0)),
      distance(args.read_real32(0.0f)),
      height(args.read_real32(0.0f)) {}

// A scale left out is 0, not 1, so an entry that wants the normal size has to give it.
scale_t::scale_t(arg_cursor& args)
    : self(args.word_has(word_self)),
      others(args.word_has(word_others)),
      others_alt(others && args.word_has(word_list_missed)),
      others_multi(others && args.word_has(word_list_effective)),
      scale(args.read_real32(0.0f)),
      duration(args.read_real32_wide(0.0)),
      in_time(args.read_real32_wide(0.0)),
      out_time(args.read_real32_wide(0.0)) {
  select_all_units_when_none(self, others, others_alt, others_multi);
}

end_regard_t::end_regard_t(arg_cursor& /*args*/) {}

resume_music_t::resume_music_t(arg_cursor& args) : mode(args.read_int(0)) {}

dark_t::dark_t(arg_cursor& args) : level(args.read_real32_wide(0.5)), fade(args.read_real32_wide(0.0)) {}

support_t::support_t(arg_cursor& /*args*/) {}

passive_anime_t::passive_anime_t(arg_cursor& args) : passive(args.read_int(0)), delay(args.read_real(0.0)) {}

// A missing time becomes the tiny positive default, while a given 0 stays 0.
pause_bogey_t::pause_bogey_t(arg_cursor& args) : time(args.read_real(least_bogey_pause)) {}

rise_t::rise_t(arg_cursor& args) : time(args.read_real(1.0)) {}

// An entry [29, 2.0] gives a time of 2 seconds, no delay, a settle of 0.5 and a bounce of 1.
fall_t::fall_t(arg_cursor& args)
    : time(args.read_real(1.0)), delay(args.read_real(0.0)), settle(args.read_real(0.5)), bounce(args.read_real32(1.0f)) {}

toss_t::toss_t(arg_cursor& args)
    : scale(args.read_real32(1.0f)),
      time(args.read_real(1.0)),
      hold(args.read_real(1.0)),
      height(args.read_real32(0.0f)),
      spread(args.read_real32(0.0f)) {}

preload_t::preload_t(arg_cursor& /*args*/) {}

// ---- The factory -----------------------------------------------------------------------------

namespace {

// A class used here needs a constructor that takes the cursor by reference, because its reads move
// the caller's cursor on.
template <class Part>
part_ptr make_motion_part(arg_cursor& args) {
  return std::make_shared<Part>(args);  // the part and its control block in one allocation
}

// The codes are the numbers stored in the data file, so changing one here changes what existing
// entries build.
part_ptr make_part_of_code(const std::uint32_t code, arg_cursor& args) {
  switch (code) {
    case 1: return make_motion_part<step_t>(args);
    case 2: return make_motion_part<damage_t>(args);
    case 3: return make_motion_part<se_t>(args);
    case 4: return make_motion_part<hitmark_t>(args);
    case 5: return make_motion_part<effect_t>(args);
    case 9: return make_motion_part<shake_t>(args);
    case 12: return make_motion_part<warp_t>(args);
    case 14: return make_motion_part<user_move_t>(args);
    case 15: return make_motion_part<voice_t>(args);
    case 16: return make_motion_part<blow_t>(args);
    case 17: return make_motion_part<singly_t>(args);
    case 18: return make_motion_part<alpha_t>(args);
    case 19: return make_motion_part<valets_flash_t>(args);
    case 20: return make_motion_part<recipro_t>(args);
    case 21: return make_motion_part<scale_t>(args);
    case 22: return make_motion_part<end_regard_t>(args);
    case 23: return make_motion_part<resume_music_t>(args);
    case 24: return make_motion_part<dark_t>(args);
    case 25: return make_motion_part<support_t>(args);
    case 26: return make_motion_part<passive_anime_t>(args);
    case 27: return make_motion_part<pause_bogey_t>(args);
    case 28: return make_motion_part<rise_t>(args);
    case 29: return make_motion_part<fall_t>(args);
    case 30: return make_motion_part<toss_t>(args);
    case 31: return make_motion_part<preload_t>(args);
    // Codes without a class, such as 6 or 13, give null, and `make_part` then drops the entry
    // without a message.
    default: return nullptr;
  }
}

}  // namespace

void make_part(const std::uint32_t code, arg_cursor& args, part_report_t& flags, part_list_t& list,
               const std::uint32_t mark, const double time) {
  part_ptr part = make_part_of_code(code, args);
  // Leaves before the list is touched, so an unknown code creates no empty group.
  if (!part) return;
  // The flags are only ever raised, so one report passed to every call gathers the answers of all
  // lists of a motion. They may come from a part in a list that the action does not play.
  if (part->needs_prepare()) flags.needs_prepare = true;
  if (part->shows_damage()) flags.shows_damage = true;
  if (part->flashes_valets()) flags.flashes_valets = true;
  // The brackets create the mark and time groups on first use, and parts with the same mark and
  // time keep their document order. The time serves as a key, so it must not be NaN;
  // `motion_mark_time` sees to that for the reader.
  list[mark][time].push_back(std::move(part));
}

}  // namespace tovrane::battle::act
