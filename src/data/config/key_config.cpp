// The key configuration: bindings, shared keys, the file, the menu's checks and the key texts.
#include "data/config/key_config.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "data/config/key_codes.h"
#include "data/engine_strings.h"
#include "data/tagged_numbers.h"
#include "device/input/input_state.h"
#include "platform/kernel/local_memory.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"
#include "tlib/files/save_file.h"
#include "tlib/tagged/tagged_value.h"
#include "tlib/tagged/tagged_writer.h"

namespace tovrane::data {

namespace {

// `load` and `save` must ask for the same file number, or saved bindings would not be found again.
constexpr int kKeyConfigFile = 910;
// These two values are the `kind` argument throughout. Some methods of `overlapable_t` also take
// -1 for both devices.
constexpr int kKeyboard = 1;
constexpr int kPad = 2;

// Keys no command may take; 0x15 and 0x19 stand twice as in the stored list.
constexpr std::array<std::uint8_t, 61> kRejectedKeys = {
    0x01, 0x02, 0x04, 0x05, 0x06, 0x12, 0x13, 0x14, 0x15, 0x15, 0x16, 0x17, 0x18, 0x19, 0x19, 0x1A,
    0x1B, 0x1E, 0x1F, 0x2C, 0x5B, 0x5C, 0x5D, 0x5F, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77,
    0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x90, 0x91, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA,
    0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7};
// `is_rejected_key` searches by halving, so the table must stay in rising order; equal neighbours
// do no harm.
static_assert(std::is_sorted(kRejectedKeys.begin(), kRejectedKeys.end()));
// Code 0 stands for an unbound key; `check_key` answers it with status -1 and not as a rejected
// key.
constexpr std::array<std::uint8_t, 1> kNoKey = {0};

// The other key of a left/right pair, -1 for a key without one.
int Twin(const std::int32_t key) {
  // Bindings made through `set_key` hold the left-hand code, so the right-hand key reaches its
  // command only through this pairing.
  switch (key) {
    case 0x5B: return 0x5C;
    case 0x5C: return 0x5B;
    case 0xA0: return 0xA1;
    case 0xA1: return 0xA0;
    case 0xA2: return 0xA3;
    case 0xA3: return 0xA2;
    case 0xA4: return 0xA5;
    case 0xA5: return 0xA4;
    default: return -1;
  }
}

// The current and previous state byte of a device code; null without an input object or for a
// code out of range (keyboard 1-255, pad 1-127 testing button code - 1).
struct StateBytes {
  BYTE now = 0;
  BYTE before = 0;
};

bool ReadState(const int kind, const std::int32_t code, StateBytes& out) {
  const DIApplication* const input = DIApplication::Instance();
  if (!input) return false;
  if (kind == kKeyboard) {
    if (code <= 0 || code > 255) return false;
    out = {input->keys[code], input->previous_keys[code]};
    return true;
  }
  if (kind == kPad) {
    if (code < 1 || code > 127) return false;
    // Pad codes are one above the button's index, which leaves 0 free for "no button": code 1
    // reads `rgbButtons[0]`.
    out = {input->pad.joy.rgbButtons[code - 1], input->previous_pad.joy.rgbButtons[code - 1]};
    return true;
  }
  return false;
}

enum class Edge { held, pressed, released };

bool TestOne(const int kind, const std::int32_t code, const Edge edge) {
  StateBytes bytes;
  if (!ReadState(kind, code, bytes)) return false;
  // The top bit of a state byte says that the key or button is down. An edge shows only while the
  // current and previous bytes differ, so it lasts until the next input update.
  const bool now = (bytes.now & 0x80) != 0;
  const bool before = (bytes.before & 0x80) != 0;
  switch (edge) {
    case Edge::held: return now;
    case Edge::pressed: return now && !before;
    case Edge::released: return before && !now;
  }
  return false;
}

// A keyboard code counts when either it or its twin does.
bool Test(const int kind, const std::int32_t code, const Edge edge) {
  if (TestOne(kind, code, edge)) return true;
  const int twin = kind == kKeyboard ? Twin(code) : -1;
  // With a pair, `held` and `released` can both be true at once: letting go of 0xA1 while 0xA0 is
  // still down answers yes to both.
  return twin >= 0 && TestOne(kind, twin, edge);
}

std::uint8_t MaskByte(const KEYCFG::mask_t mask, const int kind) { return kind == kKeyboard ? mask.keyboard : mask.pad; }

// Both records get the same `overlap_t` object, so a state set through one is seen by the other.
// That is how one command uses up a key before the other can fire on its release.
void AddOverlaps(KEYCFG::overlapable_t& a, KEYCFG::overlapable_t& b, const int command_a, const int command_b) {
  // Command 6 has a record in each group; without this test it would share its key with itself and
  // fire only on release.
  if (command_a == command_b) return;
  for (const int kind : {kKeyboard, kPad}) {
    const std::int32_t code = a.binding.code(kind);
    // Unbound codes never count as shared. In the defaults, commands 3 and 7 both have key 0x20
    // and button 2, which gives them one keyboard and one pad overlap.
    if (code == 0 || b.binding.code(kind) != code) continue;
    const auto overlap = std::make_shared<KEYCFG::overlapable_t::overlap_t>(
        KEYCFG::overlapable_t::overlap_t{static_cast<std::int16_t>(code), KEYCFG::overlapable_t::overlap_t::idle});
    (kind == kKeyboard ? a.keyboard_overlaps : a.pad_overlaps).push_back(overlap);
    (kind == kKeyboard ? b.keyboard_overlaps : b.pad_overlaps).push_back(overlap);
  }
}

// The name of a bound code: a key's display name without white space, a button's name.
std::u16string CodeName(const int kind, const std::int32_t code, const int pad_names = 0) {
  if (kind == kKeyboard) return code == 0 ? std::u16string() : without_white_space(DIApplication::GetKeyNameByVk(code));
  if (code < 1 || code > 127) return {};
  return DIApplication::GetButtonName(code - 1, pad_names);
}

}  // namespace

// ---- Binding word ------------------------------------------------------------------------------

std::uint32_t KEYCFG::binding_t::word() const {
  // The key is the lowest byte, the pad code the next: key 0xA2 with pad code 2 gives 0x000002A2.
  // `pad` passes through an unsigned byte so that a negative value cannot spread its sign into the
  // spare bytes.
  return key | static_cast<std::uint32_t>(static_cast<std::uint8_t>(pad)) << 8 |
         static_cast<std::uint32_t>(spare[0]) << 16 | static_cast<std::uint32_t>(spare[1]) << 24;
}

// The exact inverse of `word()`: the bytes are taken as they stand, without the left-hand mapping
// of `set_key`.
KEYCFG::binding_t KEYCFG::binding_t::from_word(const std::uint32_t word) {
  binding_t binding;
  binding.key = static_cast<std::uint8_t>(word);
  binding.pad = static_cast<std::int8_t>(static_cast<std::uint8_t>(word >> 8));
  binding.spare[0] = static_cast<std::uint8_t>(word >> 16);
  binding.spare[1] = static_cast<std::uint8_t>(word >> 24);
  return binding;
}

// ---- One command's record ----------------------------------------------------------------------

void KEYCFG::overlapable_t::set_key(const std::uint8_t key) {
  // One code for both keys of a pair lets `AddOverlaps` and `conflicts` compare bindings by plain
  // equality.
  binding.key = static_cast<std::uint8_t>(left_hand_key(key));
  binding.spare[0] = binding.spare[1] = 0;
}

void KEYCFG::overlapable_t::set_pad_button(const int button) {
  // Button 0 is stored as 1 and button 126 as 127, the largest value an int8 holds. Anything else,
  // such as -1 or 127, unbinds the pad.
  binding.pad = button >= 0 && button <= 126 ? static_cast<std::int8_t>(button + 1) : 0;
  binding.spare[0] = binding.spare[1] = 0;
}

// An unshared key fires when it goes down. A shared one waits for its release, and then fires only
// if it is still armed, which gives the other command the time to consume it.
KEYCFG::fire_t KEYCFG::overlapable_t::device_test(const int kind, const bool enabled) const {
  if (!enabled) return {};
  const overlap_list& list = kind == kKeyboard ? keyboard_overlaps : pad_overlaps;
  if (list.empty()) return {static_cast<std::uint8_t>(Test(kind, binding.code(kind), Edge::pressed)), 0};
  // After `rebuild_overlaps` the overlaps in one list all carry this record's own code, so the
  // first one is enough for the device tests.
  const overlap_t& first = *list.front();
  // `held` is tested as well as `released` because of twin keys: with both Shift keys down,
  // letting go of one must not fire yet.
  if (first.state == overlap_t::armed && !Test(kind, first.code, Edge::held) && Test(kind, first.code, Edge::released))
    return {1, 1};
  return {0, 1};
}

// Tests first and arms afterwards. Take a shared key: the call that sees it down arms it and gives
// no fire; the call that sees it released finds it armed and fires. Arming first would set the
// state to idle on that second call and lose the release.
KEYCFG::fire_t KEYCFG::overlapable_t::key_state(const mask_t mask, const bool force) {
  fire_t result;
  if (force) {
    result.fire = 1;
  } else {
    const fire_t keyboard = device_test(kKeyboard, mask.keyboard != 0);
    // A device that did not fire leaves the result at zero, so `shared` is reported only together
    // with a fire.
    if (keyboard.fire) result = keyboard;
    const fire_t pad = device_test(kPad, mask.pad != 0);
    if (pad.fire) {
      result.fire = 1;
      if (pad.shared) result.shared = 1;
    }
  }
  if (result.fire) {
    // Puts the overlaps of both devices back to idle, whichever fired, so the same press cannot
    // fire the sharing command as well.
    set_state(-1, overlap_t::idle);
    return result;
  }
  arm(kKeyboard, mask.keyboard != 0, false);
  arm(kPad, mask.pad != 0, false);
  return result;
}

void KEYCFG::overlapable_t::arm(const int kind, const bool enabled, const bool reset) {
  for (const std::shared_ptr<overlap_t>& overlap : overlaps(kind)) {
    if (!reset && enabled && overlap->code != 0 && Test(kind, overlap->code, Edge::held)) {
      // Only an idle overlap becomes armed. A consumed one stays consumed for as long as the key
      // is down and returns to idle through the other branch once it is up.
      if (overlap->state == overlap_t::idle) overlap->state = overlap_t::armed;
    } else {
      overlap->state = overlap_t::idle;
    }
  }
}

void KEYCFG::overlapable_t::set_state(const int kind, const std::int16_t value) {
  if (kind == -1) {
    set_state(kKeyboard, value);
    set_state(kPad, value);
    return;
  }
  // Overwrites any state, consumed included, unlike `arm` and `refresh`.
  for (const std::shared_ptr<overlap_t>& overlap : overlaps(kind)) overlap->state = value;
}

// Marks shared keys that are down as used, so their release no longer fires a command through
// `key_state`. It looks at no mask, and keys that are up keep their state.
void KEYCFG::overlapable_t::consume_held(const int kind) {
  for (const std::shared_ptr<overlap_t>& overlap : overlaps(kind)) {
    if (overlap->state != overlap_t::consumed && Test(kind, overlap->code, Edge::held))
      overlap->state = overlap_t::consumed;
  }
}

bool KEYCFG::overlapable_t::pressed(const mask_t mask) {
  // A fresh press returns before anything is consumed. A later call with the key still down is no
  // longer a press, and so consumes it for the commands that share it.
  if ((mask.keyboard && keyboard_pressed()) || (mask.pad && pad_pressed())) return true;
  consume_held(kKeyboard);
  consume_held(kPad);
  return false;
}

bool KEYCFG::overlapable_t::held(const int kind, const mask_t mask, const bool force) {
  if (kind == -1) return held_any(mask, force);
  if (force || (MaskByte(mask, kind) && Test(kind, binding.code(kind), Edge::held))) return true;
  // Reached when the key is up or its device is masked out. In the second case a shared key that
  // is down is still consumed.
  consume_held(kind);
  return false;
}

bool KEYCFG::overlapable_t::held_any(const mask_t mask, const bool force) {
  if (force || (mask.keyboard && Test(kKeyboard, binding.key, Edge::held)) ||
      (mask.pad && Test(kPad, binding.pad, Edge::held)))
    return true;
  consume_held(kKeyboard);
  consume_held(kPad);
  return false;
}

void KEYCFG::overlapable_t::consume(const int kind, const bool skip) {
  if (skip) return;
  if (kind == -1) {
    consume_held(kKeyboard);
    consume_held(kPad);
  } else {
    consume_held(kind);
  }
}

void KEYCFG::overlapable_t::refresh(const int kind, const mask_t mask) {
  for (const std::shared_ptr<overlap_t>& overlap : overlaps(kind)) {
    // Consumed overlaps are left for `arm` or `set_state` to reset.
    if (overlap->state == overlap_t::consumed) continue;
    // An armed overlap does not survive this: it becomes consumed while its key is down and
    // enabled, otherwise idle, so a pending fire on release is dropped.
    overlap->state = MaskByte(mask, kind) && Test(kind, overlap->code, Edge::held) ? overlap_t::consumed : overlap_t::idle;
  }
}

void KEYCFG::overlapable_t::refresh_all(const mask_t mask) {
  refresh(kKeyboard, mask);
  refresh(kPad, mask);
}

// This and the four tests below read the devices directly: no mask is applied and no overlap state
// is read or changed, so a shared key counts here as soon as it goes down.
bool KEYCFG::overlapable_t::keyboard_held() const { return Test(kKeyboard, binding.key, Edge::held); }
bool KEYCFG::overlapable_t::keyboard_pressed() const { return Test(kKeyboard, binding.key, Edge::pressed); }
bool KEYCFG::overlapable_t::pad_pressed() const { return Test(kPad, binding.pad, Edge::pressed); }
bool KEYCFG::overlapable_t::pressed_on(const int kind) const { return Test(kind, binding.code(kind), Edge::pressed); }
bool KEYCFG::overlapable_t::released_on(const int kind) const { return Test(kind, binding.code(kind), Edge::released); }

// ---- Device tests ------------------------------------------------------------------------------

bool KEYCFG::device_held(const int kind, const std::int32_t code) { return Test(kind, code, Edge::held); }
bool KEYCFG::device_pressed(const int kind, const std::int32_t code) { return Test(kind, code, Edge::pressed); }
bool KEYCFG::device_released(const int kind, const std::int32_t code) { return Test(kind, code, Edge::released); }

// Takes the button's index from 0, while the device tests above take the pad code: index 126 is
// code 127, the last one.
bool KEYCFG::pad_index_held(const int index) { return index >= 0 && index < 127 && Test(kPad, index + 1, Edge::held); }

bool KEYCFG::extra_button_pressed(const int n) {
  const DIApplication* const input = DIApplication::Instance();
  if (!input || !input->xinput || n < 0 || n >= 20) return false;
  // `n` is a bit position, not a mask: 12 tests 0x1000. The button counts only when its bit is set
  // now and was clear in the previous state.
  const DWORD bit = DWORD{1} << n;
  return (input->xinput->current.flags & bit) != 0 && (input->xinput->previous.flags & bit) == 0;
}

bool KEYCFG::is_rejected_key(const int key) {
  // The range is tested before the cast, as 0x101 would otherwise shrink to 0x01 and be found in
  // the table.
  return key >= 0 && key <= 255 &&
         std::binary_search(kRejectedKeys.begin(), kRejectedKeys.end(), static_cast<std::uint8_t>(key));
}

// ---- The configuration -------------------------------------------------------------------------

template <class Visit>
void KEYCFG::for_each_record(Visit&& visit) const {
  // Fixes the command numbers: 1 to 6 for the first group, 6 to 14 for the second, 100 to 109 for
  // the shortcuts. Command 6 is visited twice, once in each group. The direction keys, commands 50
  // to 57, have no record and are not visited. `entries` and `key_text` take their order from
  // here.
  for (int i = 0; i < 6; ++i) visit(1 + i, group_a(i));
  for (int i = 0; i < 9; ++i) visit(6 + i, group_b[i]);
  for (int i = 0; i < 10; ++i) visit(100 + i, shortcuts[i]);
}

KEYCFG& KEYCFG::instance() {
  // Never deleted, so it can still be used while other static objects are being destroyed. `load`
  // falls back to the defaults, so the object always has bindings.
  static KEYCFG* const configuration = [] {
    auto* const made = new KEYCFG();
    made->load();
    return made;
  }();
  return *configuration;
}

KEYCFG::mask_t KEYCFG::make_enable(const bool flag) {
  const DIApplication* const input = DIApplication::Instance();
  const bool pad_free = !input || input->GetPadMode() == 0;
  // The pad's half of the mask also needs pad mode 0; without an input object only `flag` decides.
  return {static_cast<std::uint8_t>(flag), static_cast<std::uint8_t>(flag && pad_free)};
}

KEYCFG KEYCFG::defaults() {
  KEYCFG config;
  const auto bind = [](overlapable_t& record, const std::uint8_t key, const int button) {
    record.set_key(key);
    record.set_pad_button(button);
  };
  // The last argument is the button's index, with -1 for none; `set_pad_button` stores it one
  // higher.
  bind(config.group_a(0), 0xA2, 1);
  bind(config.group_a(1), 0x0D, 0);
  bind(config.group_a(2), 0x20, 2);
  bind(config.group_a(3), 0x00, -1);
  bind(config.group_a(4), 0xA0, 4);
  bind(config.group_a(5), 0x09, 3);
  // The same key and button as `group_a(5)`, since both records belong to command 6.
  bind(config.group_b[0], 0x09, 3);
  bind(config.group_b[1], 0x20, 2);
  bind(config.group_b[2], 0x24, -1);
  bind(config.group_b[3], 0x23, 5);
  bind(config.group_b[4], 0x21, 6);
  bind(config.group_b[5], 0x22, -1);
  bind(config.group_b[6], 0x2D, -1);
  bind(config.group_b[7], 0x2E, -1);
  bind(config.group_b[8], 0x00, -1);
  const std::uint8_t arrows[4] = {0x25, 0x26, 0x27, 0x28};
  // Fills only the first four direction keys; the other four stay as `KEYCFG()` leaves them.
  std::copy(std::begin(arrows), std::end(arrows), config.direction_keys);
  // Shortcuts 100 to 108 get the digit keys 1 to 9, and the last one, 109, gets 0.
  for (int i = 0; i < 9; ++i) bind(config.shortcuts[i], static_cast<std::uint8_t>(0x31 + i), -1);
  bind(config.shortcuts[9], 0x30, -1);
  // Must come after the last `bind`, since the overlaps are worked out from the finished bindings.
  config.rebuild_overlaps();
  return config;
}

// Builds all overlaps anew from the current bindings, so every shared key starts idle again and
// any armed or consumed state is lost. Needed after each change of bindings.
void KEYCFG::rebuild_overlaps() {
  for (int i = 0; i < 6; ++i) group_a(i).keyboard_overlaps.clear(), group_a(i).pad_overlaps.clear();
  for (overlapable_t& record : group_b) record.keyboard_overlaps.clear(), record.pad_overlaps.clear();
  for (overlapable_t& record : shortcuts) record.keyboard_overlaps.clear(), record.pad_overlaps.clear();
  // Only the first group is compared with the second group and the shortcuts. Records within one
  // group, or a shortcut and a second-group record, never get an overlap; `conflicts` reports
  // equal codes there instead.
  for (int a = 0; a < 6; ++a) {
    for (int b = 0; b < 9; ++b) AddOverlaps(group_a(a), group_b[b], 1 + a, 6 + b);
    for (int s = 0; s < 10; ++s) AddOverlaps(group_a(a), shortcuts[s], 1 + a, 100 + s);
  }
}

// Adds to what `list` already holds and answers true when nothing remains. A key shared between
// the first group and the others is no conflict for commands 1 to 5, 7 to 14 or 100 to 109, as
// overlaps handle it: with the defaults, command 3 may keep 0x20 although command 7 has it too.
bool KEYCFG::conflicts(std::vector<std::int32_t>& list, const int kind, const int command, const std::int32_t code) const {
  // Only the keyboard and the pad have keys: any other kind finds nothing and leaves the list.
  if (kind != kKeyboard && kind != kPad) return list.empty();
  const auto scan_a = [&] {
    for (int i = 0; i < 6; ++i)
      if (group_a(i).binding.code(kind) == code) list.push_back(1 + i);
  };
  const auto scan_b_and_shortcuts = [&] {
    for (int i = 0; i < 9; ++i)
      if (group_b[i].binding.code(kind) == code) list.push_back(6 + i);
    for (int i = 0; i < 10; ++i)
      if (shortcuts[i].binding.code(kind) == code) list.push_back(100 + i);
  };
  if (command == 6) {
    // Both of command 6's records: it conflicts with nothing.
  } else if ((command >= 7 && command <= 14) || (command >= 100 && command <= 109)) {
    scan_b_and_shortcuts();
  } else if (command >= 1 && command <= 5) {
    scan_a();
  } else {
    // Other commands, such as the direction keys 50 to 57, have no overlap handling and are
    // checked against every record.
    scan_a();
    scan_b_and_shortcuts();
  }
  std::sort(list.begin(), list.end());
  // Command 6 may have been found in both groups. `unique` drops only equal neighbours, hence the
  // sort before it.
  list.erase(std::unique(list.begin(), list.end()), list.end());
  // A command does not conflict with its own present key.
  list.erase(std::remove(list.begin(), list.end(), command), list.end());
  return list.empty();
}

KEYCFG::check_result_t KEYCFG::check_key(const int command, const int key) const {
  check_result_t result;
  if (key < 0 || key > 255 || std::binary_search(kNoKey.begin(), kNoKey.end(), static_cast<std::uint8_t>(key))) {
    result.status = -1;
    return result;
  }
  // Leaves the status that `check_result_t` starts with and an empty command list; the refusal for
  // shortcuts below answers the same.
  if (is_rejected_key(key)) return result;
  for (int i = 0; i < 8; ++i)
    if (direction_keys[i] == key) result.commands.push_back(50 + i);
  if (command >= 100 && command <= 109 && (key == 0x08 || key == 0x1B || key == 0x20)) {
    // Direction keys may already be listed; a refused key reports no commands.
    result.commands.clear();
    return result;
  }
  // Adds to the direction commands found above, then sorts the whole list and removes `command`
  // itself, so a direction key checked against its own code comes out clean of itself.
  conflicts(result.commands, kKeyboard, command, key);
  // Status 1 means that the key may be bound, even with conflicts; the caller finds those in
  // `commands`.
  result.status = 1;
  return result;
}

std::vector<KEYCFG::overlapable_t*> KEYCFG::records(const int command) {
  if (command >= 1 && command <= 6) {
    std::vector<overlapable_t*> found{&group_a(command - 1)};
    // Both records are given out, so the setters keep command 6 the same in the two groups.
    if (command == 6) found.push_back(&group_b[0]);
    return found;
  }
  // `group_b[0]` belongs to command 6, so command 7 starts at index 1.
  if (command >= 7 && command <= 14) return {&group_b[command - 6]};
  if (command >= 100 && command <= 109) return {&shortcuts[command - 100]};
  return {};
}

std::vector<const KEYCFG::overlapable_t*> KEYCFG::records(const int command) const {
  // The cast is sound because the other overload only takes addresses, and the pointers become
  // const again on return.
  const std::vector<overlapable_t*> found = const_cast<KEYCFG*>(this)->records(command);
  return {found.begin(), found.end()};
}

// Changes the bindings only. The overlap lists still describe the old keys until
// `rebuild_overlaps` runs, so call it after the last change.
bool KEYCFG::set_command_key(const int command, const std::uint8_t key) {
  if (command >= 50 && command <= 57) {
    // A throwaway record, used for the left-hand mapping in its `set_key`, since direction keys
    // are plain bytes.
    overlapable_t normalised;
    normalised.set_key(key);
    direction_keys[command - 50] = normalised.binding.key;
    return true;
  }
  const std::vector<overlapable_t*> found = records(command);
  for (overlapable_t* record : found) record->set_key(key);
  return !found.empty();
}

bool KEYCFG::set_command_button(const int command, const int button) {
  // The direction commands 50 to 57 have no record and so no button; for them the answer is false.
  const std::vector<overlapable_t*> found = records(command);
  for (overlapable_t* record : found) record->set_pad_button(button);
  return !found.empty();
}

wstring_t KEYCFG::key_text(const int kind, const int command, const std::function<bool(std::uint32_t)>& filter,
                           const int pad_names) const {
  if (command == 0) return {};
  if (kind == kKeyboard && command >= 50 && command <= 57) {
    const std::u16string name = CodeName(kKeyboard, direction_keys[command - 50]);
    return wstring_t(name.c_str());
  }
  std::vector<std::u16string> names;
  for_each_record([&](const int number, const overlapable_t& record) {
    if (number != command || (filter && !filter(0))) return;
    std::u16string name = CodeName(kind, record.binding.code(kind), pad_names);
    // Unbound records have no name. Equal names are shown once: command 6 with 0x09 in both
    // records gives one name, while two different keys are joined with " / ".
    if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) return;
    names.push_back(std::move(name));
  });
  if (names.empty()) return {};
  std::u16string text = names.front();
  for (std::size_t i = 1; i < names.size(); ++i) text = text + u" / " + names[i];
  return wstring_t(text.c_str());
}

