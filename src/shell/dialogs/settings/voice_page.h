// The voice page (148) and its character volume popup (149): each character's voice on or off,
// its volume (previewed in the popup with the character's last line), the male and female group
// switches, and whether advancing a message stops the voice. Characters that are hidden until
// met show "???" and cannot be changed until they have spoken. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/types.h"

namespace tovrane::shell {

// The first control number of the rows' volume buttons (one per row, by row index).
inline constexpr int kVoiceRowButton = 1100;

// The row the popup edits: it changes `volume` (0..100) and is read again only after OK.
struct VoiceVolumeRecord {
  HWND page;
  int row;
  BYTE on;
  std::int32_t volume;
};

struct VoiceGroupSwitches {
  BYTE male;
  BYTE female;
};
// "male" and "female" of section "voice", each 1 when not stored.
VoiceGroupSwitches ReadVoiceGroupSwitches();

// What a row shows.
struct VoiceRowState {
  BYTE off = 0;
  BYTE enabled = 0;
  std::int32_t volume = 100;
  std::u16string name;
  int check_box = 0;
};
// From the row's stored value (100 when there is none): a character not met yet that hides
// until then is "???", on, disabled and at 100 %; otherwise off by bit 16, enabled by its group's
// switch, the volume from the low 16 bits and its display name.
void GetVoiceRowState(VoiceRowState& state, HWND page, int row, BYTE male, BYTE female);
// The row's check box (name, usable, ticked when on) and its button ("55 %", usable only when
// the row is usable and on).
void ShowVoiceRow(HWND page, int row, BYTE male, BYTE female);

}  // namespace tovrane::shell
