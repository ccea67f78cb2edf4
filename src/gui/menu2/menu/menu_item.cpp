// Items: construction, assignment with its revisions, colours.
#include "gui/menu2/menu/menu_item.h"

#include "gui/menu2/menu/default_draw.h"

namespace menu2 {

// The extern declaration in the header gives this constant external linkage; without it the array
// would be local to this source file.
const float kAutoPair[2] = {kAutoSize, kAutoSize};

CMenu2Item::CMenu2Item() = default;

CMenu2Item::CMenu2Item(const std::uint32_t flags_, std::u16string text_, any::CAny data_)
    : text(std::move(text_)), flags(flags_), data(std::move(data_)) {}

// The unfocused colour is derived, not passed: 0xffffffff gives 0xff7f7f7f.
CMenu2Item::CMenu2Item(const std::uint32_t flags_, std::u16string text_, const std::uint32_t color, any::CAny data_)
    : text(std::move(text_)),
      color_active(color),
      color_inactive(color),
      color_unfocused(HalfBright(color)),
      flags(flags_),
      data(std::move(data_)) {}

// Defined here because destroying the unique_ptr needs the complete draw_cache_t, which the header
// only declares.
CMenu2Item::~CMenu2Item() = default;

// The copy takes over the revision but starts without a cached layout.
CMenu2Item::CMenu2Item(const CMenu2Item& other)
    : text(other.text),
      sub_text(other.sub_text),
      color_active(other.color_active),
      color_inactive(other.color_inactive),
      color_unfocused(other.color_unfocused),
      outline_color(other.outline_color),
      flags(other.flags),
      data(other.data),
      revision(other.revision) {}

CMenu2Item::CMenu2Item(CMenu2Item&& other) noexcept
    : text(std::move(other.text)),
      sub_text(std::move(other.sub_text)),
      color_active(other.color_active),
      color_inactive(other.color_inactive),
      color_unfocused(other.color_unfocused),
      outline_color(other.outline_color),
      flags(other.flags),
      data(std::move(other.data)),
      revision(other.revision),
      draw_cache(std::move(other.draw_cache)) {}

// The target's own revision moves on instead of taking the source's: 3 assigned from 7 becomes 4.
// The cached layout belonged to the old content and is dropped. Self-assignment changes nothing.
CMenu2Item& CMenu2Item::operator=(const CMenu2Item& other) {
  if (this == &other) return *this;
  text = other.text;
  sub_text = other.sub_text;
  color_active = other.color_active;
  color_inactive = other.color_inactive;
  color_unfocused = other.color_unfocused;
  outline_color = other.outline_color;
  flags = other.flags;
  data = other.data;
  ++revision;
  draw_cache.reset();
  return *this;
}

CMenu2Item& CMenu2Item::operator=(CMenu2Item&& other) noexcept {
  if (this == &other) return *this;
  text = std::move(other.text);
  sub_text = std::move(other.sub_text);
  color_active = other.color_active;
  color_inactive = other.color_inactive;
  color_unfocused = other.color_unfocused;
  outline_color = other.outline_color;
  flags = other.flags;
  data = std::move(other.data);
  draw_cache = std::move(other.draw_cache);
  ++revision;
  // The source has lost its contents too, so its revision also moves on.
  ++other.revision;
  return *this;
}

// Each field that really changes adds one to the revision, so setting the same colour again leaves
// it alone.
void CMenu2Item::SetColor(const std::uint32_t color) {
  const std::uint32_t half = HalfBright(color);
  if (color_active != color) color_active = color, ++revision;
  if (color_inactive != color) color_inactive = color, ++revision;
  if (color_unfocused != half) color_unfocused = half, ++revision;
}

// Unlike SetColor, the unfocused colour is not dimmed.
void CMenu2Item::SetHighlightColor() {
  constexpr std::uint32_t kHighlight = 0xff40ff80;
  if (color_active != kHighlight) color_active = kHighlight, ++revision;
  if (color_inactive != kHighlight) color_inactive = kHighlight, ++revision;
  if (color_unfocused != kHighlight) color_unfocused = kHighlight, ++revision;
}

}  // namespace menu2
