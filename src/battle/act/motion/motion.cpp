// The "btMotion" reader, the process-wide motions, the part times and the choice, preparation and
// emission of a motion's part lists.
#include "battle/act/motion/motion.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "battle/act/action.h"
#include "battle/act/batch.h"
#include "battle/act/timing.h"
#include "platform/kernel/local_memory.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/log.h"

namespace tovrane::battle::act {

namespace {

// The file-name kind of the battle data files.
constexpr int battle_data_file_kind = 4;

// Entry word bits.
constexpr std::uint32_t header_code = 0x80;
// The bits of the entry word that a part gets to see through its argument cursor; the part code in
// the low byte and the mark bits are masked off.
constexpr std::uint32_t option_bits = 0x0FFF0000;
constexpr std::uint32_t list_untargeted = 0x20000;
// Looked at only when the entry names no outcome list; with both movement bits set, moved wins.
constexpr std::uint32_t list_moved = 0x80000;
constexpr std::uint32_t list_unmoved = 0x100000;

// A key as a signed decimal: blanks and a sign may lead, reading stops at the first non-digit,
// no digit gives 0; values beyond 32 bits stop at the int32 limits.
std::int32_t motion_key_number(const string_t& key) {
  const char* text = key.c_str();
  if (text == nullptr) return 0;
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  std::int64_t value = 0;
  // The cap at 2^32 is applied at each digit, so a long run of digits cannot overflow 64 bits. It
  // lies beyond both int32 limits, so the clamp below still ends on the right limit for either
  // sign.
  for (; *text >= '0' && *text <= '9'; ++text) value = std::min<std::int64_t>(value * 10 + (*text - '0'), 1ll << 32);
  value = negative ? -value : value;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// The entry word: a number's low 32 bits; anything else 0.
std::uint32_t motion_code_word(const value_node& node) {
  // A word of 0 has no mark bit, is no end entry and names no part code, so an entry with an
  // unusable word has no effect.
  if (!holds_number(node)) return 0;
  const value_node::scalar_view view = node.scalar();
  const string_table* const table = node.table().get();
  switch (tdl::tag_type(*view.tag)) {
    case tdl::type_signed: return static_cast<std::uint32_t>(value_to_i64(view.tag, view.end, table).value);
    case tdl::type_unsigned: return static_cast<std::uint32_t>(value_to_u64(view.tag, view.end, table).value);
    default: {
      const double real = value_to_f64(view.tag, view.end, table).value;
      // The range is tested before the cast, because converting a double outside it is undefined;
      // NaN fails the test and gives 0.
      return real >= 0.0 && real < 4294967296.0 ? static_cast<std::uint32_t>(real) : 0;
    }
  }
}

// A mark entry's time: a finite number, else 0.0 (a time that is no number would place its
// parts nowhere).
double motion_mark_time(const value_array& entry) {
  if (entry.size() < 2 || !holds_number(entry[1])) return 0.0;
  const value_node::scalar_view view = entry[1].scalar();
  const value_read<double> read = value_to_f64(view.tag, view.end, entry[1].table().get());
  return read.ok && std::isfinite(read.value) ? read.value : 0.0;
}

// Reads the elements of one variant in document order. A mark entry sets the current mark and
// time, and the entries after it belong to them until the next mark, so the order of entries in
// the data carries meaning.
class motion_reader {
 public:
  motion_reader(const std::int32_t id, const std::int32_t variant) : id_(id), variant_(variant) {}

  // Takes an optional number (the options), an optional name, then entry arrays. For example [1,
  // "slash", [256, 0.5], [3, "hit"]] gives options 1, the name "slash" and a part of code 3 in the
  // main list, 0.5 seconds after the action's start.
  motion_t read(const value_array& elements) {
    std::size_t at = 0;
    if (at < elements.size() && holds_number(elements[at])) {
      const value_node::scalar_view view = elements[at].scalar();
      motion_.options = value_to_i32(view.tag, view.end, elements[at].table().get()).value;
      ++at;
    }
    // The element is stepped over even when it cannot be read as text; the name then stays empty.
    if (at < elements.size() && !elements[at].is_array()) {
      const narrow_read name = value_to_narrow(elements[at]);
      if (name.ok) motion_.name = name.text;
      ++at;
    }
    for (; at < elements.size(); ++at) {
      const value_array* const entry = elements[at].array();
      // `read_entry` takes the first element unchecked, so empty entries must be dropped here.
      if (entry != nullptr && !entry->empty()) read_entry(*entry);
    }
    motion_.needs_prepare = report_.needs_prepare;
    motion_.has_valets_flash = report_.flashes_valets;
    motion_.shows_damage = report_.shows_damage;
    // The result is moved out, so one reader serves for a single `read`.
    return std::move(motion_);
  }

 private:
  // Mark bits are tested first: a word with both a mark bit and a part code is read as a mark, and
  // the part code is ignored.
  void read_entry(const value_array& entry) {
    const std::uint32_t code = motion_code_word(entry.front());
    if ((code & mark_bits) != 0) {
      read_mark(code & mark_bits, entry);
    } else if (!mark_valid_) {
      // Entries under a rejected mark have no time.
    } else if ((code & 0xFF) == header_code) {
      // A later end entry replaces an earlier one. Without one, mark and time stay 0, which
      // `motion_time` turns into moment 6 itself, so `prepare_motion` moves nothing.
      motion_.end_mark = mark_;
      motion_.end_time = time_;
      motion_.end_flags = code & 0xFFF0000;
    } else {
      read_part(code, entry);
    }
  }

  void read_mark(const std::uint32_t bits, const value_array& entry) {
    // A rejected mark blocks its entries until the next mark with exactly one bit; the old mark
    // and time are not used for them.
    mark_valid_ = std::popcount(bits) == 1;
    if (!mark_valid_) {
      LogPrintfA("btMotion: motion %d variant %d: a mark of several moments (0x%X) is skipped with its entries", id_,
                 variant_, bits);
      return;
    }
    mark_ = bits;
    time_ = motion_mark_time(entry);
  }

  // One part object for each of the outcome lists the entry names; else one in the movement
  // list or the main list.
  void read_part(const std::uint32_t code, const value_array& entry) {
    // Each call starts a new cursor just after the entry word, since building a part uses the
    // arguments up. Lists therefore get separate objects with the same arguments.
    const auto build = [&](part_list_t& list) {
      arg_cursor args(entry.data() + 1, entry.data() + entry.size(), code & option_bits);
      make_part(code & 0xFF, args, report_, list, mark_, time_);
    };
    bool outcome = false;
    if ((code & word_list_effective) != 0) build(motion_.parts_effective), outcome = true;
    if ((code & word_list_missed) != 0) build(motion_.parts_missed), outcome = true;
    if ((code & list_untargeted) != 0) build(motion_.parts_untargeted), outcome = true;
    // An outcome bit keeps the part out of the movement and main lists, even when a movement bit
    // is set too. The word 0x20003 puts a part of code 3 into the untargeted list alone.
    if (outcome) return;
    if ((code & list_moved) != 0) {
      build(motion_.parts_moved);
    } else if ((code & list_unmoved) != 0) {
      build(motion_.parts_unmoved);
    } else {
      build(motion_.parts);
    }
  }

  std::int32_t id_;
  std::int32_t variant_;
  motion_t motion_;
  part_report_t report_;
  // Entries before the first mark count from the action's start at time 0.
  std::uint32_t mark_ = mark_start;
  double time_ = 0.0;
  bool mark_valid_ = true;
};

// `loaded` is kept apart from the map because an empty map is a valid result: a missing or
// unreadable file is not tried again at each lookup.
struct motion_store_t {
  motion_map_t motions;
  bool loaded = false;
};

motion_store_t& motion_store() {
  static motion_store_t store;
  return store;
}

motion_map_t load_motion_file() {
  DWORD size = 0;
  BYTE* const bytes = LoadDataFile(CreateFileName(ResourceFileNames, battle_data_file_kind, u"btMotion"), &size, 0);
  if (bytes == nullptr) return {};
  // Frees the buffer on every way out, including an exception while the document is read.
  struct release_buffer {
    BYTE* bytes;
    ~release_buffer() { LocalFree(bytes); }
  } release{bytes};
  return read_motions(bytes, size);
}

double mark_moment(const timing_t& timing, const std::uint32_t bit) {
  switch (bit) {
    case mark_moment1: return timing.moment1;
    case mark_moment3: return timing.moment3;
    case mark_moment4: return timing.moment4;
    case mark_moment5: return timing.moment5;
    // `mark_start` has no case of its own and gets its 0.0 here.
    default: return 0.0;
  }
}

}  // namespace

motion_map_t read_motions(const std::uint8_t* bytes, const std::size_t size) {
  motion_map_t motions;
  if (bytes == nullptr || size == 0) return motions;
  const std::uint8_t* cursor = bytes;
  const value_node root = parse_value(cursor, bytes + size, false, object_form::ordered);
  const value_members* const ids = root.members();
  if (ids == nullptr) return motions;
  for (const value_member& id_member : *ids) {
    const value_members* const variants = id_member.value.members();
    if (variants == nullptr) continue;
    // Different keys can give the same number: "7" and "07" are one id, and their variants go into
    // the same entries.
    const std::int32_t id = motion_key_number(id_member.key);
    for (const value_member& variant_member : *variants) {
      const value_array* const elements = variant_member.value.array();
      // An empty list stores no motion, so `find_motion` falls back to variant 0 for it.
      if (elements == nullptr || elements->empty()) continue;
      // A key without digits gives variant 0, the one used as the fallback.
      const std::int32_t variant = motion_key_number(variant_member.key);
      motions[{id, variant}] = motion_reader(id, variant).read(*elements);  // a later one replaces
    }
  }
  return motions;
}

const motion_map_t& load_motions() {
  motion_store_t& store = motion_store();
  if (!store.loaded) {
    store.motions = load_motion_file();
    // Set after the load, so an exception leaves the flag false and the next call tries again.
    store.loaded = true;
  }
  return store.motions;
}

// The pointer leads into the process-wide map and must not be kept across `set_motions` or
// `reset_motions`.
const motion_t* find_motion(const std::int32_t id, const std::int32_t variant) {
  const motion_map_t& motions = load_motions();
  if (variant != 0) {
    const auto own = motions.find({id, variant});
    if (own != motions.end()) return &own->second;
  }
  const auto fallback = motions.find({id, 0});
  return fallback != motions.end() ? &fallback->second : nullptr;
}

double motion_time(const timing_t& timing, const std::uint32_t mark, const double time) {
  // Adding 1 to the complement and masking isolates the lowest bit: 0x600 gives 0x200, so moment 1
  // counts.
  const std::uint32_t bits = mark & mark_bits;
  if (bits == 0) return timing.moment6 + time;
  // Marks of several moments are refused when reading; the lowest one counts.
  return mark_moment(timing, bits & (~bits + 1)) + time;
}

std::array<const part_list_t*, 3> chosen_lists(const motion_t& motion, const action_t& action) {
  // A result of 2 or more plays the effective list even if some subjects were missed; below that,
  // an empty `missed` selects the untargeted list.
  const part_list_t* const outcome = action.result >= 2      ? &motion.parts_effective
                                     : action.missed.empty() ? &motion.parts_untargeted
                                                             : &motion.parts_missed;
  const h_rect_t<int>& start = action.user.area_before;
  const h_rect_t<int>& end = action.user.area_after;
  // Only the top left corners are compared, and a piled-up user counts as moved even when they are
  // equal.
  const bool moved = action.user.piled_up() || start.left != end.left || start.top != end.top;
  return {&motion.parts, outcome, moved ? &motion.parts_moved : &motion.parts_unmoved};
}

void prepare_motion(const motion_t& motion, act_batch_t& batch, const action_t& action, timing_t& timing) {
  if (motion.needs_prepare) {
    for (const part_list_t* const list : chosen_lists(motion, action))
      for (const auto& [mark, times] : *list)
        for (const auto& [time, parts] : times) {
          // Worked out anew for each group, because the parts prepared before it may have shifted
          // the moments. The parts within one group all get the same value.
          const double moment = motion_time(timing, mark, time);
          for (const part_ptr& part : parts) part->prepare(*batch.iface, action, moment, timing);
        }
  }
  // Must follow the loop above, so that the end counts from the adjusted moments.
  const double end = motion_time(timing, motion.end_mark, motion.end_time);
  // Moment 6 only ever moves later; the negated test also stops on NaN.
  if (!(end > timing.moment6)) return;
  timing.moment6 = end;
  const std::uint32_t flags = motion.end_flags;
  const bool effective_end = (flags & word_list_effective) != 0;
  const bool missed_end = !action.missed.empty() && (flags & (word_list_missed | list_untargeted)) != 0;
  // An end without outcome bits carries moments 5 and 7 along in every case. With them it needs a
  // result of at least 2 and a matching outcome: a missed bit with nobody missed moves moment 6
  // alone. With an end of 2.5, moments 5 and 7 at 1.5 and 2.8 become 2.5 and 2.8.
  if ((flags & (word_list_effective | word_list_missed | list_untargeted)) == 0 ||
      (action.result >= 2 && (effective_end || missed_end))) {
    timing.moment5 = std::max(timing.moment5, end);
    timing.moment7 = std::max(timing.moment7, end);
  }
}

// Reads the moments as they stand now, so `prepare_motion` has to run first for its shifts to
// reach the parts.
void play_motion(const motion_t& motion, play_context_t& ctx, act_batch_t& batch, action_t& action, timing_t& timing,
                 const bool companion) {
  for (const part_list_t* const list : chosen_lists(motion, action))
    emit_part_list(*list, ctx, *batch.iface, action, timing, motion, companion);
}

void emit_part_list(const part_list_t& list, play_context_t& ctx, Interface::interface_t& iface, action_t& action,
                    timing_t& timing, const motion_t& motion, const bool companion) {
  // Matches the heads set up below, so groups at moment 0 use the bases without a wait.
  double last = 0.0;
  heads_t heads{ctx.a.start, ctx.b.start};
  for (const auto& [mark, times] : list)
    for (const auto& [time, parts] : times) {
      if (parts.empty()) continue;
      const double moment = motion_time(timing, mark, time);
      // Only the previous moment is compared. Groups under different marks share the heads if
      // their moments are equal and they follow each other; otherwise the waits are asked for
      // again.
      if (moment != last) {
        last = moment;
        heads = moment > 0.0 ? heads_t{ctx.wait(ctx.a, moment), ctx.wait(ctx.b, moment)}
                             : heads_t{ctx.a.start, ctx.b.start};
      }
      for (const part_ptr& part : parts) part->emit(heads, iface, action, moment, timing, motion, companion);
    }
}

namespace test {

// Marks the store as loaded even for an empty map, so the file is read again only after
// `reset_motions`.
void set_motions(motion_map_t motions) {
  motion_store_t& store = motion_store();
  store.motions = std::move(motions);
  store.loaded = true;
}

void reset_motions() {
  motion_store_t& store = motion_store();
  store.motions.clear();
  store.loaded = false;
}

}  // namespace test

}  // namespace tovrane::battle::act
