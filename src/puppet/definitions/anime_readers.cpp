/*
 * Turns the elements of animation entries into typed events, timing values and trail parameters.
 * The element readers share one cursor and each takes one element or falls back to a default, so
 * the order of the calls is the order of the fields in the file. The entry readers test their
 * value, or build the whole set of events, before they ask find_or_make_anime for the animation,
 * so an unusable entry neither creates an animation nor disturbs one read earlier.
 */
#include "puppet/definitions/anime_readers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovrane::puppet {
namespace {

// Text made of digits is not a number here; that keeps strings out of the numeric readers below.
bool is_number(const value_node& node) {
  if (!node.is_scalar()) return false;
  const unsigned type = tdl::tag_type(*node.scalar().tag);
  return type == tdl::type_signed || type == tdl::type_unsigned || type == tdl::type_real;
}

// The element at the cursor, moving past it; null at the end.
const value_node* take(value_array_cursor& cursor) {
  if (!cursor.current || cursor.current >= cursor.end) return nullptr;
  return cursor.current++;
}

// The element is consumed before its type is tested, so a wrong type costs only its own field.
// With [7, "x", 2.5] read as integer, float and double, the float gets its fallback and the double
// still gets 2.5.
template <class T, class Convert>
T next_number(value_array_cursor& cursor, T fallback, Convert convert) {
  const value_node* const node = take(cursor);
  if (!node || !is_number(*node)) return fallback;
  const auto view = node->scalar();
  const auto read = convert(view.tag, view.end, node->table().get());
  return read.ok ? read.value : fallback;
}

// Wraps the node as an array of one, so the type test and fallback of the cursor reader apply to
// it.
std::int32_t to_i32(const value_node& node, std::int32_t fallback) {
  value_array_cursor cursor{&node, &node + 1};
  return next_integer(cursor, fallback);
}

// Alpha × 255 rounded, clamped to a byte (NaN as 0).
std::uint32_t alpha_byte(float alpha) {
  // Adding 0.5 before the cut rounds: alpha 0.5 gives 127.5 + 0.5 = 128. The negated test below
  // stops NaN along with negatives, which must not reach the cast to unsigned.
  const double scaled = static_cast<double>(alpha) * 255.0 + 0.5;
  if (!(scaled > 0.0)) return 0;
  return scaled >= 255.0 ? 255u : static_cast<std::uint32_t>(scaled);
}

// C++ leaves the evaluation order of function arguments open and each read moves the cursor, so
// where an event takes several values the earlier ones go into locals first. Missing arguments
// become defaults and do not prevent the event.
std::unique_ptr<event_t> read_event(std::int32_t kind, value_array_cursor& args) {
  switch (kind) {
    case 0: {
      const string_t name = next_string(args);
      const float volume = next_float(args, 1.0f);
      return std::make_unique<sound_t>(string_to_wstring(name), volume);
    }
    case 1: {
      const std::int32_t value = next_integer(args, 0);
      return std::make_unique<callback_t>(value, next_double(args, 0.0));
    }
    case 2: {
      const std::int32_t locater = next_integer(args, -1);
      const float size = next_float(args, 0.0f);
      bool smoke = false;
      // The flag goes through the bool conversion instead of a number test; a missing or
      // unconvertible one leaves false. It is the last argument, so the cursor may stay on it.
      if (args.current < args.end && args.current->is_scalar()) {
        const auto view = args.current->scalar();
        const value_read<bool> flag = value_to_bool(view.tag, view.end, args.current->table().get());
        smoke = flag.ok && flag.value;
      }
      return std::make_unique<smoke_t>(locater, size, smoke);
    }
    case 4: {
      auto show = std::make_unique<show_accessory_t>(next_index(args));
      // The loops consume offset, rotation and scale in that order. An entry that ends early gets
      // 0 for what is left of the first two and 1, the neutral factor, for the scale.
      for (float& value : show->offset) value = next_float(args, 0.0f);
      for (float& value : show->rotation) value = next_float(args, 0.0f);
      for (float& value : show->scale) value = next_float(args, 1.0f);
      return show;
    }
    case 5: return std::make_unique<hide_accessory_t>(next_index(args));
    case 6: {
      const std::int32_t slot = next_index(args);
      string_t animation = next_string(args);
      string_t follow_up = next_string(args);
      return std::make_unique<anime_accessory_t>(slot, std::move(animation), std::move(follow_up));
    }
    case 7: {
      const std::int32_t slot = next_integer(args, -1);
      // Whatever follows the slot belongs to the trail's parameters, so this read has to come
      // last.
      return std::make_unique<begin_locus_t>(slot, read_locus_param(args));
    }
    default: return nullptr;  // kind 3 makes no event
  }
}

// The event kind: a number as an integer, a string as the decimal number it begins with, anything
// else 0.
std::int32_t event_kind(const value_node& node) {
  if (!node.is_scalar()) return 0;
  const auto view = node.scalar();
  const unsigned type = tdl::tag_type(*view.tag);
  const value_read<std::int32_t> read = value_to_i32(view.tag, view.end, node.table().get());
  // For text the ok flag is not asked, so the value the conversion stored counts even if it
  // reports failure. A failed number gives 0, which is also the kind of the sound event.
  if (type == tdl::type_string || type == tdl::type_table_ref) return read.value;
  return read.ok ? read.value : 0;
}

// The member pointer selects the field to write. The type test precedes the lookup, so a value of
// another type creates no animation; a number that fails to convert is stored as 0.
void read_time(definition_t& definition, const string_t& name, const value_node& value, double anime_timing_t::*time,
               bool marks_given) {
  if (!is_number(value)) return;
  const auto view = value.scalar();
  const value_read<double> read = value_to_f64(view.tag, view.end, value.table().get());
  anime_timing_t& timing = *find_or_make_anime(definition.animations, name).timing;
  timing.*time = read.ok ? read.value : 0.0;
  if (marks_given) timing.given = true;
}

}  // namespace

