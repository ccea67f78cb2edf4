// The dungeon state record: its making from the start seed, its holder, the item memo, and the
// 54-element stored form, read always onto a fresh record so that anything missing or of
// another kind keeps its start value.
#include "data/state/tables/floor_state.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <type_traits>

#include "data/state/tables/value_stores.h"
#include "data/tagged_numbers.h"
#include "tlib/sys/clock.h"

namespace tovrane::data {
namespace {

using S = floor_state_t;

// One position of the stored form.
struct element {
  // Selects the branch in ReadElement and WriteElement. The first three kinds go through the
  // member pointer of their type below; the others leave all three null and name their field, if
  // they have one, in the branch itself.
  enum kind_t { u32, i32, boolean, memo, pairs, placeholder, npc, marker, real, option_a, option_b } kind;
  std::uint32_t S::*u = nullptr;
  std::int32_t S::*i = nullptr;
  bool S::*b = nullptr;
};
constexpr element U(std::uint32_t S::*field) { return {element::u32, field}; }
constexpr element I(std::int32_t S::*field) { return {element::i32, nullptr, field}; }
constexpr element B(bool S::*field) { return {element::boolean, nullptr, nullptr, field}; }
constexpr element Special(element::kind_t kind) { return {kind}; }

// Fills position 44 of the stored form; reading passes over it without comparing.
constexpr std::uint32_t kMarker = 0xBEEFBEEFu;

// The index here is the position in the stored array for both reading and writing, so moving an
// entry makes existing saves fill the wrong fields. The order differs from the declaration: seed_d
// is at 6, before seed_c at 7, and value_b is at 51. The memo has to stay at 1, because the
// record's reading fetches that element by number.
const element kElements[54] = {
    U(&S::value_a), Special(element::memo), U(&S::seed_a), U(&S::seed_b), U(&S::gen_a), U(&S::gen_b), U(&S::seed_d),
    U(&S::seed_c), U(&S::seed_e), U(&S::seed_f), U(&S::seed_g), U(&S::seed_h), U(&S::seed_i), U(&S::seed_j),
    B(&S::flag_a), U(&S::seed_k), U(&S::seed_m), U(&S::seed_n), U(&S::seed_o), I(&S::value_c), U(&S::value_d),
    I(&S::value_e), U(&S::value_f), U(&S::seed_p), U(&S::seed_q), I(&S::pos_a), I(&S::pos_b), U(&S::seed_r),
    U(&S::seed_l), Special(element::pairs), U(&S::seed_s), Special(element::placeholder), U(&S::seed_t),
    U(&S::seed_u), U(&S::seed_v), I(&S::mutant_count), B(&S::flag_b), U(&S::seed_w), I(&S::value_h), I(&S::value_i),
    B(&S::flag_c), I(&S::music_no), U(&S::seed_x), Special(element::npc), Special(element::marker), U(&S::seed_y),
    U(&S::seed_z), Special(element::real), I(&S::tp_bonus), U(&S::floor_info), U(&S::seed_ab), I(&S::value_b),
    Special(element::option_a), Special(element::option_b)};

// The 29 seed fields in their drawing order.
constexpr std::uint32_t S::*kSeedFields[29] = {
    &S::seed_a, &S::seed_b, &S::seed_c, &S::gen_a,  &S::gen_b,  &S::seed_d, &S::seed_e, &S::seed_f,
    &S::seed_g, &S::seed_h, &S::seed_i, &S::seed_j, &S::seed_k, &S::seed_l, &S::seed_m, &S::seed_n,
    &S::seed_o, &S::seed_p, &S::seed_q, &S::seed_r, &S::seed_s, &S::seed_t, &S::seed_u, &S::seed_v,
    &S::seed_w, &S::seed_x, &S::seed_y, &S::seed_z, &S::seed_ab};

// Empty means that there is no record yet: find_battle_state then returns null, while battle_state
// makes one.
std::unique_ptr<floor_state_holder>& StateHolder() {
  static std::unique_ptr<floor_state_holder> holder;
  return holder;
}

// The seed fields are drawn here from signed values 8 to 11 as they stand now, so a change of
// those values afterwards does not reach a record already made.
std::unique_ptr<floor_state_holder> FreshHolder() {
  auto holder = std::make_unique<floor_state_holder>();
  holder->table = make_dungeon_state(dungeon_start_seed());
  return holder;
}

// Whether a string element spells a number as a whole (blanks around it allowed).
bool IsNumericString(const value_node& node) {
  const auto view = node.scalar();
  const text_read text = format_value(view.tag, view.end, node.table().get());
  if (!text.ok) return false;
  // The view points into `text`, which has to live until the parse below is done.
  std::string_view chars(reinterpret_cast<const char*>(text.text.c_str()));
  while (!chars.empty() && std::isspace(static_cast<unsigned char>(chars.front()))) chars.remove_prefix(1);
  while (!chars.empty() && std::isspace(static_cast<unsigned char>(chars.back()))) chars.remove_suffix(1);
  // std::from_chars takes a leading minus but no plus, so one plus is dropped by hand: " +12 " is
  // parsed as "12".
  if (!chars.empty() && chars.front() == '+') chars.remove_prefix(1);
  double number = 0.0;
  const auto [end, error] = std::from_chars(chars.data(), chars.data() + chars.size(), number);
  // The parse has to reach the end of the trimmed text: "12a" stops before the letter and does not
  // count as a number.
  return !chars.empty() && error == std::errc() && end == chars.data() + chars.size();
}

// The element's value when it holds a number: an integer, a real or a numeric string (read by
// the tagged-value conversion); `read.ok` false otherwise.
template <class T>
value_read<T> Scalar(const value_node& node, value_read<T> (*reader)(const std::uint8_t*, const std::uint8_t*,
                                                                      const string_table*)) {
  if (!node.is_scalar()) return {};
  const auto view = node.scalar();
  value_read<T> read = reader(view.tag, view.end, node.table().get());
  // A string the reader declines still counts when it spells a number as a whole, with the value
  // the reader returned. Other strings leave `ok` false, and the callers then keep what the field
  // had.
  if (!read.ok && tdl_is_string(node)) read.ok = IsNumericString(node);
  return read;
}

void ReadPairs(S& state, const value_node& node) {
  const value_array* items = node.array();
  if (!items) return;
  // The map is stored flat as key, first, second. A key that does not convert skips its whole
  // group, and a last group cut short keeps the defaults: 7, 1, 2, 9, 3 gives 7 = {1, 2} and 9 =
  // {3, -1}.
  for (std::size_t k = 0; k < items->size(); k += 3) {
    const value_read<std::int32_t> key = Scalar((*items)[k], &value_to_i32);
    if (!key.ok) continue;
    // A key that occurs twice finds its earlier entry here, and the later numbers overwrite it.
    pair_value& entry = state.pair_map.try_emplace(key.value).first->second;
    if (k + 1 < items->size()) entry.first = tdl_value_to_u32_or((*items)[k + 1], entry.first);
    if (k + 2 < items->size()) entry.second = value_to_int((*items)[k + 2], entry.second);
  }
}

// The join request's eight stored numbers, in their stored order.
std::array<std::int32_t*, 8> join_request_fields(join_request_t& request) {
  // Reading and writing share this list, so a change of order here changes the stored form on both
  // sides. The pointers lead into `request` and are valid while it stays in place.
  return {&request.x,           &request.y,         &request.facing,       &request.level.level,
          &request.level.best_level, &request.level.exp, &request.fallen_valet, &request.successor_list};
}

void ReadJoinRequest(S& state, const value_node& node) {
  if (tdl_is_null(node)) {
    state.join_request.reset();
    return;
  }
  // Anything but null makes a request with its defaults. A node that is no array leaves it at
  // that, and an array of three numbers sets x, y and facing alone.
  state.join_request.emplace();
  const value_array* values = node.array();
  if (!values) return;
  const std::array<std::int32_t*, 8> fields = join_request_fields(*state.join_request);
  for (std::size_t k = 0; k < values->size() && k < fields.size(); ++k) {
    *fields[k] = value_to_int((*values)[k], *fields[k]);
  }
}

void ReadOption(std::optional<Xorshift::xorshift_t<32>>& option, const value_node& node) {
  if (tdl_is_null(node)) {
    option.reset();
    return;
  }
  const value_read<std::uint32_t> state = Scalar(node, &value_to_u32);
  // Null alone means no generator; a node that does not convert still leaves one present, on the
  // state it had before if there was one.
  option = Xorshift::xorshift_t<32>(state.ok ? state.value : (option ? option->state() : 0u));
}

void ReadElement(S& state, const element& slot, const value_node& node) {
  switch (slot.kind) {
    case element::u32:
      if (const auto read = Scalar(node, &value_to_u32); read.ok) state.*slot.u = read.value;
      break;
    case element::i32:
      if (const auto read = Scalar(node, &value_to_i32); read.ok) state.*slot.i = read.value;
      break;
    case element::boolean:
      // Numbers are not converted here: a stored 1 leaves the flag at its start value.
      if (tdl_is_boolean(node)) state.*slot.b = tdl_type_of(node) == tdl::type_true;
      break;
    case element::real:
      if (const auto read = Scalar(node, &value_to_f64); read.ok) state.real_a = read.value;
      break;
    case element::pairs: ReadPairs(state, node); break;
    case element::npc: ReadJoinRequest(state, node); break;
    case element::option_a: ReadOption(state.opt_gen_a, node); break;
    case element::option_b: ReadOption(state.opt_gen_b, node); break;
    // The memo is taken from its element before this loop starts, and the other two positions hold
    // nothing for the record.
    case element::memo:
    case element::placeholder:
    case element::marker: break;
  }
}

// Reloading one save at different moments continues these two streams at different points.
void Stir(S& state) {
  // The clock reading in tenths, made non-negative. Since 7 and 13 share no factor, the pair of
  // skips repeats only after 91 tenths; k = 100 skips 2 draws in the first stream and 9 in the
  // second.
  const auto k = static_cast<std::uint64_t>(std::llabs(static_cast<long long>(GetHighResolutionTime() * 10.0)));
  Xorshift::xorshift_t<32> a(state.gen_a);
  Xorshift::xorshift_t<32> b(state.gen_b);
  a.discard(k % 7);
  b.discard(k % 13);
  state.gen_a = a.state();
  state.gen_b = b.state();
}

void WriteElement(S& state, const element& slot, value_writer& root) {
  switch (slot.kind) {
    case element::u32: tdl_write_unsigned(root, state.*slot.u); break;
    case element::i32: tdl_write_signed(root, state.*slot.i); break;
    case element::boolean: value_writer_put_tag(root, state.*slot.b ? tdl::type_true : tdl::type_false, 0); break;
    case element::memo: {
      // The memo travels as one binary element holding its own stored form, which the record's
      // reading hands back to the memo's holder undecoded.
      const std::vector<std::uint8_t>& bytes = lazy_stored(state.item_memo);
      value_writer_put_binary(root, bytes.data(), bytes.data() + bytes.size());
      break;
    }
    case element::pairs: {
      // An empty map goes out as null; ReadPairs finds no array there and leaves the fresh
      // record's map empty.
      if (state.pair_map.empty()) {
        value_writer_put_tag(root, tdl::type_null, 0);
        break;
      }
      value_writer items = value_writer::make_child(root, tdl::type_array);
      for (const auto& [key, value] : state.pair_map) {
        tdl_write_signed(items, key);
        tdl_write_unsigned(items, value.first);
        tdl_write_signed(items, value.second);
      }
      items.close();
      break;
    }
    // The null keeps the elements after it at their positions.
    case element::placeholder: value_writer_put_tag(root, tdl::type_null, 0); break;
    case element::npc: {
      if (!state.join_request) {
        value_writer_put_tag(root, tdl::type_null, 0);
        break;
      }
      value_writer values = value_writer::make_child(root, tdl::type_array);
      for (const std::int32_t* value : join_request_fields(*state.join_request)) tdl_write_signed(values, *value);
      values.close();
      break;
    }
    case element::marker: tdl_write_unsigned(root, kMarker); break;
    case element::real: tdl_write_number(root, state.real_a); break;
    case element::option_a:
    case element::option_b: {
      const auto& option = slot.kind == element::option_a ? state.opt_gen_a : state.opt_gen_b;
      if (option) {
        tdl_write_unsigned(root, option->state());
      } else {
        value_writer_put_tag(root, tdl::type_null, 0);
      }
      break;
    }
  }
}

}  // namespace

xorshift128_t dungeon_start_seed() {
  // The casts keep the bit pattern, so a stored -1 becomes 0xFFFFFFFF.
  return {static_cast<std::uint32_t>(get_signed(8)), static_cast<std::uint32_t>(get_signed(9)),
          static_cast<std::uint32_t>(get_signed(10)), static_cast<std::uint32_t>(get_signed(11))};
}

floor_state_t make_dungeon_state(xorshift128_t start_seed) {
  floor_state_t state;
  // Each draw advances the local copy of the seed, so equal start seeds give equal fields.
  // Reordering kSeedFields, or adding a field before its end, would give the later fields
  // different numbers.
  for (std::uint32_t S::*field : kSeedFields) state.*field = Xorshift::perturb_xorshift128(start_seed);
  return state;
}

// The whole record is replaced, so the fields that are not stored, such as marked_cells and
// next_drop_turn, go back to their defaults too.
void reset_dungeon_state(floor_state_t& state) { state = make_dungeon_state(dungeon_start_seed()); }

// The reference ends with the holder: a load with bytes, an install or a discard destroys it, so
// it should not be kept across those.
floor_state_holder& battle_state() {
  std::unique_ptr<floor_state_holder>& holder = StateHolder();
  if (!holder) holder = FreshHolder();
  return *holder;
}

floor_state_holder* find_battle_state() { return StateHolder().get(); }

void battle_state_install(std::unique_ptr<floor_state_holder> holder) { StateHolder() = std::move(holder); }

// The old holder stays in place until the new one has taken the bytes. They are parsed at the
// first access, and the stirring of gen_a and gen_b happens at that moment, not here.
void battle_state_load(const std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  std::unique_ptr<floor_state_holder> holder = FreshHolder();
  lazy_load_stored(*holder, bytes);
  StateHolder() = std::move(holder);
}

void discard_battle_state() { StateHolder().reset(); }

const floor_state_t& floor_state(floor_state_holder& holder) { return lazy_access(holder); }
floor_state_t& floor_state_for_change(floor_state_holder& holder) { return lazy_change(holder); }

// The chance generator is its stored seed word seen as a generator.
static_assert(std::is_standard_layout_v<Xorshift::xorshift_t<32>> &&
              sizeof(Xorshift::xorshift_t<32>) == sizeof(std::uint32_t));

Xorshift::xorshift_t<32>& floor_chance_generator(floor_state_holder& holder) {
  floor_state_t& state = floor_state_for_change(holder);
  // A zero state would draw zeros for ever.
  if (state.seed_a == 0) state.seed_a = Xorshift::xorshift_t<32>::default_state;
  // The generator is seed_a itself and not a copy, so each draw is stored in the record without a
  // write back. The cast relies on the layout asserted above, and the reference is valid until the
  // record is replaced.
  return reinterpret_cast<Xorshift::xorshift_t<32>&>(state.seed_a);
}
const std::vector<std::uint8_t>& floor_state_stored(floor_state_holder& holder) { return lazy_stored(holder); }

// Two lazy levels: the inner access brings the record up to date, which gives the memo its bytes,
// and the outer one then parses the memo.
const item_memo_t& floor_item_memo(floor_state_holder& holder) { return lazy_access(lazy_access(holder).item_memo); }

item_memo_t& floor_item_memo_for_change(floor_state_holder& holder) {
  // Both levels have to be taken for change. The record's stored form contains the memo's bytes,
  // so marking the memo alone would leave the record's stored form without the change.
  return lazy_change(floor_state_for_change(holder).item_memo);
}

void reset_floor_item_memo() {
  floor_state_holder* holder = find_battle_state();
  // The test uses the reading access, so a memo that is already empty marks nothing as changed,
  // and no record is made just to be cleared.
  if (!holder || floor_item_memo(*holder).empty()) return;
  floor_item_memo_for_change(*holder).clear();
}

// ---- The item memo: flat pairs, the value negated when negative -----------------------------
void stored_form<item_memo_t>::read(item_memo_t& table, const value_array& root) {
  // A last key without a value is ignored.
  for (std::size_t k = 0; k + 1 < root.size(); k += 2) {
    const value_read<std::int32_t> key = Scalar(root[k], &value_to_i32);
    if (!key.ok || key.value == 0) continue;
    const value_node& value = root[k + 1];
    if (tdl_is_integer(value)) {
      const std::int64_t v = Scalar(value, &value_to_i64).value;
      // The sign is kept apart and the size is reduced to one byte: -5 becomes {5, negative}, and
      // 300 becomes 300 % 256 = 44.
      table[key.value] = {static_cast<std::uint8_t>((v < 0 ? -v : v) % 256), v < 0};
    } else if (tdl_is_boolean(value)) {
      // A boolean becomes a negative entry, true as 2 and false as 1. It is written back as -2 or
      // -1, which reads as the same entry.
      table[key.value] = {static_cast<std::uint8_t>(tdl_type_of(value) == tdl::type_true ? 2 : 1), true};
    }
  }
}

void stored_form<item_memo_t>::write(item_memo_t& table, value_writer& root) {
  for (const auto& [key, entry] : table) {
    tdl_write_signed(root, key);
    tdl_write_signed(root, entry.negative ? -static_cast<std::int32_t>(entry.value) : entry.value);
  }
}

// ---- The record -------------------------------------------------------------------------------
void stored_form<floor_state_t>::reset(floor_state_t& table) { reset_dungeon_state(table); }

void stored_form<floor_state_t>::read(floor_state_t& table, const value_array& root) {
  const value_node* memo = root.size() > 1 ? &root[1] : nullptr;
  const auto [begin, end] = memo ? value_binary_range(*memo) : std::pair<const std::uint8_t*, const std::uint8_t*>{};
  // A new holder drops whatever memo the table had; if the array has no second element, the range
  // below is empty.
  table.item_memo = {};
  lazy_load_stored(table.item_memo, std::span<const std::uint8_t>(begin, end));
  // Both bounds matter: a shorter array leaves the remaining fields at their start values, and
  // elements beyond the 54 known ones are ignored.
  for (std::size_t k = 0; k < root.size() && k < std::size(kElements); ++k) ReadElement(table, kElements[k], root[k]);
  // This has to follow the loop, since positions 4 and 5 load gen_a and gen_b and would overwrite
  // an earlier stirring.
  Stir(table);
}

void stored_form<floor_state_t>::write(floor_state_t& table, value_writer& root) {
  // Every position is written, with null where there is no value, so the array has 54 elements
  // whatever the record holds.
  for (const element& slot : kElements) WriteElement(table, slot, root);
}

}  // namespace tovrane::data
