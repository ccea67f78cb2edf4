// The key and button texts of the battle's help: guide commands composed from key-configuration
// commands and battle texts, the modifier prefix, the short form and the XInput renaming.
#include "battle/hud/key_texts.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "data/config/key_config.h"
#include "data/engine_strings.h"
#include "data/text/bt_text.h"
#include "device/input/input_state.h"
#include "platform/kernel/wide_regex.h"

namespace tovrane::Interface {
namespace {

constexpr int keyboard_device = 1, pad_device = 2;  // the key configuration's device kinds
constexpr int escape_key = 0x1B;
constexpr std::array<std::uint8_t, 4> arrow_key_directions{0x25, 0x26, 0x27, 0x28};

std::u16string to_u16(const wstring_t& text) { return text.empty() ? std::u16string() : std::u16string(text.c_str()); }

bool is_pad_column(const int kind) { return kind == dinput_column || kind == xinput_column; }

// K(n): the names of the pad buttons bound to a key-configuration command, named from the
// column's pad (DirectInput names in both pad columns; the XInput column is renamed later).
std::u16string pad_key_text(const int command) {
  return to_u16(data::KEYCFG::instance().key_text(pad_device, command, [](std::uint32_t) { return true; }, 1));
}

// T(n) and V(n, k): battle texts of category 0.
std::u16string battle_text(const int id) { return to_u16(bt_text_wide(find_bt_text(0, id))); }
std::u16string battle_text_variant(const int id, const int variant) {
  if (variant < 0) return {};
  return to_u16(bt_text_wide(find_bt_text_variant(0, id, variant)));
}

std::u16string chord(const std::u16string& first, const std::u16string& second) { return first + u" + " + second; }

// The pad's flag of the column's device: the alternative composition of 319-321.
bool pad_flag(const int kind) { return data::KEYCFG::instance().pad_flags[kind == xinput_column ? 1 : 0] != 0; }

// The modifier of the DirectInput pad column when its directions are not the arrow keys: the
// four direction keys' names in the order 51, 50, 53, 52, run together when each is a single
// character, else joined " / " (in parentheses when asked). Empty when the arrows are bound.
std::u16string direction_modifier_text(const bool parenthesise) {
  const data::KEYCFG& config = data::KEYCFG::instance();
  if (std::equal(arrow_key_directions.begin(), arrow_key_directions.end(), config.direction_keys)) return {};
  std::array<std::u16string, 4> names;
  bool single_characters = true;
  constexpr std::array<int, 4> order{51, 50, 53, 52};
  for (std::size_t i = 0; i < order.size(); ++i) {
    names[i] = to_u16(config.key_text(keyboard_device, order[i]));
    single_characters = single_characters && names[i].size() == 1;
  }
  if (single_characters) return names[0] + names[1] + names[2] + names[3];
  const std::u16string joined = names[0] + u" / " + names[1] + u" / " + names[2] + u" / " + names[3];
  return parenthesise ? u"(" + joined + u")" : joined;
}

std::u16string pad_guide_text(const int command, const int kind, const bool parenthesise) {
  if (pad_flag(kind)) {
    if (command == 319) return chord(pad_key_text(1), battle_text(318));
    if (command == 320) return pad_key_text(4);
    if (command == 321) return chord(pad_key_text(1), battle_text(320));
  } else {
    if (command == 320) return chord(pad_key_text(3), battle_text(318));
    if (command == 321) return chord(pad_key_text(1), battle_text(318));
  }
  switch (command) {
    case 318: return pad_key_text(2);
    case 322:
      if (kind == dinput_column) {
        std::u16string directions = direction_modifier_text(parenthesise);
        if (!directions.empty()) return directions;
      }
      return battle_text_variant(command, kind);
    case 323: return pad_key_text(1);
    case 324: return pad_key_text(5);
    case 325: return pad_key_text(6);
    case 327:
      if (kind == dinput_column)
        return join_key_texts(pad_key_text(7), data::without_white_space(DIApplication::GetKeyNameByVk(escape_key)),
                              u"", parenthesise);
      return pad_key_text(7);
    case 328: return join_key_texts(pad_key_text(12), pad_key_text(13), pad_key_text(14), parenthesise);
    case 329: return join_key_texts(pad_key_text(8), pad_key_text(9), u"", parenthesise);
    case 330: return join_key_texts(pad_key_text(10), pad_key_text(11), u"", parenthesise);
    default: return battle_text_variant(command, kind);
  }
}

// Whether the column is the XInput pad's and an XInput pad is in use.
bool xinput_pad_in_use(const int kind) {
  if (kind != xinput_column) return false;
  const DIApplication* const input = DIApplication::Instance();
  return input != nullptr && input->xinput != nullptr && input->xinput->user != -1;
}

// Everything from the first " / " on (with the white space before it): the short form's cut.
const platform::WideRegex& first_alternative_cut() {
  static const platform::WideRegex pattern(u"\\s*/.+");
  return pattern;
}

}  // namespace

const pad_renaming_t& xinput_renaming_pairs() {
  static const pad_renaming_t pairs = [] {
    pad_renaming_t made;
    for (int button = 0; button < 10; ++button) {
      std::u16string dinput = DIApplication::GetButtonName(button, 1);
      std::u16string xinput = DIApplication::GetButtonName(button, 2);
      if (!dinput.empty() && !xinput.empty()) made.emplace_back(std::move(dinput), std::move(xinput));
    }
    return made;
  }();
  return pairs;
}

// One walk from the left: at each place the first pair (in table order) whose name starts there
// is replaced, and the walk goes on after it, so a replacement is never renamed again (the XInput
// names carry colour tags whose digits are DirectInput names).
std::u16string rename_pad_buttons(std::u16string text, const pad_renaming_t& pairs) {
  std::u16string renamed;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto match = std::find_if(pairs.begin(), pairs.end(), [&](const auto& pair) {
      return !pair.first.empty() && text.compare(at, pair.first.size(), pair.first) == 0;
    });
    if (match == pairs.end()) {
      renamed.push_back(text[at++]);
    } else {
      renamed += match->second;
      at += match->first.size();
    }
  }
  return renamed;
}

