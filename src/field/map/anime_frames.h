// The file names of a texture's animation frames. The name's trailing number (S, W digits) counts
// on: frame k is the part before the digits, S + k padded with zeros to W digits, and the
// extension ("wave03.png" gives wave03, wave04, ...); a name without trailing digits takes k
// after it ("a.png" gives a0, a1, ...). The names are joined from their parts: no part of a
// texture's name is ever read as a format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovrane {

// Room for one frame's file name, terminator included; a longer name names no frame.
inline constexpr std::size_t AnimeFrameNameUnits = 260;

// Frame k's file name from the texture's file name (no folder); empty when it does not fit.
// The number saturates at 2147483647.
std::u16string AnimeFrameName(std::u16string_view texture_file, std::uint32_t k);

}  // namespace tovrane