wstring_t KEYCFG::key_text(const int kind, const int command) const {
  return key_text(kind, command, [](std::uint32_t) { return true; });
}

void KEYCFG::direction_name(std::u16string& out, const int direction) {
  // Clockwise from north in steps of 45 degrees. The text is added to the end of `out`, which is
  // not cleared; a direction of 8 adds "DIR(8)".
  static constexpr const char16_t* kNames[8] = {u"North", u"NE", u"East", u"SE", u"South", u"SW", u"West", u"NW"};
  if (direction == -1) {
    out += u"Unknown";
  } else if (direction >= 0 && direction < 8) {
    out += kNames[direction];
  } else {
    out += u"DIR(";
    const std::string digits = std::to_string(direction);
    out.append(digits.begin(), digits.end());
    out += u")";
  }
}

// ---- The file ----------------------------------------------------------------------------------

std::vector<KEYCFG::entry_t> KEYCFG::entries() const {
  std::vector<entry_t> out;
  // Two words of direction keys and 6 + 9 + 10 records.
  out.reserve(27);
  const auto direction_word = [this](const int first) {
    return static_cast<std::uint32_t>(direction_keys[first]) | static_cast<std::uint32_t>(direction_keys[first + 1]) << 8 |
           static_cast<std::uint32_t>(direction_keys[first + 2]) << 16 |
           static_cast<std::uint32_t>(direction_keys[first + 3]) << 24;
  };
  // Direction keys are packed four to a word, the first in the lowest byte, under the negative
  // numbers -1 and -2 that no command has. The default first word is 0x28272625.
  out.push_back({-1, direction_word(0)});
  out.push_back({-2, direction_word(4)});
  for_each_record([&out](const int command, const overlapable_t& record) { out.push_back({command, record.binding.word()}); });
  return out;
}