std::int32_t next_integer(value_array_cursor& cursor, std::int32_t fallback) {
  return next_number<std::int32_t>(cursor, fallback, value_to_i32);
}
std::int32_t next_index(value_array_cursor& cursor) { return next_integer(cursor, -1); }
std::uint32_t next_unsigned(value_array_cursor& cursor, std::uint32_t fallback) {
  return next_number<std::uint32_t>(cursor, fallback, value_to_u32);
}
float next_float(value_array_cursor& cursor, float fallback) { return next_number<float>(cursor, fallback, value_to_f32); }
double next_double(value_array_cursor& cursor, double fallback) {
  return next_number<double>(cursor, fallback, value_to_f64);
}
double next_time(value_array_cursor& cursor) { return next_double(cursor, std::numeric_limits<double>::quiet_NaN()); }

string_t next_string(value_array_cursor& cursor, const string_t& fallback) {
  const value_node* const node = take(cursor);
  // A number is consumed but not turned into text; it gives the fallback.
  if (!node || !value_is_string(*node)) return fallback;
  const narrow_read text = value_to_narrow(*node);
  return text.ok ? text.text : fallback;
}

void append_unsigned(value_array_cursor& cursor, std::vector<std::uint32_t>& list, std::uint32_t fallback) {
  list.push_back(next_unsigned(cursor, fallback));
}

// Adds to the points already there, so repeated entries accumulate. Non-numbers are dropped
// instead of stored as 0: [3, "4", 5] adds 3 and 5.
void read_shadow_points(std::vector<std::uint32_t>& points, const value_node& value) {
  if (const value_array* elements = value.array()) {
    points.reserve(points.size() + elements->size());
    for (const value_node& element : *elements) {
      if (!is_number(element)) continue;
      value_array_cursor cursor{&element, &element + 1};
      append_unsigned(cursor, points, 0);
    }
  } else if (is_number(value)) {
    value_array_cursor cursor{&value, &value + 1};
    append_unsigned(cursor, points, 0);
  }
}

