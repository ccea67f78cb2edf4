// The controllers' saved arrays. One ordered list of fields per controller serves both ways: a
// writer emits each field in its encoding, a reader takes each back from the next element,
// keeping the field's default when the element is missing or holds something else.
#include "battle/logic/controllers/controller_store.h"

#include "battle/logic/registry/saved_values.h"
#include "data/tagged_numbers.h"
#include "tlib/sys/clock.h"

namespace tovrane::battle::logic {
namespace {

// Turns both controllers into saved arrays and back. The two visit templates fix the order of the
// elements and run with either field class, so saving and loading walk the same list. Saving puts
// the version first and then the fields. Loading enters at `make_unit_log`, whose constructors
// check the version, read the fields and clear `restoring` last; a controller still marked as
// restoring is dropped.
constexpr std::int32_t saved_controller_version = 1;
using generator64_t = Xorshift::xorshift_t<64>;

// The saved elements of a `pc_t` after the version, in order.
template <class Pc, class Fields>
void visit_pc_fields(Pc& pc, Fields& fields) {
  // A line's place here is its element's place in the array, so inserting or moving one shifts all
  // that follow in arrays already saved. A field added at the end is merely missing from them.
  fields.flag(pc.acted);
  fields.signed_int(pc.alternate_turn);
  fields.flag(pc.extra_turn);
  fields.cells(pc.trail);
  fields.flag(pc.encountered);
  fields.signed_int(pc.room_exit_cell);
  fields.shared_generator(pc.action_random);
  fields.signed_int(pc.trail_reset_turn);
  fields.unsigned_bits(pc.trail_reset_done);
  fields.charge(pc.charge);
}

// The saved elements of an `ai_t` after the version, in order (elements 1-48).
template <class Ai, class Fields>
void visit_ai_fields(Ai& ai, Fields& fields) {
  fields.flag(ai.acted);
  fields.signed_int(ai.alternate_turn);
  fields.flag(ai.turn_flags[0]);
  fields.flag(ai.turn_flags[1]);
  fields.signed_int(ai.goal_cell);
  fields.generator(ai.randoms[0]);
  fields.generator(ai.randoms[1]);
  fields.cells(ai.exit_memory);
  fields.cells(ai.trail);
  fields.generator(ai.randoms[2]);  // 10
  fields.owned_generator(ai.extra_random);
  // Index 3 goes before index 2; the order belongs to the saved form, not to the array.
  fields.flag(ai.turn_flags[3]);
  fields.flag(ai.turn_flags[2]);
  fields.flag(ai.encountered);
  fields.signed_int(ai.last_skill_id);
  fields.signed_int(ai.step_count);
  fields.signed_int(ai.wait_count);
  fields.signed_int(ai.patience);
  fields.signed_int(ai.sweep_sign);
  fields.flag(ai.player_moved);  // 20
  fields.signed_int(ai.attack_count);
  fields.signed_int(ai.counter_a);
  fields.flag(ai.effect_mark);
  fields.flag(ai.seizing);
  fields.charge(ai.charge);
  fields.chosen_unit(ai.chosen_unit);
  fields.signed_int(ai.counter_b);
  fields.flag(ai.summoned);
  fields.signed_int(ai.marker_value);
  fields.unsigned_int(ai.aux_word);  // 30
  fields.shared_generator(ai.action_random);
  fields.generator(ai.randoms[3]);
  fields.signed_int(ai.tracking_mark_a);
  fields.flag(ai.hidden);
  fields.unsigned_int(ai.decision_turn);
  fields.meddle_cells(ai.meddle_cells);
  fields.signed_int(ai.tracking_mark_b);
  fields.signed_int(ai.trail_reset_turn);
  fields.unsigned_bits(ai.trail_reset_done);
  fields.signed_int(ai.leader_cell);  // 40
  fields.unsigned_int(ai.trap_count);
  fields.unsigned_int(ai.summon_count);
  // Saved as its own element, since a null in the next one can mean either an inactive set or an
  // active but empty one.
  fields.flag(ai.used_skills_active);
  fields.used_skills(ai.used_skills, ai.used_skills_active);
  fields.unsigned_int(ai.reaction_value);
  fields.unsigned_int(ai.back_step_turn);
  // Both memories share one element, which keeps the count at 48.
  fields.memories(ai.memory_a, ai.memory_b);
  fields.unsigned_bits(ai.result_value);
}

// Each field call emits exactly one element, a null where there is nothing to save, so the
// elements after it keep their places.
class controller_field_writer {
 public:
  explicit controller_field_writer(value_writer& array) : array_(array) {}

