// Round shadows under the battle's actors: every actor adds a textured quad to one shared
// shadow object per frame, and the 3D part draws all collected quads in one indexed draw during
// the field's shadow pass, darkening the ground with subtractive blending.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/graphic/vertices.h"
#include "core/scene3d/render_state.h"
#include "device/d3d/graphic_texture.h"

namespace tovrane::core {
namespace SHADOW {

class shadow_t {
 public:
  virtual ~shadow_t() = default;
  virtual void draw(const render::state_t& state) = 0;
  // A frame that draws nothing: what was gathered for the frame is let go as a draw lets it go.
  virtual void skip(const render::state_t& state) = 0;
};

template <class V, class I>
struct indexed_vertices_t {
  V vertices;
  I indices;
};

using vertices_t = std::vector<graphic::textured_vertex_t<graphic::l_vertex_t>>;
using indices_t = std::vector<unsigned short>;

// Draws every live shadow of the list (expired entries go) under subtractive blending, with
// the identity world, no depth writes and no lighting; every state it changes is put back.
void draw_shadow_pass(std::vector<std::weak_ptr<shadow_t>>& shadows, const render::state_t& state);
// The shadow pass of a frame that draws nothing: every live shadow skips, expired entries go.
void skip_shadow_pass(std::vector<std::weak_ptr<shadow_t>>& shadows, const render::state_t& state);

}  // namespace SHADOW

namespace ROUND_SHADOW {

// The alpha a shadow vertex of alpha `alpha` (0 to 255) keeps at `distance` from the eye under
// linear fog from `start` to `end`: trunc((end - distance) / (end - start) x alpha + 0.5), not
// below 0, and never above `alpha`; unchanged when the end is not beyond the start.
std::uint32_t fog_faded_alpha(std::uint32_t alpha, float distance, float start, float end);

// The owner appends triangle-list geometry between draws; a draw draws it once per draw
// stamp and empties the lists (keeping their capacity).
class shadow_t : public SHADOW::shadow_t, public SHADOW::indexed_vertices_t<SHADOW::vertices_t, SHADOW::indices_t> {
 public:
  explicit shadow_t(std::shared_ptr<graphic::texture_t> texture) : texture(std::move(texture)) {}
  void draw(const render::state_t& state) override;
  void skip(const render::state_t& state) override;

  std::int32_t draw_calls = -1;
  std::shared_ptr<graphic::texture_t> texture;
  std::uint32_t last_stamp = 0xFFFFFFFFu;

 private:
  // The vertices with their alpha faded by their fog distance; false when fog does not fade.
  bool fade_by_fog(const render::state_t& state);
  void draw_geometry(const SHADOW::vertices_t& vertices) const;

  SHADOW::vertices_t scratch_;
};

}  // namespace ROUND_SHADOW
}  // namespace tovrane::core