std::u16string join_key_texts(const std::u16string_view a, const std::u16string_view b, const std::u16string_view c,
                              const bool parenthesise) {
  std::vector<std::u16string_view> taken;
  for (const std::u16string_view text : {a, b, c}) {
    if (!text.empty() && std::find(taken.begin(), taken.end(), text) == taken.end()) taken.push_back(text);
  }
  std::u16string joined;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    if (i != 0) joined += u" / ";
    joined += taken[i];
  }
  return parenthesise && taken.size() >= 2 ? u"(" + joined + u")" : joined;
}

std::u16string guide_key_text(const int command, const int kind, const bool parenthesise) {
  if (!is_pad_column(kind)) return battle_text_variant(command, kind);
  return pad_guide_text(command, kind, parenthesise);
}

std::u16string input_key_text(const int command, const int kind, const int chord_mode, const bool short_form) {
  const bool modified = chord_mode != 0 && is_pad_column(kind) && command >= 323 && command <= 325;
  std::u16string text = guide_key_text(command, kind, modified);
  if (text.empty()) return u"-";
  const bool xpad = xinput_pad_in_use(kind);
  if (short_form) text = first_alternative_cut().ReplaceAll(text, u"");
  if (modified) {
    const std::u16string modifier =
        guide_key_text(guide_modifier_command, chord_mode == 1 ? label_column : kind, true);
    if (!modifier.empty()) text = chord(modifier, text);
  }
  if (xpad) text = rename_pad_buttons(std::move(text), xinput_renaming_pairs());
  return text;
}

std::optional<std::u16string> script_input_key_text(const int id, const int kind, const bool plain,
                                                    const bool short_form) {
  if (id < 1000) {
    const int device = kind == dinput_column || kind == xinput_column ? pad_device : keyboard_device;
    const int names = kind == dinput_column ? 1 : kind == xinput_column ? 2 : 0;
    std::u16string text = to_u16(data::KEYCFG::instance().key_text(device, id, [](std::uint32_t) { return true; },
                                                                   names));
    if (text.empty()) return std::nullopt;
    return text;
  }
  if (id < 2000) return input_key_text(id - 683, kind, plain ? 0 : 2, short_form);
  return input_key_text(id - 1683, kind, 2, false);
}

}  // namespace tovrane::Interface
