// The battle's help texts for keys and pad buttons: a command of the key configuration, or one of
// the guide commands 317-331 composed of several key-configuration commands and battle texts,
// as shown in one column of the operation guide (0 label, 1 keyboard, 2 DirectInput pad,
// 3 XInput pad). Alternatives are joined " / ", keys pressed together " + ". Main thread only;
// the XInput renaming table and the short form's pattern are built once per process.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovrane::Interface {

enum key_column : int { label_column = 0, keyboard_column = 1, dinput_column = 2, xinput_column = 3 };

// The guide commands: 317 the header row, 318-331 the rows (326 is never a row of its own).
inline constexpr int guide_header_command = 317;
inline constexpr int guide_modifier_command = 322;

// The text of a command in a column, never empty ("-" when there is nothing to show). `chord`:
// 0 no modifier prefix, 1 the modifier named by its label, 2 the modifier named for the same
// column (the modifier prefixes 323-325 on the pad columns). `short_form` keeps only the first
// alternative. XInput pad columns show the XInput button names while an XInput pad is in use.
std::u16string input_key_text(int command, int kind, int chord, bool short_form);

// The text of one command without a modifier prefix; may be empty.
std::u16string guide_key_text(int command, int kind, bool parenthesise);

// The non-empty texts, each once, joined " / "; in parentheses when asked and two or more joined.
std::u16string join_key_texts(std::u16string_view a, std::u16string_view b, std::u16string_view c,
                              bool parenthesise);

// The script's key text for an id: below 1000 a key-configuration command (nothing when no key
// is bound), 1000-1999 the guide commands from 317 with `plain` dropping the modifier prefix and
// `short_form` keeping the first alternative, 2000 and above the guide commands with the
// modifier prefix and every alternative.
std::optional<std::u16string> script_input_key_text(int id, int kind, bool plain, bool short_form);

// The XInput renaming table: for pad buttons 0-9 whose DirectInput and XInput names are both
// non-empty, (DirectInput name, XInput name); built on first use, once per process.
using pad_renaming_t = std::vector<std::pair<std::u16string, std::u16string>>;
const pad_renaming_t& xinput_renaming_pairs();
// Replaces every pair's name, as plain text, by its XInput name in one walk from the left (at each
// place the first pair in table order that matches); a replacement is not renamed again.
std::u16string rename_pad_buttons(std::u16string text, const pad_renaming_t& pairs);

}  // namespace tovrane::Interface
