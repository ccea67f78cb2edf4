// One item of a menu control (also a group's caption): label and sub text, the colours by the
// menu's drawing state, an outline colour, flags, the caller's payload, a revision that every
// assignment moves on, and the default drawing's cached layout, which moves with the item and is
// never copied. Also what the item drawing and balloon callbacks receive, and the defaults of both.
#pragma once

#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>

#include "gui/any/any.h"
#include "gui/menu2/menu/grid.h"

class D3DFont;
struct D3DFont_UserIcon;

namespace menu2 {

class CMenu2;
class clip_scope_t;

// A size of exactly FLT_MIN is measured automatically.
inline constexpr float kAutoSize = FLT_MIN;
// The automatic position and size callers pass.
extern const float kAutoPair[2];

// Item flags.
inline constexpr std::uint32_t kItemNoCursor = 0x2;
inline constexpr std::uint32_t kItemSkip = 0x8;
inline constexpr std::uint32_t kItemDecideWithoutPosition = 0x10;
inline constexpr std::uint32_t kItemCancelWithoutPosition = 0x20;
inline constexpr std::uint32_t kItemNoChoosableShape = 0x100;
inline constexpr std::uint32_t kItemNoRepeatedDecide = 0x200;
inline constexpr std::uint32_t kItemPunctuation = 0x400;
inline constexpr std::uint32_t kItemAlternativeStyle = 0x800;
// Placement of the default drawing.
inline constexpr std::uint32_t kItemPlacementMask = 0x333000;
inline constexpr std::uint32_t kItemShrinkWidth = 0x1000;
inline constexpr std::uint32_t kItemShrinkHeight = 0x2000;
inline constexpr std::uint32_t kItemCentred = 0x10000;
inline constexpr std::uint32_t kItemRight = 0x20000;
inline constexpr std::uint32_t kItemTop = 0x100000;
inline constexpr std::uint32_t kItemBottom = 0x200000;

// How a menu uses its shared font: the draw flags, scales and icon sheet passed with every
// draw and measure (the shared font itself is never changed).
struct font_use_t {
  std::uint32_t flags = 0;
  float scale_x = 1.0f, scale_y = 1.0f;
  std::shared_ptr<D3DFont_UserIcon> icons;
};

// Half brightness, alpha kept.
constexpr std::uint32_t HalfBright(const std::uint32_t c) { return ((c >> 1) & 0x7f7f7f) | (c & 0xff000000); }

class CMenu2Item {
 public:
  struct draw_cache_t;

  CMenu2Item();
  CMenu2Item(std::uint32_t flags, std::u16string text, any::CAny data);
  CMenu2Item(std::uint32_t flags, std::u16string text, std::uint32_t color, any::CAny data);
  ~CMenu2Item();
  CMenu2Item(const CMenu2Item& other);
  CMenu2Item(CMenu2Item&& other) noexcept;
  CMenu2Item& operator=(const CMenu2Item& other);
  CMenu2Item& operator=(CMenu2Item&& other) noexcept;

  // Active and inactive colour c, unfocused colour half as bright.
  void SetColor(std::uint32_t color);
  // The fixed highlight colour in all three fields.
  void SetHighlightColor();

  struct SDrawParam {
    D3DFont* font;
    const font_use_t* font_use;
    const CMenu2Item* item;
    std::int32_t state;  // 0 focused and active, 1 focused, 2 not focused
    GridT<int, int> position;
    float left, top, width, height;
    clip_scope_t* clip;
  };
  struct SBalloonParam {
    const CMenu2Item* item;
    std::int32_t state;
    float left, top, width, height;
  };

  // The default item drawing: the text in the colour of the state, placed and fitted in its cell.
  struct CDefaultDraw {
    void operator()(const CMenu2& menu, const SDrawParam& param) const;
  };
  // The default balloon: the sub text at the cell's centre, at most 16 pixels down.
  struct CDefaultBalloon {
    unsigned operator()(const CMenu2& menu, const SBalloonParam& param) const;
  };

  std::u16string text;
  std::u16string sub_text;
  std::uint32_t color_active = 0xffffffff;
  std::uint32_t color_inactive = 0xffffffff;
  std::uint32_t color_unfocused = 0xff7f7f7f;
  std::uint32_t outline_color = 0;
  std::uint32_t flags = 0;
  any::CAny data;
  std::uint32_t revision = 1;
  mutable std::unique_ptr<draw_cache_t> draw_cache;
};

}  // namespace menu2
