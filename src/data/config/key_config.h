// The key configuration: for every input command of the game its keyboard key and pad button,
// with keys shared between a command of the first group and one of the second or shortcut
// group. A shared key fires on its release, and only when no other use intervened while it was
// held; each such key has one jointly owned state object (`overlap_t`) in both records.
//
// Commands: group A 1-6, group B 6-14 (command 6 has a record in each), the eight direction
// keys 50-57 (keyboard only), the shortcuts 100-109. Device kinds: 1 keyboard, 2 pad, -1 both.
// A pad button is stored as its number plus one (0: none; valid 1-127).
// The process has one configuration (`instance`), read from user file 910 on first use.
// Main thread only; the first-use construction is guarded.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tlib/text/basic_string.h"

namespace tovrane::data {

class KEYCFG {
 public:
  // {keyboard enabled, pad enabled}.
  struct mask_t {
    std::uint8_t keyboard = 0;
    std::uint8_t pad = 0;
  };
  // {fire, shared}.
  struct fire_t {
    std::uint8_t fire = 0;
    std::uint8_t shared = 0;
  };
  // The four bytes of a binding; the file holds them as one little-endian word.
  struct binding_t {
    std::uint8_t key = 0;      // virtual-key code, 0 none
    std::int8_t pad = 0;       // button number + 1, 0 none; 1-127 valid
    std::uint8_t spare[2] = {};

    std::uint32_t word() const;
    static binding_t from_word(std::uint32_t word);
    // The code a test compares for the kind: the key, or the pad byte sign-extended.
    std::int32_t code(int kind) const { return kind == 1 ? key : kind == 2 ? pad : 0; }
  };

  struct check_result_t {
    std::int32_t status = 0;  // -1 no key, 0 refused, 1 accepted
    std::vector<std::int32_t> commands;
  };

  class overlapable_t {
   public:
    struct overlap_t {
      enum : std::int16_t { idle = 0, armed = 1, consumed = 2 };
      std::int16_t code = 0;  // the key, or the stored pad byte sign-extended
      std::int16_t state = idle;
    };
    using overlap_list = std::vector<std::shared_ptr<overlap_t>>;

    binding_t binding;
    overlap_list keyboard_overlaps;
    overlap_list pad_overlaps;

    // The key as the program sets it: the right-hand twins become the left-hand keys.
    void set_key(std::uint8_t key);
    // A pad button number (0-126), or -1 for none.
    void set_pad_button(int button);

    // The per-frame test: a key of its own fires on the press, a shared key on the release
    // that ends a hold during which this command was polled and nothing else used the key.
    fire_t key_state(mask_t mask, bool force);
    fire_t device_test(int kind, bool enabled) const;
    void arm(int kind, bool enabled, bool reset);
    void set_state(int kind, std::int16_t value);
    // The tests below mark the held shared keys consumed when they answer false.
    bool pressed(mask_t mask);
    bool held(int kind, mask_t mask, bool force);
    bool held_any(mask_t mask, bool force);
    void consume(int kind, bool skip);
    void refresh(int kind, mask_t mask);
    void refresh_all(mask_t mask);

    // Plain tests, changing no state.
    bool keyboard_held() const;
    bool keyboard_pressed() const;
    bool pad_pressed() const;
    bool pressed_on(int kind) const;
    bool released_on(int kind) const;

   private:
    overlap_list& overlaps(int kind) { return kind == 1 ? keyboard_overlaps : pad_overlaps; }
    void consume_held(int kind);
  };

  // ---- Members, in their stored order -------------------------------------------------------
  overlapable_t command1;
  overlapable_t command2;
  std::uint8_t direction_keys[8] = {};  // commands 50-57
  overlapable_t group_a_rest[4];        // commands 3-6
  overlapable_t group_b[9];             // commands 6-14
  overlapable_t shortcuts[10];          // commands 100-109
  // Not stored: per pad device (0 DirectInput, 1 XInput), whether the battle's help texts show
  // the alternative composition of the guide commands 319-321.
  std::uint8_t pad_flags[2] = {};

  KEYCFG() = default;  // the empty configuration
  KEYCFG(const KEYCFG&) = delete;
  KEYCFG& operator=(const KEYCFG&) = delete;
  KEYCFG(KEYCFG&&) noexcept = default;
  KEYCFG& operator=(KEYCFG&&) noexcept = default;

  // The process's configuration, made on first use and read from its file.
  static KEYCFG& instance();
  static KEYCFG defaults();
  static mask_t make_enable(bool flag);

  // False when the file was missing or unusable and the defaults were installed instead.
  bool load();
  bool save() const;
  void rebuild_overlaps();
  // Appends the commands bound to `code` on the kind within the command's scope; true when the
  // list ends up empty. The list comes back sorted, without duplicates and without `command`;
  // a kind other than 1 and 2 leaves it as it was.
  bool conflicts(std::vector<std::int32_t>& list, int kind, int command, std::int32_t code) const;
  check_result_t check_key(int command, int key) const;
  // The records of a command (command 6 has two; the direction keys and unknown commands none).
  std::vector<overlapable_t*> records(int command);
  std::vector<const overlapable_t*> records(int command) const;
  // Writes the command's keyboard key (0: none; commands 50-57 their single key, right-hand
  // twins stored as the left-hand keys); false when the command has no keyboard key.
  bool set_command_key(int command, std::uint8_t key);
  // Writes the command's pad button (0-126, -1: none); false when the command has no button.
  bool set_command_button(int command, int button);
  // The names of the keys bound to the command on the kind, joined "a / b"; null without one.
  // Pad buttons are named from `pad_names` (DIApplication::GetButtonName's table: 0 the pad in
  // use, 1 DirectInput, 2 XInput).
  wstring_t key_text(int kind, int command, const std::function<bool(std::uint32_t)>& filter,
                     int pad_names = 0) const;
  wstring_t key_text(int kind, int command) const;
  static void direction_name(std::u16string& out, int direction);

  // Group A (index 0-5 = commands 1-6).
  overlapable_t& group_a(int index) { return index < 2 ? (index == 0 ? command1 : command2) : group_a_rest[index - 2]; }
  const overlapable_t& group_a(int index) const {
    return index < 2 ? (index == 0 ? command1 : command2) : group_a_rest[index - 2];
  }
  // The 27 (command, word) pairs in the file's order.
  struct entry_t {
    std::int32_t command;
    std::uint32_t value;
  };
  std::vector<entry_t> entries() const;
  // The tagged-value document of the file, and its reader (false: not a usable file).
  std::vector<std::uint8_t> file_bytes() const;
  bool read_file_bytes(const std::uint8_t* bytes, std::size_t size);

  // Device tests over the input object's state (false without one).
  static bool device_held(int kind, std::int32_t code);
  static bool device_pressed(int kind, std::int32_t code);
  static bool device_released(int kind, std::int32_t code);
  static bool pad_index_held(int index);
  // Entry n of the pad's 20 extra buttons (16 buttons, the triggers at 16 and 17).
  static bool extra_button_pressed(int n);
  // Whether a key is one the keyboard check refuses for every command.
  static bool is_rejected_key(int key);

 private:
  template <class Visit>
  void for_each_record(Visit&& visit) const;
};

}  // namespace tovrane::data