std::vector<std::uint8_t> KEYCFG::file_bytes() const {
  const std::vector<entry_t> list = entries();
  // The file is one array of three arrays of equal length: command numbers, sub-numbers that are
  // all 0, and binding words. Entry i is spread over position i of each, so all three loops must
  // follow the same list.
  value_writer root = value_writer::make_root(tdl::type_array, false);
  {
    value_writer commands = value_writer::make_child(root, tdl::type_array);
    for (const entry_t& entry : list) tdl_write_signed(commands, entry.command);
    commands.close();
  }
  {
    value_writer subs = value_writer::make_child(root, tdl::type_array);
    for (std::size_t i = 0; i < list.size(); ++i) tdl_write_unsigned(subs, 0);
    subs.close();
  }
  {
    value_writer values = value_writer::make_child(root, tdl::type_array);
    // Written as signed with the same 32 bits, so a word with its top bit set appears negative;
    // `read_file_bytes` casts it back.
    for (const entry_t& entry : list) tdl_write_signed(values, static_cast<std::int32_t>(entry.value));
    values.close();
  }
  return value_writer_take(root);
}

bool KEYCFG::read_file_bytes(const std::uint8_t* const bytes, const std::size_t size) {
  if (!bytes || size == 0) return false;
  const std::uint8_t* cursor = bytes;
  const value_node root = parse_value(cursor, bytes + size, false);
  const value_array* const arrays = root.array();
  if (!arrays || arrays->size() < 3) return false;
  const value_array* const commands = (*arrays)[0].array();
  const value_array* const subs = (*arrays)[1].array();
  const value_array* const values = (*arrays)[2].array();
  if (!commands || !subs || !values) return false;
  const std::size_t n = commands->size();
  // Longer second and third arrays are accepted and their extra elements ignored; shorter ones
  // would leave a command without a value.
  if (subs->size() < n || values->size() < n) return false;
  std::map<std::pair<std::int32_t, std::uint32_t>, std::uint32_t> read;
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t command = tdl_value_to_int_or((*commands)[i], 0);
    // 0 is also what an element that is no number gives, so such entries are skipped.
    if (command == 0) continue;
    const std::uint32_t sub = tdl_value_to_u32_or((*subs)[i], 0);
    const auto value = static_cast<std::uint32_t>(tdl_value_to_int_or((*values)[i], 0));
    // `emplace` keeps the first entry of a command. Command 6 is written twice, so the first
    // group's word wins, and both of its records receive it below.
    read.emplace(std::make_pair(command, sub), value);
  }
  const auto find = [&read](const std::int32_t command, std::uint32_t& out) {
    // Only entries with sub-number 0 are used.
    const auto it = read.find({command, 0u});
    if (it == read.end()) return false;
    out = it->second;
    return true;
  };
  *this = KEYCFG();
  // The object has just been reset, while every refusal above returns with the old bindings
  // untouched. A command that the file does not name therefore stays as a new `KEYCFG` has it and
  // does not get its default.
  std::uint32_t word = 0;
  for (const int half : {0, 1}) {
    // Half 0 reads entry -1 into keys 0 to 3, half 1 reads entry -2 into keys 4 to 7.
    if (!find(-1 - half, word)) continue;
    for (int i = 0; i < 4; ++i) direction_keys[half * 4 + i] = static_cast<std::uint8_t>(word >> (8 * i));
  }
  for (int i = 0; i < 6; ++i)
    if (find(1 + i, word)) group_a(i).binding = binding_t::from_word(word);
  for (int i = 0; i < 9; ++i)
    if (find(6 + i, word)) group_b[i].binding = binding_t::from_word(word);
  for (int i = 0; i < 10; ++i)
    if (find(100 + i, word)) shortcuts[i].binding = binding_t::from_word(word);
  // The reset emptied the overlap lists, so they are built from the bindings just read.
  rebuild_overlaps();
  return true;
}

