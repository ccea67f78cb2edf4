// The short coloured marks in the right-hand column of a skill's description: what each effect
// raises or lowers, by which ratio, flat amount and multiplier. Runs of equal marks merge into
// one counted mark; one mark per text row from row 1 down to row 13 (row 17 is the price row).
#pragma once

#include <cstdint>

#include "camp/panels/balloon_viewer.h"
#include "data/info/skill_records.h"
#include "platform/kernel/types.h"
#include "tlib/text/basic_string.h"

namespace tovrane::camp {

// The skill-record fields the marks read. An effect row: its kind (the effect type), parameter
// word, subtype, ratio, flat amount, multiplier and raw flag (amounts as plain numbers).
std::int32_t effect_kind(const info::skillinf_t& row);
std::uint32_t effect_param_word(const info::skillinf_t& row);
std::int32_t effect_subtype(const info::skillinf_t& row);
float effect_ratio(const info::skillinf_t& row);
float effect_flat(const info::skillinf_t& row);
float effect_multiplier(const info::skillinf_t& row);
bool effect_raw(const info::skillinf_t& row);
// A skill's flags: each effect counts twice (doubled and not single); its marks are prefixed.
bool skill_doubled(const info::skillinf_t& skill);
bool skill_single(const info::skillinf_t& skill);
bool skill_prefixed(const info::skillinf_t& skill);

// What the marks of one skill share: the outer skill's plain and prefix flags, and the mark
// being gathered with its count and place.
struct effect_mark_state {
  bool plain = false;
  bool prefixed = false;
  wstring_t mark;
  std::int32_t count = 0;
  double column = 89.0;
  std::int32_t row = 1;
};

// The mark of one effect; empty when the effect shows nothing.
wstring_t effect_mark_text(const effect_mark_state& state, const info::skillinf_t& effect);
// The mark of a named value: name in `colour` (0xAARRGGBB), ratio, flat amount and multiplier.
wstring_t value_mark_text(const effect_mark_state& state, const wstring_t& name, D3DCOLOR colour, float ratio,
                          float flat, float multiplier, bool forced, bool raw);
// Places the gathered mark (counted when it ran more than once) and clears it.
void flush_effect_mark(effect_mark_state& state, balloon_viewer_t& viewer,
                       const balloon_viewer_t::entry_handle& handle);
// Places the marks of every effect of `skill`, the effects of its follow-up skills included.
void add_skill_effect_marks(balloon_viewer_t& viewer, const balloon_viewer_t::entry_handle& handle,
                            const info::skillinf_t& skill, bool plain);

// The colour mark-up "[rrggbb]" of a colour's red, green and blue bytes.
wstring_t colour_markup(D3DCOLOR colour);

}  // namespace tovrane::camp
