// The staff roll process ("Staffroll"): draws the rolls on a plain background until they have
// finished or the player skips them, fades the screen to the background over 4 seconds, leaves a
// capture of it behind as the scene's "BG" layer and ends itself. Skipping (Escape or the right
// button) and fast-forward (Ctrl) work only when the "StaffSkip" setting allowed them at the
// start. Main thread only.
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/process/process.h"
#include "frontend/staff_roll/staff_roll.h"

namespace tovrane::frontend {

inline constexpr char kStaffProcessName[] = "Staffroll";
inline constexpr double kNoStaffFade = std::numeric_limits<double>::max();
inline constexpr double kStaffFadeSeconds = 4.0;

class CStaffProcess : public CProcess {
 public:
  CStaffProcess();
  // Destroys the rolls and resets the state, unless a newer staff roll has taken it over.
  ~CStaffProcess() override;

  int advance(double seconds) override;
  int draw() override;
};

struct StaffRollState {
  CStaffProcess* process = nullptr;
  std::vector<std::unique_ptr<CStaffRoll>> rolls;
  bool white_text = false;  // white text on black, else black on white
  bool finished = false;    // every roll has finished, or a skip key is held
  double fade_clock = kNoStaffFade;  // seconds of the closing fade; kNoStaffFade before it
  bool skip_allowed = false;
};
StaffRollState& staff_roll_state();

// Starts a staff roll of "data\<name>.dat" (a running one is released first); false (logged)
// when its file cannot be read, and the process then fades out at once.
bool begin_staff_roll(const std::u16string& name, bool white_text);

}  // namespace tovrane::frontend
