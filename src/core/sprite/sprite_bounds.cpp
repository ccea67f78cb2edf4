// The screen rectangle of the shown cell without drawing it, and the first frame of an
// animation shown before it plays.
#include "core/sprite/sprite_bounds.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "tlib/rounding.h"

namespace tovrane {

// Works out where a sprite's parts land on screen and folds them into one rectangle.
// PlaceSpritePart turns offset, mirroring, scale and position into corners, GrowSpriteBounds
// widens a rectangle by them, and shown_cell_bounds does both for the parts of the current cell.
// The start value is inverted so that the first part replaces it through min and max; a cell
// without parts leaves it inverted.
RECT EmptySpriteBounds() { return {INT_MAX, INT_MAX, -INT_MAX, -INT_MAX}; }

SpritePartPlacement PlaceSpritePart(const ISprite& sprite, const SpritePart& part) {
  SpritePartPlacement out{};
  out.source = part.source;
  const float w = static_cast<float>(part.source.right - part.source.left);
  const float h = static_cast<float>(part.source.bottom - part.source.top);
  float ox = static_cast<float>(part.offset_x), oy = static_cast<float>(part.offset_y);
  if (sprite.flags & SPRITE_MIRROR_X) {
    std::swap(out.source.left, out.source.right);
    // The span is reflected about the sprite's position: with w = 32 an ox of -10 covers -10 to
    // 22, and mirrored it covers -22 to 10.
    ox = -w - ox;
  }
  if (sprite.flags & SPRITE_MIRROR_Y) {
    std::swap(out.source.top, out.source.bottom);
    oy = -h - oy;
  }
  const float sx = sprite.scale.x, sy = sprite.scale.y;
  if (sprite.flags & SPRITE_PRECISE) {
    out.x0 = sprite.position.x + ox * sx;
    out.x1 = sprite.position.x + (ox + w) * sx;
    out.y0 = sprite.position.y + oy * sy;
    out.y1 = sprite.position.y + (oy + h) * sy;
  } else {
    // Position and scaled offset are cut separately: 10.6 and 3.5 give 10 + 3 = 13, where cutting
    // their sum would give 14.
    const float px = std::trunc(sprite.position.x), py = std::trunc(sprite.position.y);
    out.x0 = px + std::trunc(ox * sx);
    out.x1 = px + std::trunc((ox + w) * sx);
    out.y0 = py + std::trunc(oy * sy);
    out.y1 = py + std::trunc((oy + h) * sy);
  }
  return out;
}

void GrowSpriteBounds(RECT& bounds, const SpritePartPlacement& p) {
  bounds.left = std::min(bounds.left, saturate_to_int32(std::min(p.x0, p.x1)));
  bounds.top = std::min(bounds.top, saturate_to_int32(std::min(p.y0, p.y1)));
  bounds.right = std::max(bounds.right, saturate_to_int32(std::max(p.x0, p.x1)));
  bounds.bottom = std::max(bounds.bottom, saturate_to_int32(std::max(p.y0, p.y1)));
}

RECT ISprite::shown_cell_bounds() const {
  RECT out = EmptySpriteBounds();
  if (!data || cell < 0) return out;
  for (int i = 0; i < data->part_count; ++i)
    if (data->parts[i].cell == cell) GrowSpriteBounds(out, PlaceSpritePart(*this, data->parts[i]));
  return out;
}

void ISprite::show_first_frame() {
  if (!data) return;
  // An animation set without SPRITE_PLAYING still has cell at -1. The search leaves command_pos
  // and the clocks alone, so later playback is not affected.
  if (cell < 0 && commands) {
    // The first cell item of the first pattern, passing over frame times, moves and events.
    for (const std::uint16_t* word = commands; *word != kSpriteEnd && cell < 0;) {
      if (*word == kSpriteFrameTime) {
        word += 2;
      } else if (*word == kSpriteMove) {
        word += data->is_3d ? 7 : 3;
      } else {
        // Runs on to the pattern's end even once the cell is found.
        for (++word; *word != kSpritePatternEnd; ++word) {
          if (*word == kSpriteEventItem || *word == kSpriteSoundItem) {
            ++word;
          } else if (cell < 0) {
            cell = *word;
          }
        }
        ++word;
      }
    }
  }
  bounds = shown_cell_bounds();
}

}  // namespace tovrane
