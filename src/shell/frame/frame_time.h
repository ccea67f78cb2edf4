// The time one frame advances the game by.
#pragma once

namespace tovrane::shell {

inline constexpr double kShortestFrame = 1.0 / 990.0;
inline constexpr double kLongestFrame = 1.0 / 15.0;
inline constexpr double kSingleStep = 1.0 / 30.0;
// What an advancing frame passes when no time passed: the smallest positive normal double.
inline constexpr double kNoTimeAdvance = 2.2250738585072014e-308;

struct FrameTiming {
  double now;      // the clock when the frame was timed
  double elapsed;  // 0, or in [kShortestFrame, kLongestFrame]
};

// Measures the frame: no time passes on the first timed frame, while inactive or paused, and
// on frames the time-skip counter discards (advancing frames count it down). A frame shorter
// than kShortestFrame sleeps 1 ms once and measures again. The last frame time becomes now.
FrameTiming MeasureFrameTime(bool advance);

// The time the processes see: an advancing frame never passes 0; dialog-box mode, pause and
// redraw-only frames pass 0; a pending single step passes exactly 1/30 s and pauses again.
double ProcessFrameTime(double elapsed, bool advance);

}  // namespace tovrane::shell
