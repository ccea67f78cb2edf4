/*
 * Builds the ribbon that two moving points leave behind and draws it as a triangle strip. sample()
 * records the points' positions, update() ages the samples by growing, fading and texturing them,
 * and render() draws what is still alive. `samples` and the two strips run in parallel: sample i
 * owns vertices 2i and 2i + 1 in both, so additions and removals must touch all three. Samples
 * before `first_live` have faded and wait for drop_faded() to remove them. The coloured and the
 * white strip share their shape and alpha and differ in colour.
 */
#include "puppet/attachments/trail.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/graphic/blend.h"
#include "core/graphic/saved_states.h"
#include "core/graphic/stage0_texture.h"
#include "core/scene3d/render_state.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/texture.h"
#include "puppet/definitions/events.h"
#include "puppet/loading/texture_list.h"
#include "tlib/easing.h"
#include "tlib/files/file_names.h"

namespace tovrane::puppet {
namespace {

constexpr int kTrailBitmapFileKind = 17;
constexpr std::int32_t kTrailLayer = 4;
constexpr std::size_t kReservedSamples = 50;
// The live samples a trail keeps at most: a new one beyond lets the oldest go. Each update walks
// every live sample, so a rate and fade from a definition must not make them unbounded.
constexpr std::size_t kMostLiveSamples = 512;
constexpr DWORD kColouredFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// `alpha` must lie in 0 to 255, as higher bits would be lost in the shift; the colour's own alpha
// is replaced.
std::uint32_t with_alpha(const std::uint32_t colour, const std::int32_t alpha) {
  return (colour & 0xFFFFFFu) | static_cast<std::uint32_t>(alpha) << 24;
}

}  // namespace

// Wrapping is needed just along the trail, and only when the texture repeats. Modes 1 and 3 run
// along u, the others along v: mode 1 with a repeat of 3 gives wrap for u and clamp for v.
std::pair<DWORD, DWORD> trail_address_modes(const std::uint32_t uv_mode, const float uv_repeat) {
  const bool wrap = uv_repeat > 1.0f;
  const bool along_u = (uv_mode & 3u) == 1 || (uv_mode & 3u) == 3;
  return {wrap && along_u ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP, wrap && !along_u ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP};
}

texture_ptr_t load_trail_texture(const wstring_t& name) {
  static std::unordered_map<wstring_t, std::weak_ptr<D3DTexture>, wide_key_hash> cache;
  if (name.empty()) return nullptr;
  // The cache holds weak pointers, so a texture goes with its last trail. A load that gave null is
  // stored like an expired entry and tried again on the next call.
  std::weak_ptr<D3DTexture>& entry = cache[name];
  if (texture_ptr_t alive = entry.lock()) return alive;
  texture_ptr_t loaded = load_puppet_texture(CreateFileName(ResourceFileNames, kTrailBitmapFileKind, name.c_str()));
  entry = loaded;
  return loaded;
}

implement_t::locus_t::locus_t(std::unique_ptr<locater_t> a, std::unique_ptr<locater_t> b,
                              std::shared_ptr<const locus_param_t> params, texture_ptr_t texture,
                              const std::uint32_t uv_mode, const float uv_repeat)
    : render::node_t(0, 1.0f),
      params(std::move(params)),
      texture(std::move(texture)),
      uv_mode(uv_mode & 3u),
      uv_repeat(uv_repeat),
      emission_end(this->params->duration) {
  points[0] = std::move(a);
  points[1] = std::move(b);
  samples.reserve(kReservedSamples);
  colour_strip.reserve(2 * kReservedSamples);
  white_strip.reserve(2 * kReservedSamples);
}

implement_t::locus_t::~locus_t() = default;

// Can only bring the end forward. Samples already taken go on fading, so the trail runs out
// instead of vanishing.
void implement_t::locus_t::end_emission() { emission_end = std::min(emission_end, clock); }

void implement_t::locus_t::sample(const double step) {
  if (!(clock < emission_end)) return;
  // A zero step would repeat the last position, so it adds a sample just when there is none yet.
  if (step <= 0.0 && !samples.empty()) return;
  const D3DXVECTOR3* ends[2] = {points[0] ? points[0]->position() : nullptr,
                                points[1] ? points[1]->position() : nullptr};
  if (ends[0] == nullptr && ends[1] == nullptr) return;
  // With a single locater both ends coincide: the length is 0, and the zero direction avoids a
  // division by it.
  const D3DXVECTOR3 a = ends[0] != nullptr ? *ends[0] : *ends[1];
  const D3DXVECTOR3 b = ends[1] != nullptr ? *ends[1] : a;
  D3DXVECTOR3 between = b - a;
  const float length = D3DXVec3Length(&between);
  D3DXVECTOR3 direction(0.0f, 0.0f, 0.0f);
  if (length > 0.0f) direction = between / length;
  if (samples.size() - static_cast<std::size_t>(first_live) >= kMostLiveSamples) {
    // Gives up the oldest live sample even if it is still visible, making room for the new one.
    ++first_live;
    drop_faded();
  }
  // The clock at this moment fixes the sample's place along the texture; it does not change later.
  samples.push_back({direction, length, 0.0, 0.0, clock});
  const auto vertex = [](const D3DXVECTOR3& at, const std::uint32_t colour) {
    vertex_t made{};
    made.x = at.x;
    made.y = at.y;
    made.z = at.z;
    made.diffuse = colour;
    return made;
  };
  colour_strip.push_back(vertex(a, params->colour));
  colour_strip.push_back(vertex(b, params->colour));
  white_strip.push_back(vertex(a, 0xFFFFFFFFu));
  white_strip.push_back(vertex(b, 0xFFFFFFFFu));
}

bool implement_t::locus_t::update(const double step) {
  // No time has passed, so nothing ages and the trail is reported as still running.
  if (step <= 0.0) return true;
  clock += step;
  const locus_param_t& p = *params;
  const double newest = samples.empty() ? 0.0 : samples.back().time;
  const auto colour_alpha = static_cast<std::int32_t>(p.colour >> 24);
  bool fading = false;
  std::int32_t live = static_cast<std::int32_t>(samples.size());
  for (std::size_t i = static_cast<std::size_t>(first_live); i < samples.size(); ++i) {
    sample_t& s = samples[i];
    vertex_t* const coloured = &colour_strip[2 * i];
    vertex_t* const white = &white_strip[2 * i];
    // Along the trail from the oldest sample (0) to the newest (1).
    const double ratio = newest != 0.0 ? s.time / newest : 0.0;
    // The ratio is the sample's time over the newest one's: with times 0.5 and 1.0 and a repeat of
    // 2, u is 1 and 2. It shifts as newer samples arrive, so the coordinates of live samples are
    // rewritten on each update.
    const auto u = static_cast<float>(ratio * uv_repeat);
    float coordinates[2][2];
    switch (uv_mode) {
      case 1: coordinates[0][0] = u, coordinates[0][1] = 0.0f, coordinates[1][0] = u, coordinates[1][1] = 1.0f; break;
      case 2:
        coordinates[0][0] = 1.0f, coordinates[0][1] = 1.0f - u, coordinates[1][0] = 0.0f, coordinates[1][1] = 1.0f - u;
        break;
      case 3:
        coordinates[0][0] = 1.0f - u, coordinates[0][1] = 1.0f, coordinates[1][0] = 1.0f - u, coordinates[1][1] = 0.0f;
        break;
      default: coordinates[0][0] = 0.0f, coordinates[0][1] = u, coordinates[1][0] = 1.0f, coordinates[1][1] = u; break;
    }
    for (int end = 0; end < 2; ++end) {
      coloured[end].u = white[end].u = coordinates[end][0];
      coloured[end].v = white[end].v = coordinates[end][1];
    }
    if (s.growth < 1.0) {
      // Growth runs from 0 to 1 over `growth_time`; a time of zero or less finishes it in one
      // step.
      s.growth = p.growth_time > 0.0 ? std::min(1.0, s.growth + step / p.growth_time) : 1.0;
      const double scale =
          p.growth_scale == 1.0f ? 1.0 : ease_curve(static_cast<std::uint32_t>(p.growth_easing), s.growth) *
                                                 (p.growth_scale - 1.0) + 1.0;
      // The width goes from 1 to `growth_scale` times the sampled length: a scale of 3 at an eased
      // 0.5 gives 2. The first vertex stays put and the second is placed anew from it, so no error
      // accumulates.
      const float reach = s.length * static_cast<float>(scale);
      for (vertex_t* strip : {coloured, white}) {
        strip[1].x = strip[0].x + s.direction.x * reach;
        strip[1].y = strip[0].y + s.direction.y * reach;
        strip[1].z = strip[0].z + s.direction.z * reach;
      }
    }
    if (s.fade < 1.0) {
      s.fade = p.fade_time > 0.0 ? s.fade + step / p.fade_time : 1.0;
      std::uint32_t colour = 0, highlight = 0;
      if (s.fade < 1.0) {
        // The first sample still fading marks the start of the live range. This works because
        // samples share one fade time and older ones are always at least as far on; if none is
        // left, `live` stays at the sample count.
        if (!fading) live = static_cast<std::int32_t>(i);
        fading = true;
        const double eased = ease_curve(static_cast<std::uint32_t>(p.fade_easing), s.fade);
        const double value = (1.0 - eased) * colour_alpha + 0.5;
        // Rounded and then limited, so with_alpha() gets a byte whatever the curve yields: alpha
        // 200 at an eased 0.25 gives 150.
        const std::int32_t alpha = value >= 255.0 ? 255 : (value > 0.0 ? static_cast<std::int32_t>(value) : 0);
        colour = with_alpha(p.colour, alpha);
        highlight = with_alpha(0xFFFFFFu, alpha);
      }
      coloured[0].diffuse = coloured[1].diffuse = colour;
      white[0].diffuse = white[1].diffuse = highlight;
    }
  }
  first_live = live;
  drop_faded();
  // False once emission is over and the last sample has faded, which tells the caller that the
  // trail is finished.
  return fading || clock < emission_end;
}

void implement_t::locus_t::drop_faded() {
  const auto faded = static_cast<std::size_t>(first_live);
  // Erasing from the front moves the rest, so it waits until at least half has faded: of 100
  // samples, 49 faded ones stay and 50 are removed. The arrays thus stay below twice the live
  // count.
  if (faded == 0 || faded * 2 < samples.size()) return;
  samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(faded));
  colour_strip.erase(colour_strip.begin(), colour_strip.begin() + static_cast<std::ptrdiff_t>(2 * faded));
  white_strip.erase(white_strip.begin(), white_strip.begin() + static_cast<std::ptrdiff_t>(2 * faded));
  first_live = 0;
}

