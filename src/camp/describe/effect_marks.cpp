// Skill effect marks.
#include "camp/describe/effect_marks.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "battle/logic/effect/effect_rows.h"
#include "camp/describe/line_list.h"
#include "camp/describe/passive_lines.h"
#include "platform/kernel/strings.h"
#include "tlib/text/string_format.h"

namespace tovrane::camp {
namespace {

// Turns the effect records of a skill into a column of short coloured marks. The walk over the
// records makes each mark's text, take_mark merges equal neighbours, and a finished run is placed
// when a different mark arrives or the walk ends. One effect_mark_state carries the pending mark,
// its count and the next row through these steps, so the final flush is what places the last run.
// Marks go four rows apart, at 1, 5, 9 and 13; later ones are dropped.
constexpr std::int32_t kLastMarkRow = 13;  // row 17 below it holds the price
constexpr D3DCOLOR kGreen = 0xff3f7f3f;
constexpr D3DCOLOR kRed = 0xffff4020;
constexpr D3DCOLOR kBlue = 0xff4020ff;
constexpr D3DCOLOR kPrefixColour = 0xff037251;

struct mark_choice {
  std::int32_t name = 0;  // 0: no mark
  D3DCOLOR colour = 0;
  bool forced = false;
};

// The order of the tests ranks the bits. Word 0x1004 has bits 12 and 2 and gives 288, 0x14 has
// bits 4 and 2 and gives no mark, and a word with none of the tested bits gives 294.
mark_choice attack_mark(const std::uint32_t word) {
  const auto bit = [word](const int n) { return (word >> n & 1u) != 0; };
  if (bit(11) || bit(4) || bit(5)) return {};
  if (bit(12)) return {288, kGreen, false};
  if (bit(2)) return {292, kGreen, false};
  if (bit(3)) return {293, kGreen, false};
  if (bit(1)) return {296, kBlue, true};
  return {294, kRed, false};
}

mark_choice repair_mark(const std::int32_t subtype) {
  switch (subtype) {
    case 1: return {293, kGreen, false};
    case 2: return {294, kRed, false};
    case 3: return {295, kGreen, false};
    case 4: return {296, kBlue, true};
    default: return {};
  }
}

// A number as a wide stream writes a float by default: shortest form up to six digits.
std::u16string stream_number(const double value) {
  std::ostringstream out;
  // Six significant digits: 1.5 gives "1.5", 150.0 gives "150" and 1234567 gives "1.23457e+06".
  out << value;
  return platform::Utf8ToUtf16(out.str());
}

// "x" and N = value x 100 rounded: N / 100 when raw, else N and "%".
std::u16string times_text(const double value, const bool raw) {
  // A ratio of 1.25 becomes 125 and reads "x125%", or "x1.25" when raw.
  const std::int32_t n = round_half_away(value * 100.0);
  return u"x" + (raw ? stream_number(n / 100.0) : stream_number(n) + u"%");
}

// One mark of the walk over a sequence: false once a new mark was taken (the sound walk goes on
// regardless; see add_skill_effect_marks).
void take_mark(effect_mark_state& state, balloon_viewer_t& viewer, const balloon_viewer_t::entry_handle& handle,
               const wstring_t& mark, const std::int32_t weight) {
  // An effect without a mark does not break a run: with weight 1, the sequence A, nothing, A still
  // counts as two.
  if (mark.empty()) return;
  if (state.count != 0 && wstring_t_equal(mark, state.mark)) {
    state.count += weight;
    return;
  }
  flush_effect_mark(state, viewer, handle);
  state.mark = mark;
  state.count = weight;
}

std::int32_t weight_of(const info::skillinf_t& skill) {
  return skill_doubled(skill) && !skill_single(skill) ? 2 : 1;
}

bool is_follow_up(const info::skillinf_t& row) {
  const std::int32_t kind = effect_kind(row);
  return kind == 84 || kind == 86;
}

}  // namespace

std::int32_t effect_kind(const info::skillinf_t& row) { return row.effect_type(); }
// The meaning depends on the kind: mark bits for kind 2, a skill id for the follow-up kinds 84 and
// 86; effect_raw reads bit 23.
std::uint32_t effect_param_word(const info::skillinf_t& row) { return row.field<std::uint32_t>(32); }
std::int32_t effect_subtype(const info::skillinf_t& row) { return row.field<std::int32_t>(36); }
float effect_ratio(const info::skillinf_t& row) { return row.field<float>(52); }
float effect_flat(const info::skillinf_t& row) { return row.field<float>(56); }
float effect_multiplier(const info::skillinf_t& row) { return row.field<float>(60); }
bool effect_raw(const info::skillinf_t& row) { return (effect_param_word(row) & 0x00800000u) != 0; }
bool skill_doubled(const info::skillinf_t& skill) { return (skill.skill_flags4() & 0x01u) != 0; }
bool skill_single(const info::skillinf_t& skill) { return (skill.skill_flags4() & 0x02u) != 0; }
bool skill_prefixed(const info::skillinf_t& skill) { return (skill.skill_flags4() & 0x04u) != 0; }

wstring_t colour_markup(const D3DCOLOR colour) {
  WCHAR buffer[256];
  // The alpha byte is dropped: 0xff3f7f3f becomes "[3f7f3f]".
  format_wstring256(buffer, u"[%02x%02x%02x]", (colour >> 16) & 0xffu, (colour >> 8) & 0xffu, colour & 0xffu);
  return wstring_t(buffer);
}

wstring_t effect_mark_text(const effect_mark_state& state, const info::skillinf_t& effect) {
  mark_choice choice;
  if (effect_kind(effect) == 2) choice = attack_mark(effect_param_word(effect));
  if (effect_kind(effect) == 3) choice = repair_mark(effect_subtype(effect));
  if (choice.name == 0) return {};
  return value_mark_text(state, message_text(choice.name), choice.colour, effect_ratio(effect), effect_flat(effect),
                         effect_multiplier(effect), choice.forced, effect_raw(effect));
}

wstring_t value_mark_text(const effect_mark_state& state, const wstring_t& name, const D3DCOLOR colour, float ratio,
                          float flat, float multiplier, const bool forced, const bool raw) {
  // NaN stands for a value not given. A plain mark thus loses its flat amount and multiplier, and
  // its ratio is written as 1, so the name is followed by "x100%", or "x1" when raw.
  if (state.plain) {
    flat = 0.0f;
    ratio = std::numeric_limits<float>::quiet_NaN();
    multiplier = std::numeric_limits<float>::quiet_NaN();
  }
  const bool show_flat = !std::isnan(flat) && flat != 0.0f;
  const bool show_multiplier = !std::isnan(multiplier) && multiplier != 1.0f;
  std::u16string mark;
  if (show_multiplier) mark += u"(";
  if (state.prefixed) {
    mark += text_view(colour_markup(kPrefixColour));
    mark += text_view(message_text(291));
    mark += u"[]x";
  }
  // A ratio of 0 leaves out the name and keeps the flat amount. Colour codes aside, a name N with
  // ratio 1.5, flat 10 and multiplier 2 gives "(Nx150%+10)x200%"; ratio 1 with flat 10 and
  // multiplier 1 gives "N+10" unless forced.
  if (std::isnan(ratio) || ratio != 0.0f) {
    mark += text_view(colour_markup(colour));
    mark += text_view(name);
    mark += u"[]";
    if (forced || ratio != 1.0f || !show_flat) mark += times_text(std::isnan(ratio) ? 1.0 : ratio, raw);
  }
  if (show_flat) mark += (flat > 0.0f ? u"+" : u"-") + stream_number(std::fabs(flat));
  if (show_multiplier) mark += u")" + times_text(multiplier, raw);
  return to_text(mark);
}

void flush_effect_mark(effect_mark_state& state, balloon_viewer_t& viewer,
                       const balloon_viewer_t::entry_handle& handle) {
  // With nothing gathered, as before the first mark, no row is used up.
  if (state.mark.empty() || state.count == 0) {
    state.count = 0;
    return;
  }
  std::u16string placed(text_view(state.mark));
  if (state.count >= 2) placed = u"(" + placed + u")x" + stream_number(state.count);
  // Past row 13 the mark is not placed, yet the row still advances and the state is cleared so
  // that the walk can go on.
  if (state.row <= kLastMarkRow) viewer.add_text_right(handle, state.row, to_text(placed), false, state.column);
  state.row += 4;
  state.mark = {};
  state.count = 0;
}

void add_skill_effect_marks(balloon_viewer_t& viewer, const balloon_viewer_t::entry_handle& handle,
                            const info::skillinf_t& skill, const bool plain) {
  // One state serves the follow-up skills too: their marks keep the outer skill's plain and prefix
  // flags, while the weight comes from the skill that owns the effect.
  effect_mark_state state;
  state.plain = plain;
  state.prefixed = skill_prefixed(skill);
  const std::int32_t weight = weight_of(skill);
  // The whole sequence is walked; a follow-up skill's effects are walked in its place (their
  // own follow-ups show no mark, so the walk never goes deeper than one skill).
  for (const info::skillinf_t* row : battle::logic::skill_effect_list(skill)) {
    if (row == nullptr) continue;
    if (!is_follow_up(*row)) {
      take_mark(state, viewer, handle, effect_mark_text(state, *row), weight);
      continue;
    }
    const info::skillinf_t* follow = info::skillinf_find(static_cast<std::int32_t>(effect_param_word(*row)));
    // The record found must carry the very id asked for; otherwise the follow-up is skipped.
    if (follow == nullptr || follow->id() != static_cast<std::int32_t>(effect_param_word(*row))) continue;
    const std::int32_t inner_weight = weight_of(*follow);
    for (const info::skillinf_t* inner : battle::logic::skill_effect_list(*follow)) {
      if (inner != nullptr) take_mark(state, viewer, handle, effect_mark_text(state, *inner), inner_weight);
    }
  }
  flush_effect_mark(state, viewer, handle);
}

}  // namespace tovrane::camp
