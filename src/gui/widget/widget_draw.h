// What the engine widgets' draw slots share: alpha scaling of a colour, placing corner points
// as pre-transformed vertices under the draw state, and drawing one fan of them with the
// device's vertex format and stage-0 texture put back afterwards.
#pragma once

#include <cstdint>
#include <memory>

#include "core/node/draw_state.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::graphic {
class texture_t;
}

namespace tovrane::widget {

struct plain_vertex_t {
  float x, y, z, rhw;
  D3DCOLOR color;
};
static_assert(sizeof(plain_vertex_t) == 20);

struct textured_vertex_t {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
static_assert(sizeof(textured_vertex_t) == 28);

inline constexpr DWORD kPlainFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;                   // 0x44
inline constexpr DWORD kTexturedFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 0x144

// The colour under the widget's alpha times the state's: exactly 1.0 keeps it; otherwise the
// alpha byte times the product, truncated and clamped to 0-255, over the same red, green, blue.
D3DCOLOR scale_alpha(D3DCOLOR color, double widget_alpha, double state_alpha);
// Whether a colour is drawn at all: its alpha byte is not 0.
inline bool visible(const D3DCOLOR color) { return color >= 0x01000000u; }

// True when the state's transform is the shared identity (no transform at all).
bool is_shared_view(const draw::state_t& state);

// The corner points through the state's transform (copied for the shared identity), rounded
// to whole pixels halves to even when `snap`, then moved 0.5 up and left; rhw 1.
void place_vertices(const draw::state_t& state, const D3DXVECTOR3* corners, plain_vertex_t* out, int count,
                    bool snap);
void place_vertices(const draw::state_t& state, const D3DXVECTOR3* corners, textured_vertex_t* out, int count,
                    bool snap);

// One triangle fan of `count` vertices with FVF 0x44 and no texture on stage 0.
void draw_plain_fan(const plain_vertex_t* vertices, int count);
// One triangle fan of `count` vertices with FVF 0x144 and the texture on stage 0 (none when
// empty).
void draw_textured_fan(const textured_vertex_t* vertices, int count,
                       const std::shared_ptr<graphic::texture_t>& texture);

}  // namespace tovrane::widget
