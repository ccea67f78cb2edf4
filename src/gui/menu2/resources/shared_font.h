// Fonts shared by menus and texts: a request names a height, a font role of the language and a
// variant of the role's set; equal requests give the same font of the device layer's cache.
#pragma once

#include <cstdint>
#include <memory>

#include "device/fonts/d3d_font.h"

namespace menu2 {

// Font roles: 6 message, 7 interface, 8 interface text, 0 proportional, 2 condensed,
// 3 traditional, 4 monospace, 5 and 9 console; 1 and any other value the fixed single-face set.
struct font_desc_t {
  std::int32_t height;
  std::int32_t role;
  std::uint8_t variant_b;  // the set's second member of a pair (bold)
  std::uint8_t variant_a;  // the set's first family (anti-aliased)
  std::int32_t texture_size;  // 0: chosen by the device layer from the height
  std::uint32_t flags;
};

inline constexpr std::int32_t kMessageFontRole = 6;
inline constexpr std::int32_t kInterfaceFontRole = 7;
inline constexpr std::int32_t kInterfaceTextFontRole = 8;

// The menu control's default font.
inline constexpr font_desc_t kDefaultMenuFont{20, kInterfaceFontRole, 0, 1, 0, 0};

using font_ptr = std::shared_ptr<D3DFont>;

// The role's font description of that variant: index (a ? 0 : 2) + (b ? 1 : 0), with the
// requested height and the requested flags over the set's low two bits.
FontDescription SharedFontDescription(const font_desc_t& desc);

// Under the font lock: the shared font of the description, or empty when it cannot be made.
void get_shared_font(font_ptr& out, const font_desc_t& desc);

}  // namespace menu2