  void flag(bool value) { value_writer_put_tag(array_, value ? tdl::type_true : tdl::type_false, 0); }
  void signed_int(std::int32_t value) { data::tdl_write_signed(array_, value); }
  void unsigned_int(std::uint32_t value) { data::tdl_write_unsigned(array_, value); }
  // The cast keeps the bits: -1 is written as 4294967295.
  void unsigned_bits(std::int32_t value) { unsigned_int(static_cast<std::uint32_t>(value)); }
  void charge(std::int32_t value) { signed_int(value); }
  void generator(const generator64_t& generator) { data::tdl_write_unsigned64(array_, generator.state()); }
  void shared_generator(const std::shared_ptr<generator64_t>& generator) {
    data::write_optional_xorshift64(array_, generator);
  }
  void owned_generator(const std::unique_ptr<generator64_t>& held) {
    if (held) return generator(*held);
    null();
  }
  void cells(const std::deque<std::int32_t>& cells) { int_list(cells); }
  // An empty list becomes a null here, while `cells` writes an empty child array; the reader gives
  // an empty deque for both.
  void meddle_cells(const std::deque<std::int32_t>& cells) {
    if (cells.empty()) return null();
    int_list(cells);
  }
  // Skills held while `active` is false are not saved: the set {7} with a false flag is written as
  // null.
  void used_skills(const std::set<std::int32_t>& skills, bool active) {
    if (!active || skills.empty()) return null();
    int_list(skills);
  }
  void chosen_unit(const std::unique_ptr<chosen_unit_t>& chosen) {
    if (!chosen) return null();
    // Two elements in the order the reader expects: the generator's state, then the unit id. The
    // child is closed before the parent takes its next field.
    value_writer child = value_writer::make_child(array_, tdl::type_array);
    data::tdl_write_unsigned64(child, chosen->random.state());
    data::tdl_write_signed(child, chosen->unit_id);
    child.close();
  }
  void memories(const target_memory_t& a, const target_memory_t& b) {
    // When either memory is set both are written, three numbers each, because the reader tells
    // them apart by position alone.
    if (!a.is_set() && !b.is_set()) return null();
    value_writer child = value_writer::make_child(array_, tdl::type_array);
    for (const target_memory_t* memory : {&a, &b}) {
      data::tdl_write_signed(child, memory->facing);
      data::tdl_write_unsigned(child, static_cast<std::uint32_t>(memory->turn));
      data::tdl_write_signed(child, memory->cell);
    }
    child.close();
  }

 private:
  void null() { value_writer_put_tag(array_, tdl::type_null, 0); }
  template <class Ints>
  void int_list(const Ints& values) {
    value_writer child = value_writer::make_child(array_, tdl::type_array);
    for (const std::int32_t value : values) data::tdl_write_signed(child, value);
    child.close();
  }

  value_writer& array_;
};

// The state of a saved generator, or the stand-in state when it cannot be read.
std::uint64_t saved_generator_state(const value_node* element) {
  std::int64_t state = 0;
  if (element != nullptr && data::tdl_read_int64(state, *element)) return static_cast<std::uint64_t>(state);
  // Also reached with a null element, so callers need not test for one.
  return unread_generator_state;
}

// Reports failure and leaves `state` alone instead of standing in a value, so an optional
// generator that was not saved stays absent.
bool saved_generator_readable(const value_node* element, std::uint64_t& state) {
  std::int64_t read = 0;
  if (element == nullptr || !data::tdl_read_int64(read, *element)) return false;
  state = static_cast<std::uint64_t>(read);
  return true;
}

// The elements of a child array, or an empty range for any other element.
std::pair<const value_node*, const value_node*> saved_child_elements(const value_node* element) {
  const value_array* const child = element != nullptr ? element->array() : nullptr;
  // Two equal pointers make the callers' loops run zero times.
  if (child == nullptr) return {nullptr, nullptr};
  return {child->data(), child->data() + child->size()};
}

// Each field call takes exactly one element, whatever its type, so an unreadable one costs only
// its own field and the rest stay in step.
class controller_field_reader {
 public:
  controller_field_reader(const value_node* first, const value_node* end) : cursor_(first), end_(end) {}