void read_events(definition_t& definition, const string_t& name, const value_node& value, const string_t&) {
  const value_array* const entries = value.array();
  if (!entries) return;
  std::multimap<double, std::unique_ptr<event_t>> events;
  for (const value_node& entry : *entries) {
    const value_array* const fields = entry.array();
    if (!fields || fields->size() < 2) continue;
    value_array_cursor cursor{fields->data(), fields->data() + fields->size()};
    // At least two fields were checked above, so take cannot return null here.
    const std::int32_t kind = event_kind(*take(cursor));
    const double time = next_time(cursor);
    // NaN, the default for a missing time, has no place in the map's ordering and must not become
    // a key. The unsigned cast makes negative kinds large, so one comparison rejects both ends.
    if (std::isnan(time) || static_cast<std::uint32_t>(kind) > 7) continue;
    // Events with equal times stay in document order, since a multimap inserts after existing
    // equal keys.
    if (std::unique_ptr<event_t> event = read_event(kind, cursor)) events.emplace(time, std::move(event));
  }
  if (events.empty()) return;
  find_or_make_anime(definition.animations, name).events = std::move(events);
}

void read_time_l(definition_t& definition, const string_t& name, const value_node& value, const string_t&) {
  read_time(definition, name, value, &anime_timing_t::l_time, false);
}
void read_time_h(definition_t& definition, const string_t& name, const value_node& value, const string_t&) {
  read_time(definition, name, value, &anime_timing_t::h_time, true);
}
void read_time_d(definition_t& definition, const string_t& name, const value_node& value, const string_t&) {
  read_time(definition, name, value, &anime_timing_t::d_time, true);
}

// Indexing adds a null pointer for a new name, which is filled at once so that no null stays in
// the table. The returned reference survives later insertions, because the object lives on the
// heap and not in the table's nodes.
implement_t::anime_inf_t& find_or_make_anime(anime_table_t& animations, const string_t& name) {
  std::shared_ptr<implement_t::anime_inf_t>& slot = animations[name];
  if (!slot) slot = make_anime_inf();
  return *slot;
}

std::shared_ptr<implement_t::anime_inf_t> make_anime_inf() { return std::make_shared<implement_t::anime_inf_t>(); }

std::shared_ptr<const implement_t::locus_param_t> read_locus_param(value_array_cursor& cursor) {
  auto params = std::make_shared<implement_t::locus_param_t>();
  // Each field passes its own initial value as the fallback, so a short or partly unreadable list
  // keeps the defaults of the structure for the rest.
  params->duration = next_double(cursor, params->duration);
  params->colour = next_unsigned(cursor, params->colour);
  params->alpha = next_float(cursor, params->alpha);
  params->fade_easing = next_integer(cursor, params->fade_easing);
  params->fade_time = next_double(cursor, params->fade_time);
  params->growth_easing = next_integer(cursor, params->growth_easing);
  params->growth_time = next_double(cursor, params->growth_time);
  params->growth_scale = next_float(cursor, params->growth_scale);
  params->sample_rate = next_integer(cursor, params->sample_rate);
  params->texture = to_wide_ansi(next_string(cursor));
  if (const value_node* mode = take(cursor); mode && is_number(*mode)) {
    // The mask brings each number into 0 to 3: 6 becomes 2 and -1 becomes 3. The given flag tells
    // an explicit 0 from an absent mode.
    params->uv_mode = static_cast<std::uint32_t>(to_i32(*mode, 0)) & 3u;
    params->uv_mode_given = true;
  }
  if (const value_node* repeat = take(cursor); repeat && is_number(*repeat)) {
    value_array_cursor one{repeat, repeat + 1};
    params->uv_repeat = next_float(one, 1.0f);
    params->uv_repeat_given = true;
  }
  // Alpha replaces the top byte of the colour, whatever the file put there: 0x12FF8000 with alpha
  // 0.5 becomes 0x80FF8000.
  params->colour = (params->colour & 0x00FFFFFFu) | (alpha_byte(params->alpha) << 24);
  // Zero and negative rates are raised to 1.
  params->sample_rate = std::max(params->sample_rate, 1);
  return params;
}

}  // namespace tovrane::puppet
