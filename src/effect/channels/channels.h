// The channel functions that animate one property of a particle over its life. Each writes
// the property's current value from its start value, the particle's clock and life, a
// parameter (an easing function, or for the rising channels an integer phase) and two
// parameter values x1, x2 of the property's own width. They keep no state and allocate
// nothing; only the arc shot ever answers false.
#pragma once

#include <cstdint>

#include "effect/easing/effect_easing.h"

namespace tovrane::efEffect {

// The parameter word of a channel: an easing function (null acts as linear) or a phase.
struct ChannelParam {
  constexpr ChannelParam() = default;
  constexpr ChannelParam(const EasingFunction function) : easing(function) {}  // NOLINT: implicit by design
  static constexpr ChannelParam Phase(const std::int32_t value) {
    ChannelParam param;
    param.phase = value;
    return param;
  }

  EasingFunction easing = nullptr;
  std::int32_t phase = 0;
};

// (out, start, clock, life, param, x1, x2) -> still animating.
using ChannelFunction = bool (*)(float* out, const float* start, double clock, double life, ChannelParam param,
                                 const float* x1, const float* x2);

// Writes nothing and answers true: the function every channel starts with.
bool ChannelNone(float* out, const float* start, double clock, double life, ChannelParam param, const float* x1,
                 const float* x2);

// start + (x1 - start) * e(clock / life), on 1 to 4 floats (4 serves colours and texture rectangles).
bool ChannelLerp1(float* out, const float* start, double clock, double life, ChannelParam param, const float* x1,
                  const float* x2);
bool ChannelLerp2(float* out, const float* start, double clock, double life, ChannelParam param, const float* x1,
                  const float* x2);
bool ChannelLerp3(float* out, const float* start, double clock, double life, ChannelParam param, const float* x1,
                  const float* x2);
bool ChannelLerp4(float* out, const float* start, double clock, double life, ChannelParam param, const float* x1,
                  const float* x2);
// start + x1 * e(clock), the clock in seconds (not divided by the life).
bool ChannelRate1(float* out, const float* start, double clock, double life, ChannelParam param, const float* x1,
                  const float* x2);
bool ChannelRate3(float* out, const float* start, double clock, double life, ChannelParam param, const float* x1,
                  const float* x2);
bool ChannelRate4(float* out, const float* start, double clock, double life, ChannelParam param, const float* x1,
                  const float* x2);
// start * e(s): s rises to 1 until x1 of the life, holds until x2, falls to 0 at the end.
bool ChannelEnvelope(float* out, const float* start, double clock, double life, ChannelParam param,
                     const float* x1, const float* x2);
// With c = e(clock): start + x1 c + x2 c^2 / 2 (x1 a velocity, x2 an acceleration).
bool ChannelBallistic3(float* out, const float* start, double clock, double life, ChannelParam param,
                       const float* x1, const float* x2);
// Two quadratic pieces from start over an apex raised by x2 to x1; answers whether y > 0.
bool ChannelArcShot(float* out, const float* start, double clock, double life, ChannelParam param,
                    const float* x1, const float* x2);
// Two hops along x1: 70 per cent of the way at full height, then 30 at half height.
bool ChannelBounce(float* out, const float* start, double clock, double life, ChannelParam param,
                   const float* x1, const float* x2);
// A pop-in to x1 over 30 per cent of the life while the width dips to zero four times.
bool ChannelPopScale(float* out, const float* start, double clock, double life, ChannelParam param,
                     const float* x1, const float* x2);
// A straight move to x1 in x and z and a sine hop in y.
bool ChannelHopY(float* out, const float* start, double clock, double life, ChannelParam param, const float* x1,
                 const float* x2);
// A rise to x1, a drift to x2 and a sideways sway by the integer phase.
bool ChannelRise3Phase(float* out, const float* start, double clock, double life, ChannelParam param,
                       const float* x1, const float* x2);
bool ChannelRise2Phase(float* out, const float* start, double clock, double life, ChannelParam param,
                       const float* x1, const float* x2);
// start + (x1 - start) |sin a| with the angle a running from x2[0] at the rate x2[1].
bool ChannelSwing3Phase(float* out, const float* start, double clock, double life, ChannelParam param,
                        const float* x1, const float* x2);
bool ChannelSwing2Phase(float* out, const float* start, double clock, double life, ChannelParam param,
                        const float* x1, const float* x2);
// With c = e(clock / life): start + (x1 - start + x2) c - x2 c^2, a path bowed by x2.
bool ChannelCurve3(float* out, const float* start, double clock, double life, ChannelParam param,
                   const float* x1, const float* x2);
// A point on a sphere around start: azimuth, elevation and radius run from x1 to x2 (one per
// component) by e(clock / life); start + radius (cos el cos az, sin el, cos el sin az).
bool OrbitChannel(float* out, const float* start, double clock, double life, ChannelParam param,
                  const float* x1, const float* x2);

}  // namespace tovrane::efEffect
