// The story scene's waits and gates: the page wait, the timed and strict waits, the curtain, held
// link decisions and the message system's advance block. The scene frame keeps them and gates its
// script step on them; the page commands, the run ahead, the auto switch and the voices set them.
#pragma once

#include <cstdint>

namespace tovrane::script {

// Waits counted per frame are milliseconds; the strict wait is a reading of the high-resolution
// clock (0: none); the others are seconds.
struct SceneWaits {
  std::uint8_t page_wait = 0;          // the page is shown whole and waits for the reader
  std::uint8_t page_wait_pending = 0;  // a page wait began since the last script step
  std::uint32_t auto_wait_ms = 0;      // the auto interval given to this page wait, 0: none
  std::uint32_t wait_ms = 0;
  double strict_wait_until = 0.0;
  double page_extra_wait = 0.0;        // `_page`'s extra seconds, kept until the page is left
  double curtain_time = 0.0;           // no script step runs while above 0; the scene draw's bars
  bool curtain_closing = false;        // the curtain closes (set with its clock by `_curtain`)
  std::int32_t link_hold = 0;          // pending link decisions; no script step while not 0
  double advance_block_time = 0.0;     // the message system blocks the frame while above 0
  bool advance_pending = false;        // an advance came while timed texts were pending
  bool restart_request = false;        // `_FromStartScript`: restart from the start script
  std::int32_t load_request = -1;      // `_LoadGameData`: the slot to load whole, -1: none
};

SceneWaits& scene_waits();

// The scene is in one of its blocking states: an advance block, the curtain, or a held link.
bool script_process_blocked();

}  // namespace tovrane::script