  void flag(bool& field) {
    if (const value_node* element = next()) field = value_to_bool_or(*element, field);
  }
  void signed_int(std::int32_t& field) {
    if (const value_node* element = next()) field = value_get_int_or(*element, field);
  }
  void unsigned_int(std::uint32_t& field) {
    if (const value_node* element = next()) {
      // The value passes through a signed int and the cast restores its bits, for the fallback as
      // well.
      field = static_cast<std::uint32_t>(value_get_int_or(*element, static_cast<std::int32_t>(field)));
    }
  }
  void unsigned_bits(std::int32_t& field) { signed_int(field); }
  // Kept only by its sign: 2, 0 or -2.
  void charge(std::int32_t& field) {
    // A saved 7 comes back as 2 and a saved -1 as -2. With the element missing, the field's
    // default goes through the same rule.
    signed_int(field);
    field = field > 0 ? 2 : field < 0 ? -2 : 0;
  }
  void generator(generator64_t& generator) { generator.set_state(saved_generator_state(next())); }
  void shared_generator(std::shared_ptr<generator64_t>& generator) {
    std::uint64_t state = 0;
    // A new generator is made from the state, so any sharing with other holders has to be set up
    // again by them.
    if (saved_generator_readable(next(), state)) generator = std::make_shared<generator64_t>(state);
  }
  void owned_generator(std::unique_ptr<generator64_t>& generator) {
    std::uint64_t state = 0;
    if (saved_generator_readable(next(), state)) generator = std::make_unique<generator64_t>(state);
  }
  void cells(std::deque<std::int32_t>& cells) {
    const auto [first, end] = saved_child_elements(next());
    // Appends to the deque, which must start empty. An unreadable entry becomes -1 and keeps its
    // place in the list.
    for (const value_node* element = first; element != end; ++element) cells.push_back(value_get_int_or(*element, -1));
  }
  void meddle_cells(std::deque<std::int32_t>& cells) {
    const auto [first, end] = saved_child_elements(next());
    for (const value_node* element = first; element != end; ++element) {
      const std::int32_t cell = value_get_int_or(*element, -1);
      // Here an entry of -1, saved or unreadable, is dropped, so the list may come back shorter.
      if (cell != -1) cells.push_back(cell);
    }
  }
  // The flag is taken only to match the writer's signature; the set is filled whatever it says.
  void used_skills(std::set<std::int32_t>& skills, bool) {
    const auto [first, end] = saved_child_elements(next());
    for (const value_node* element = first; element != end; ++element) {
      const std::int32_t skill = value_get_int_or(*element, 0);
      if (skill != 0) skills.insert(skill);
    }
  }
  void chosen_unit(std::unique_ptr<chosen_unit_t>& chosen) {
    const value_node* const element = next();
    if (element == nullptr || element->array() == nullptr) return;
    const auto [first, end] = saved_child_elements(element);
    chosen = std::make_unique<chosen_unit_t>();
    chosen->random.set_state(saved_generator_state(first != end ? first : nullptr));
    chosen->unit_id = end - first > 1 ? value_get_int_or(first[1], 0) : 0;
  }
  void memories(target_memory_t& a, target_memory_t& b) {
    auto [cursor, end] = saved_child_elements(next());
    // Without a saved array both memories keep their defaults. Past this point every entry is
    // overwritten, and a missing turn becomes -2 and a missing cell -1.
    if (cursor == nullptr) return;
    for (target_memory_t* memory : {&a, &b}) {
      memory->facing = read_next_int_or(cursor, end, -1);
      memory->turn = next_int_of(cursor, end, -2);
      memory->cell = next_int_of(cursor, end, -1);
    }
  }

