// The text-input request a script makes: the record the main window's text-input dialog fills,
// and the shell's holder of the newest request. Main thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

namespace tovrane {

// One text-input request. The window procedure shows the dialog for it and writes the result.
struct INPUTTEXTINFO {
  enum State : std::int32_t { Posted = 0, Shown = 1, DialogOpen = 2, DialogClosed = 3, Superseded = 4 };

  std::u16string prompt;
  std::u16string text;                  // the initial text, then what the user typed
  std::int32_t max_length = INT_MAX;    // INT_MAX: no limit
  std::int32_t state = Posted;
  bool done = false;                    // the user confirmed with OK
};

// The private message posted to the main window for a new request; lParam is the address of
// the current-input holder (a std::shared_ptr<INPUTTEXTINFO>).
inline constexpr std::uint32_t WM_INPUT_TEXT_REQUEST = 0x417;

// The shell's holder of the newest request (empty when none was made).
std::shared_ptr<INPUTTEXTINFO>& CurrentTextInput();

// Makes a new request the current one (a previous one still posted becomes superseded) and
// posts WM_INPUT_TEXT_REQUEST to the main window with the holder's address.
std::shared_ptr<INPUTTEXTINFO> make_shared_INPUTTEXTINFO(std::u16string prompt, std::u16string text);

}  // namespace tovrane
