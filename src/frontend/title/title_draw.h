// The title items on the screen: each item a quad of its picture for its state (normal, hover,
// pressed), moved, scaled, turned and tinted by its animation records through the numbered
// easing curves, with a drop shadow, dimming, a pulsing glow and the hover balloon. Main thread
// only; every quad is drawn from memory.
#pragma once

#include <cstdint>

#include "device/d3d/d3d_application.h"
#include "platform/kernel/types.h"

namespace tovrane {
class D3DTexture;
}

namespace tovrane::frontend {

struct CTitleData;
struct CTitleItem;

// A colour factor as a byte: 255 from 1 up, 0 from 0 down, else trunc(f x 255 + 0.5).
std::uint8_t title_colour_byte(float factor);

// One quad: the texture's source rectangle (texture pixels; none: the whole texture) over the
// destination, scaled about its centre and turned by `angle` radians when asked. Without a
// texture the quad is plain colour.
void draw_title_quad(D3DTexture* texture, const D3DFloatRect& destination, const RECT* source, D3DCOLOR colour,
                     float scale_x, float scale_y, float angle);

// What an item's animation records make of it in a state: offset (logical pixels), scale, turn
// (radians) and colour factors.
struct TitleItemPose {
  float dx = 0.0f, dy = 0.0f;
  float sx = 1.0f, sy = 1.0f;
  float turn = 0.0f;
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};
TitleItemPose title_item_pose(const CTitleItem& item, int state);

// The state an item is drawn in: the asked one, or the nearest lower one it has a picture for;
// -1 when it has no normal picture.
int title_drawn_state(const CTitleItem& item, int state);

// Advances every running animation record by `seconds`; a record whose delay and duration have
// passed is finished (its duration becomes 0).
void step_title_anim_clocks(CTitleData& data, double seconds);

// One item in a state (0 normal, 1 hover, 2 pressed) with its hover time and glow alpha (0-255).
void draw_title_item(const CTitleItem& item, double hover_time, int state, int glow_alpha);
// Every item of the current title data on the back buffer, with the effects of effect layer 5
// between item layers 7 and 8; nothing without data.
void draw_title_items();

namespace test {
// The shadow tint is taken from the first shadowed item of a run; tests start a new run.
void ResetTitleShadowTint();
}  // namespace test

}  // namespace tovrane::frontend
