// The icons drawn in code: the program's own, the disguise mark and the four message icons (a red disc with a
// white cross for errors, an amber triangle with "!" for warnings, a blue disc with "i" for
// information, a teal disc with "?" for questions).
#include "platform/windows/icon_shapes.h"

#include <algorithm>
#include <cmath>

#include "platform/windows/icons.h"

namespace platform::win {
namespace {
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// Distance from p to the segment a-b: a bar with round ends is every point closer than its
// half width.
double ToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, length = dx * dx + dy * dy;
  const double t = length > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length, 0.0, 1.0) : 0.0;
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// A disc filling the square: its rim, then its face lighter at the top.
std::uint32_t Disc(double x, double y, std::uint32_t face, std::uint32_t rim) {
  const double r = std::hypot(x - 0.5, y - 0.5);
  if (r > 0.47) return 0;
  if (r > 0.43) return rim;
  const double light = std::clamp(0.35 - y * 0.35, 0.0, 0.35);  // up to a third towards white at the top
  const auto mix = [light](std::uint32_t c, int shift) {
    const double v = ((c >> shift) & 0xFF) + (255 - ((c >> shift) & 0xFF)) * light;
    return static_cast<std::uint32_t>(v) << shift;
  };
  return 0xFF000000u | mix(face, 16) | mix(face, 8) | mix(face, 0);
}

std::uint32_t Error(double x, double y) {
  const std::uint32_t disc = Disc(x, y, 0xFFC8201E, 0xFF7E1210);
  if (!disc) return 0;
  const double cross = std::min(ToSegment(x, y, 0.33, 0.33, 0.67, 0.67), ToSegment(x, y, 0.67, 0.33, 0.33, 0.67));
  return cross < 0.07 ? kWhite : disc;
}

std::uint32_t Information(double x, double y) {
  const std::uint32_t disc = Disc(x, y, 0xFF1C62C4, 0xFF0E3A7A);
  if (!disc) return 0;
  const bool dot = std::hypot(x - 0.5, y - 0.28) < 0.075;
  const bool stem = ToSegment(x, y, 0.5, 0.44, 0.5, 0.74) < 0.065;
  return dot || stem ? kWhite : disc;
}

std::uint32_t Question(double x, double y) {
  const std::uint32_t disc = Disc(x, y, 0xFF138A8A, 0xFF0A5252);
  if (!disc) return 0;
  // The hook: a ring round (0.5, 0.37) open on its lower left, ending straight below its centre.
  const double dx = x - 0.5, dy = y - 0.37;
  const bool hook = std::abs(std::hypot(dx, dy) - 0.14) < 0.06 && !(dx < 0 && dy > 0);
  const bool stem = ToSegment(x, y, 0.5, 0.51, 0.5, 0.58) < 0.06;
  const bool dot = std::hypot(x - 0.5, y - 0.74) < 0.065;
  return hook || stem || dot ? kWhite : disc;
}

std::uint32_t Warning(double x, double y) {
  // Inside the triangle (0.5, 0.06), (0.96, 0.9), (0.04, 0.9): the least distance to its sides.
  constexpr double kTop = 0.06, kBase = 0.9;
  const double slope = std::hypot(0.46, kBase - kTop);
  const double left = ((kBase - kTop) * (x - 0.04) + 0.46 * (y - kBase)) / slope;
  const double right = ((kBase - kTop) * (0.96 - x) + 0.46 * (y - kBase)) / slope;
  const double inside = std::min({left, right, kBase - y});
  if (inside < 0) return 0;
  if (inside < 0.04) return 0xFF8A5A00;
  const bool bar = ToSegment(x, y, 0.5, 0.36, 0.5, 0.6) < 0.06;
  const bool dot = std::hypot(x - 0.5, y - 0.75) < 0.06;
  if (bar || dot) return 0xFF1E1E1E;
  return y < 0.5 ? 0xFFFFCC33 : 0xFFF5B000;
}
}  // namespace

std::uint32_t ProgramIconAt(double x, double y) {
  // Rounded square with corners of radius 0.18.
  const double r = 0.18, dx = std::max({r - x, x - (1 - r), 0.0}), dy = std::max({r - y, y - (1 - r), 0.0});
  if (dx * dx + dy * dy > r * r) return 0;
  const double diamond = std::abs(x - 0.5) + std::abs(y - 0.5);
  if (diamond < 0.14) return 0xFF2A1A05;                                      // core
  if (diamond < 0.34) return y < 0.5 ? 0xFFFFC83D : 0xFFE59E00;              // gold, lit from above
  if (diamond < 0.38) return 0xFF7A5200;                                      // rim
  const unsigned shade = static_cast<unsigned>(0x40 + 0x30 * (1 - y));         // deep blue, lighter at the top
  return 0xFF000000u | ((shade / 4) << 16) | ((shade / 2) << 8) | (shade + 0x30);
}

std::uint32_t DisguiseIconAt(double x, double y) {
  // Grey rounded square with corners of radius 0.2; a window inside it from 0.2 to 0.8.
  const double r = 0.2, dx = std::max({r - x, x - (1 - r), 0.0}), dy = std::max({r - y, y - (1 - r), 0.0});
  if (dx * dx + dy * dy > r * r) return 0;
  const bool in_window = x >= 0.19 && x <= 0.81 && y >= 0.2 && y <= 0.8;
  if (in_window) {
    if (y < 0.38) return 0xFF3C4C5E;                                     // title bar
    if (x < 0.25 || x > 0.75 || y > 0.74) return 0xFF3C4C5E;             // frame
    return 0xFFFFFFFF;                                                   // pane
  }
  const unsigned shade = static_cast<unsigned>(0xA0 + 0x28 * (1 - y));  // lighter at the top
  return 0xFF000000u | (shade << 16) | (shade << 8) | std::min(0xFFu, shade + 0x0C);
}

std::uint32_t SystemIconAt(WORD id, double x, double y) {
  switch (id) {
    case kIconError: return Error(x, y);
    case kIconQuestion: return Question(x, y);
    case kIconWarning: return Warning(x, y);
    case kIconInformation: return Information(x, y);
    default: return 0;
  }
}
}  // namespace platform::win
