// What a caller fills in to create a text font: a GDI logical font, build options and draw
// flags, and a size factor. Copied by value; the device layer normalises its own copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/gdi.h"

struct FontDescription {
  LOGFONTW logfont;
  std::uint32_t flags;  // bits 0-2 build options, higher bits draw flags
  float scale;          // applied to the height when > 0
};
static_assert(sizeof(FontDescription) == 100);

// Build options (bits 0-2 of FontDescription::flags).
inline constexpr std::uint32_t kFontNoAsciiSheet = 0x1;
inline constexpr std::uint32_t kFontProportional = 0x2;
inline constexpr std::uint32_t kFontDetectPitch = 0x4;
inline constexpr std::uint32_t kFontBuildOptionMask = 0x7;

// Draw flags (stored in the font, passed to every draw and measure call).
inline constexpr std::uint32_t kDrawIgnoreColourTags = 0x100;
inline constexpr std::uint32_t kDrawNoIcons = 0x200;
inline constexpr std::uint32_t kDrawIconsAtEveryOffset = 0x400;
inline constexpr std::uint32_t kDrawIconsGrey = 0x800;
inline constexpr std::uint32_t kDrawMeasureIcons = 0x10000;
inline constexpr std::uint32_t kDrawTransformTags = 0x2000000;
inline constexpr std::uint32_t kDrawNoMarkup = 0x4000000;

// The first candidate face that is installed, testing every candidate except the last by
// enumerating its families on the screen; the last one when none is found, when the screen
// is not available, or when there are fewer than two candidates. Candidates must not be empty.
template <typename Candidate, typename FaceOf>
const Candidate& SelectInstalledFontBy(const Candidate* candidates, std::size_t count, FaceOf face_of);

// True when dc enumerates at least one font family of exactly this name.
bool IsFontFamilyInstalled(HDC dc, const WCHAR* face);

template <typename Candidate, typename FaceOf>
const Candidate& SelectInstalledFontBy(const Candidate* candidates, std::size_t count, FaceOf face_of) {
  if (count < 2) return candidates[count - 1];
  const HDC dc = GetDC(nullptr);
  if (!dc) return candidates[count - 1];
  const Candidate* found = &candidates[count - 1];
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (IsFontFamilyInstalled(dc, face_of(candidates[i]))) {
      found = &candidates[i];
      break;
    }
  }
  ReleaseDC(nullptr, dc);
  return *found;
}