 private:
  // At the end it returns null without moving, so a short array can be read for any number of
  // further fields.
  const value_node* next() { return cursor_ < end_ ? cursor_++ : nullptr; }
  static std::int32_t next_int_of(const value_node*& cursor, const value_node* end, std::int32_t fallback) {
    return cursor < end ? value_get_int_or(*cursor++, fallback) : fallback;
  }

  const value_node* cursor_;
  const value_node* end_;
};

// Whether the array is one this build reads: not empty and of version 1.
bool saved_controller_accepted(const value_array& saved) {
  // The empty test must come first, since `front()` needs an element. A version that is not a
  // number reads as 0 and is refused.
  return !saved.empty() && value_get_int_or(saved.front(), 0) == saved_controller_version;
}

// After a restore the generators are stirred by the clock, so a restored battle does not replay
// the draws the saved one was about to make.
void stir_restored_generators(ai_t& ai) {
  const double tenths = GetHighResolutionTime() * 10.0;
  // Converting a double beyond the range of the integer is undefined, so the bound stays just
  // under 2^64, about 1.845e19. Zero, negative and NaN readings give 0, which discards nothing.
  const std::uint64_t n = tenths > 0.0 && tenths < 1.8e19 ? static_cast<std::uint64_t>(tenths) : 0;
  constexpr std::array<std::uint64_t, 4> moduli = {13, 19, 23, 29};
  // Different moduli move the generators by different small steps: a clock reading of 10.0 gives n
  // = 100 and steps of 9, 5, 8 and 13. `moduli` needs an entry for each generator in `randoms`.
  // `action_random` is not touched and goes on from its saved state.
  for (std::size_t i = 0; i < ai.randoms.size(); ++i) ai.randoms[i].discard(n % moduli[i]);
  if (ai.extra_random) ai.extra_random->discard(n % 11);
}

}  // namespace

pc_t::pc_t(const value_array& saved) {
  // Doubles as the failure mark: a refused array returns early with it still set, and whoever
  // constructs the controller must test it.
  restoring = true;
  if (!saved_controller_accepted(saved)) return;
  // Starts one past the version, which the check above has already read.
  controller_field_reader fields(saved.data() + 1, saved.data() + saved.size());
  visit_pc_fields(*this, fields);
  restoring = false;
}

ai_t::ai_t(const value_array& saved) {
  restoring = true;
  if (!saved_controller_accepted(saved)) return;
  controller_field_reader fields(saved.data() + 1, saved.data() + saved.size());
  visit_ai_fields(*this, fields);
  // Has to follow the field visit, which would otherwise overwrite the stirred states.
  stir_restored_generators(*this);
  restoring = false;
}

void write_pc(const pc_t& pc, value_writer& array) {
  // Written straight to `array`, ahead of the fields, since the visit does not include it. Closing
  // `array` is left to the caller.
  data::tdl_write_signed(array, saved_controller_version);
  controller_field_writer fields(array);
  visit_pc_fields(pc, fields);
}

void write_ai(const ai_t& ai, value_writer& array) {
  data::tdl_write_signed(array, saved_controller_version);
  controller_field_writer fields(array);
  visit_ai_fields(ai, fields);
}

// The two nodes are handled independently: a null node, one that is not an array or a refused
// version leaves only that controller unset.
unit_controllers_t make_unit_log(const value_node* pc, const value_node* ai) {
  unit_controllers_t made;
  if (const value_array* const saved = pc != nullptr ? pc->array() : nullptr) {
    auto controller = std::make_shared<pc_t>(*saved);
    if (!controller->restoring) made.pc = std::move(controller);
  }
  if (const value_array* const saved = ai != nullptr ? ai->array() : nullptr) {
    auto controller = std::make_shared<ai_t>(*saved);
    if (!controller->restoring) made.ai = std::move(controller);
  }
  return made;
}

}  // namespace tovrane::battle::logic