// Leaves a usable configuration in either case; the result only tells whether it came from the
// file or from the defaults.
bool KEYCFG::load() {
  bool read = false;
  try {
    const LPCWSTR name = CreateUserFileName(UserFileNames, 1, kKeyConfigFile);
    const std::u16string path = name ? name : u"";
    if (!path.empty() && FindFileInfo(path.c_str(), nullptr, nullptr)) {
      DWORD size = 0;
      BYTE* const raw = LoadDataFile(path.c_str(), &size, 0);
      if (raw) {
        read = read_file_bytes(raw, size);
        // The buffer is released here, so `read_file_bytes` must keep no pointer into it.
        LocalFree(raw);
      }
    }
  } catch (...) {
    // An exception on the way counts as an unreadable file and leads to the defaults.
    read = false;
  }
  if (!read) *this = defaults();
  return read;
}

bool KEYCFG::save() const {
  const LPCWSTR name = CreateUserFileName(UserFileNames, 1, kKeyConfigFile);
  // Without a file name nothing is written, and the caller gets false just as for a failed write.
  if (!name || !*name) return false;
  const std::u16string path = name;
  const std::vector<std::uint8_t> bytes = file_bytes();
  return SaveBufferToFile(path.c_str(), bytes.data(), static_cast<DWORD>(bytes.size()), false) != 0;
}

}  // namespace tovrane::data