void implement_t::locus_t::render(const render::state_t& pass) {
  if (pass.layer != kTrailLayer || pass.reserved != 0) return;
  const std::size_t first = 2 * static_cast<std::size_t>(first_live);
  // A strip needs three vertices, which here means two live samples. The check also keeps `count -
  // 2` below from wrapping around.
  if (colour_strip.size() < first + 3) return;
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!device) return;
  const auto count = static_cast<UINT>(colour_strip.size() - first);
  const auto [address_u, address_v] = trail_address_modes(uv_mode, uv_repeat);
  // Depth is tested but not written, so solid things in front hide the trail while it does not
  // block what is drawn later. Culling is off because the ribbon can turn either side to the view.
  const graphic::scoped_states_t states{
      graphic::render_setting(D3DRS_LIGHTING, FALSE),
      graphic::render_setting(D3DRS_ZENABLE, TRUE),
      graphic::render_setting(D3DRS_ZWRITEENABLE, FALSE),
      graphic::render_setting(D3DRS_ALPHATESTENABLE, TRUE),
      graphic::render_setting(D3DRS_ALPHAREF, 16),
      graphic::render_setting(D3DRS_CULLMODE, D3DCULL_NONE),
      graphic::sampler_setting(0, D3DSAMP_ADDRESSU, address_u),
      graphic::sampler_setting(0, D3DSAMP_ADDRESSV, address_v),
      graphic::sampler_setting(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR),
      graphic::sampler_setting(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR)};
  const graphic::blend_restorer_t<graphic::raw_blend_ex_t> blend;
  const auto draw = [&](const std::vector<vertex_t>& strip) {
    // A strip of n vertices makes n - 2 triangles: 10 live samples give 20 vertices and 18
    // triangles.
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, count - 2, strip.data() + first, sizeof(vertex_t));
  };
  if (texture && texture->texture != nullptr) {
    const graphic::scoped_stage0_texture_t stage(texture->texture);
    const graphic::scoped_fvf_t fvf(graphic::kTexturedLitFvf);
    // The order matters: the coloured strip goes down first, then the white one over it with the
    // other preset. Each is drawn twice.
    graphic::raw_blend_ex_presets()[1]->apply();
    draw(colour_strip);
    draw(colour_strip);
    graphic::raw_blend_ex_presets()[2]->apply();
    draw(white_strip);
    draw(white_strip);
    return;
  }
  const graphic::scoped_stage0_texture_t stage(nullptr);
  // This format has no texture coordinates, but the stride remains the full vertex size, so the
  // device steps over them.
  const graphic::scoped_fvf_t fvf(kColouredFvf);
  graphic::raw_blend_ex_presets()[2]->apply();
  draw(colour_strip);
}

}  // namespace tovrane::puppet
