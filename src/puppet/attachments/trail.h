// Trails: ribbons between two points of a puppet (or of an accessory's model), sampled while
// the animation that began them plays and fading behind the swing. Each is a render node of
// the scene, drawn in the 3D layer 4.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "core/graphic/vertices.h"
#include "core/node/render_node.h"
#include "device/d3d/graphic_texture.h"
#include "platform/d3dx/d3dx9_math.h"
#include "puppet/implement/implement.h"
#include "puppet/locaters/locater.h"

namespace tovrane::puppet {

struct implement_t::locus_t final : render::node_t {
  using vertex_t = graphic::textured_vertex_t<graphic::l_vertex_t>;
  struct sample_t {
    D3DXVECTOR3 direction;  // from end A toward end B, normalised
    float length;
    double growth = 0.0;  // progress 0 to 1
    double fade = 0.0;    // progress 0 to 1
    double time;          // the trail's clock when taken
  };

  locus_t(std::unique_ptr<locater_t> a, std::unique_ptr<locater_t> b, std::shared_ptr<const locus_param_t> params,
          texture_ptr_t texture, std::uint32_t uv_mode, float uv_repeat);
  ~locus_t();

  void render(const render::state_t& pass) override;

  // Takes a sample of both ends while the clock is below the emission end (a step of 0 only
  // for the first sample); beyond 512 live samples the oldest goes.
  void sample(double step);
  // Moves the clock on: texture coordinates, growth and fade. False once every sample has
  // faded and the emission has ended.
  bool update(double step);
  // The animation that sampled the trail has ended: no sample follows.
  void end_emission();

  std::unique_ptr<locater_t> points[2];
  std::shared_ptr<const locus_param_t> params;
  texture_ptr_t texture;
  std::uint32_t uv_mode;
  float uv_repeat;
  double clock = 0.0;
  double emission_end;
  std::vector<sample_t> samples;
  std::vector<vertex_t> colour_strip, white_strip;  // two vertices (A, B) per sample
  std::int32_t first_live = 0;

 private:
  // Forgets the faded samples at the front once they are half of the storage.
  void drop_faded();
};

struct implement_t::trails_t {
  std::deque<std::shared_ptr<locus_t>> list;
  texture_ptr_t default_texture;
  std::uint32_t default_uv_mode = 0;
  float default_uv_repeat = 1.0f;
  bool defaults_loaded = false;
};

// Sampler 0's address modes (U, V) for a trail: clamped, except that the coordinate along the
// trail wraps when the texture repeats along it (U for modes 1 and 3, V for 0 and 2).
std::pair<DWORD, DWORD> trail_address_modes(std::uint32_t uv_mode, float uv_repeat);

// The texture of `name` (bitmap kind), shared with every trail that asks for it while one lives.
texture_ptr_t load_trail_texture(const wstring_t& name);

}  // namespace tovrane::puppet
