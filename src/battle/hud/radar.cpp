// The radar: its modes and cell sizes, its clocks, the marker and ripple geometry and the one
// indexed draw of it.
#include "battle/hud/radar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/shell_state.h"
#include "battle/hud/cockpit.h"
#include "battle/presentation/actor/actor.h"
#include "battle/presentation/facade/interface.h"
#include "battle/rogue/rogue_map.h"
#include "battle/stratum/floor.h"
#include "battle/system/system.h"
#include "core/scene/core.h"
#include "data/config/bt_config.h"
#include "device/d3d/graphic_texture.h"
#include "device/d3d/shell_globals.h"
#include "gui/menu2/base/device_states.h"
#include "gui/menu2/base/draw_scopes.h"
#include "gui/menu2/resources/frame_pictures.h"
#include "tlib/files/file_names.h"
#include "tlib/rounding.h"

namespace tovrane::Interface {
namespace {

// Draws the battle's radar over the floor's own map: a coloured marker for an actor with a shown
// kind, and rings that spread from some of them. Rebuilding chooses the mode and cell size and has
// the floor's map built to match; advancing moves the clocks and ages the rings. Drawing lets the
// map draw first, since the place it leaves behind positions the markers, then fills one vertex
// and index list and sends it in a single call. A skipped frame does the same bookkeeping without
// output, so pings and rings keep their timing. The marker table, indexed by kind, supplies
// colour, size, picture, blinking and ping limit throughout.
constexpr std::int32_t small_cell_entry = 73, large_limit_entry = 75, large_share_entry = 74;
constexpr float default_small_cell = 5.0f, default_large_limit = 8.0f, default_large_share = 0.75f;
constexpr std::int32_t hidden_mode = 1, small_mode = 2, large_mode = 3;
// The upper left quarter of the marker sheet, used for the ripples.
constexpr std::int32_t ring_picture = 0;
// Half a marker's side as a share of its size in cells: size 0.75 on 8-pixel cells gives 0.75 x
// 0.725 x 8 = 4.35, rounded to 4 pixels each way from the centre.
constexpr float marker_extent = 0.725f;
// Cell sizes beyond this (logical pixels) make no sense on a 1280 x 720 screen.
constexpr float largest_cell = 256.0f;

// A configured size or share: the default for one that is not a positive number up to `most`.
float positive_setting(const std::int32_t entry, const float fallback, const float most) {
  const float value = btconfig_float(entry, fallback);
  // A NaN fails both comparisons and so ends at the default too.
  return value > 0.0f && value <= most ? value : fallback;
}

// The kind an actor shows on the radar: its marker's while the marker is shown, else 0.
std::int32_t radar_kind_of(const actor_t& actor) {
  const marker_t& marker = actor.marker_state;
  // The range check matters beyond display: the result indexes the marker table and the ping
  // counters. 0 means that no marker is drawn.
  if (!marker.shown || marker.marker <= 0 || marker.marker >= radar_t::kind_count) return 0;
  return marker.marker;
}

bool radar_suppressed(const actor_t& actor) {
  const std::vector<std::weak_ptr<const void>>& hide = actor.marker_state.radar_hide;
  // One living token is enough to hide the actor. Expired tokens are merely passed over here, not
  // removed.
  return std::any_of(hide.begin(), hide.end(), [](const std::weak_ptr<const void>& token) { return !token.expired(); });
}

bool radar_cell_known(const actor_t& actor) {
  // The smallest integer stands for a cell not yet set; without this check it would be turned into
  // a position far off the screen.
  constexpr std::int32_t none = std::numeric_limits<std::int32_t>::min();
  return actor.marker_state.cell_x != none && actor.marker_state.cell_y != none;
}

stratum::floor_t* radar_floor(const implement_t& owner) {
  // Checks the whole chain down to the map, so a caller with a non-null result may use mapRef
  // directly. The pointer is borrowed from the battle system.
  stratum::floor_t* const floor = owner.system != nullptr ? owner.system->floor.floor.get() : nullptr;
  return floor != nullptr && floor->mapRef != nullptr ? floor : nullptr;
}

}  // namespace

// A row holds colour, size in cells, ping limit, picture and blinking, and its position is the
// kind. Row 0 is a placeholder, since kind 0 is skipped before drawing. A limit of 0 means no
// ripples.
const std::array<radar_marker_t, radar_t::kind_count>& radar_t::markers() {
  static const std::array<radar_marker_t, kind_count> table = {{
      {0, 0.0f, 0, 0, false},
      {0xff00ff00, 1.25f, 4, 1, false},
      {0xffffc000, 0.75f, 0, 2, false},
      {0xff00ff00, 0.75f, 0, 2, false},
      {0xff00ff00, 0.75f, 0, 3, false},
      {0x60ff8000, 0.75f, 0, 1, false},
      {0xffff8000, 0.75f, 0, 1, false},
      {0xffff0000, 0.75f, 0, 1, false},
      {0xffff0000, 0.75f, radar_unlimited_pings, 1, false},
      {0xffff0000, 0.75f, 0, 1, false},
      {0xffff0000, 2.0f, 0, 1, false},
      {0xffff0000, 3.0f, 0, 1, false},
      {0xffffffff, 0.75f, 0, 1, false},
      {0xffffffff, 1.25f, 4, 1, true},
  }};
  return table;
}

float radar_t::large_cell_size(const std::int32_t width, const std::int32_t height, const float share,
                               const float limit) {
  if (width <= 0 || height <= 0) return limit;  // an empty grid gives no fit to divide by
  // The tightest of three limits wins: the share of the width, the share of the height and the
  // configured limit. For a 200 x 100 grid with share 0.75 and limit 8 these are 4.8, 5.4 and 8,
  // so the cell becomes 5 pixels after rounding.
  const float fitted = std::min({1280.0f / static_cast<float>(width) * share,
                                 720.0f / static_cast<float>(height) * share, limit});
  return round_even_float(fitted);
}

std::uint32_t radar_t::blink_alpha(const std::uint32_t alpha, const double blink_clock) {
  // The absolute cosine makes one blink last pi / 3, about 1.05 seconds. An alpha of 255 is full
  // at 0 s, 18 at 0.5 s and close to 0 shortly after.
  const double shown = std::trunc(static_cast<double>(alpha) * std::fabs(std::cos(3.0 * blink_clock)));
  return static_cast<std::uint32_t>(std::min(255.0, shown));
}

std::uint32_t radar_t::ripple_alpha(const double age) {
  // Falls slowly at first and faster later: 192 at birth, 152 at half a second and near 32 when
  // the ripple is dropped. The clamp keeps the conversion to unsigned in range for greater ages.
  return static_cast<std::uint32_t>(std::clamp(std::trunc(192.0 - 160.0 * age * age), 0.0, 255.0));
}

// Grows evenly from 1.1 at birth through 2.8 at half a second towards 4.5 at one second.
double radar_t::ripple_scale(const double age) { return age * 3.4 + 1.1; }

// The three settings are read once here, so a later configuration change does not reach an
// existing radar.
radar_t::radar_t(const std::weak_ptr<radar_t>& self, implement_t& owner)
    : draw::node_t(draw_priority, 1.0f),
      advancer::node_t(0),
      owner_(&owner),
      small_cell_(positive_setting(small_cell_entry, default_small_cell, largest_cell)),
      large_limit_(positive_setting(large_limit_entry, default_large_limit, largest_cell)),
      large_share_(positive_setting(large_share_entry, default_large_share, 1.0f)) {
  if (const std::shared_ptr<radar_t> me = self.lock(); me && owner.core != nullptr) {
    owner.core->draw_list().add(std::static_pointer_cast<draw::node_t>(me));
    owner.core->advance_list().add(std::static_pointer_cast<advancer::node_t>(me));
  }
}

std::shared_ptr<radar_t> make_radar(implement_t& owner) { return pre_shared::make<radar_t>(owner); }

void radar_t::rebuild(const std::int32_t mode) {
  record_cockpit_call("radar rebuild " + std::to_string(mode));
  // Mode 0 is taken as the small radar. Modes other than small and large end with a cell size of 0
  // below.
  mode_ = mode == 0 ? small_mode : mode;
  stratum::floor_t* const floor = radar_floor(*owner_);
  if (mode_ == small_mode) {
    cell_size_ = small_cell_;
  } else if (mode_ == large_mode) {
    // Without a floor there is no grid to fit, so the limit itself serves as the size.
    cell_size_ = floor != nullptr ? large_cell_size(floor->mapRef->tipW, floor->mapRef->tipH, large_share_, large_limit_)
                                  : large_limit_;
  } else {
    cell_size_ = 0.0f;
  }
  // The floor's map follows the cell size; a hidden radar keeps the textures it has.
  if (floor == nullptr || cell_size_ <= 0.0f) return;
  // The map is built with whole pixels, so a fractional small cell size is cut: 5.5 builds with 5.
  floor->mapRef->BuildRadar(static_cast<std::int32_t>(cell_size_), true);
  floor->mapRef->RedrawOpenMap();
}

void cockpit_t::rebuild_radar(const std::int32_t mode) {
  // Made on first use and then kept, so ping counts and clocks survive a change of mode.
  if (!radar) radar = make_radar(*owner);
  radar->rebuild(mode);
}

void radar_t::clear_pings(const std::int32_t kind) {
  if (kind < 0 || kind >= kind_count) return;
  // Lets a kind with a limit ping again from the start. The count belongs to the kind, not to one
  // actor: two actors of a kind limited to four use it up in two rounds.
  ping_counters[static_cast<std::size_t>(kind)] = 0;
}

void radar_t::advance(const advancer::state_t& state) {
  // Freezing or a stopped frame halts blinking, pinging and ripple growth together, so they
  // continue where they left off.
  if (frozen || !state.running) return;
  ping_clock += state.delta;
  // Ripples are only aged here; those past their second are removed when the geometry is next
  // built.
  for (radar_ripple_t& ripple : ripples_) ripple.age += state.delta;
  blink_clock += state.delta;
}

void radar_t::draw(const draw::state_t& /*state*/) {
  if (frozen || mode_ == hidden_mode) return;
  stratum::floor_t* const floor = radar_floor(*owner_);
  // Must come before the geometry: the markers belong on top of the map, and place_map() reads the
  // position and scale the map holds after this call.
  if (floor != nullptr) floor->mapRef->DrawRadar(cell_size_, mode_ == large_mode ? 1 : 0);
  if (!texture_) {
    const WCHAR* const path = CreateFileName(ResourceFileNames, menu2::kPictureFileKind, u"battle\\radar");
    texture_ = graphic::make_file_texture(path);
  }
  if (build_geometry()) render();
}

void radar_t::skip(const draw::state_t& /*state*/) {
  if (frozen || mode_ == hidden_mode) return;
  stratum::floor_t* const floor = radar_floor(*owner_);
  // Places the map without drawing it, so that the geometry below still works with current
  // numbers.
  if (floor != nullptr) floor->mapRef->PlaceRadar(cell_size_, mode_ == large_mode ? 1 : 0);
  // The result is ignored because nothing is rendered. The call still matters: it starts due
  // ripples, counts pings and drops finished ripples.
  build_geometry();
}

bool radar_t::build_geometry() {
  refresh_units();
  const bool ping = ping_clock >= 1.0;
  // Reset to 0 rather than lowered by 1, so a long frame gives one ping and not several in a row.
  // The ping is used up even when no map can be placed.
  if (ping) ping_clock = 0.0;
  vertices_.clear();
  indices_.clear();
  map_place_t place{};
  if (!place_map(place)) return false;
  // Markers go first so that a ripple started by this ping appears in the same frame, and the
  // rings lie over the markers.
  add_markers(place, ping);
  add_ripples(place);
  return true;
}

// Where the floor's map lies in back-buffer pixels, from its last drawing; false without a map.
bool radar_t::place_map(map_place_t& place) const {
  const stratum::floor_t* const floor = radar_floor(*owner_);
  if (floor == nullptr) return false;
  const ROGUE::CRogueMap& map = *floor->mapRef;
  const RECT& r = ShellGlobals().ScreenRect;
  // Dividing the free space by 2 centres the map, by 1 pushes it to the right and bottom edges.
  // With a 1280-pixel screen and an 800-pixel map the origin is at 240 or 480 from the left edge.
  const float d = map.drawMode != 0 ? 2.0f : 1.0f;
  place.origin_x = (static_cast<float>(r.right - r.left) - map.drawW) / d + static_cast<float>(r.left);
  place.origin_y = (static_cast<float>(r.bottom - r.top) - map.drawH) / d + static_cast<float>(r.top);
  place.cell = static_cast<float>(map.cellPixels) * map.drawScale;
  return true;
}

// The actors again, kinds ascending so that higher kinds draw later, when the table changed.
void radar_t::refresh_units() {
  // The list is rebuilt only when the owner's generation changes. A marker kind that changes in
  // between shows at once, since it is read again while drawing, but its place in the order stays.
  if (units_version_ == owner_->generation) return;
  units_version_ = owner_->generation;
  std::vector<std::pair<std::int32_t, std::weak_ptr<actor_t>>> listed;
  for (const auto& [unit, actor] : owner_->actors)
    if (actor) listed.emplace_back(radar_kind_of(*actor), actor);
  // A stable sort keeps the table's order within a kind, so overlapping markers of one kind do not
  // swap places between rebuilds.
  std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  units_.clear();
  for (auto& [kind, actor] : listed) units_.push_back(std::move(actor));
}

void radar_t::add_quad(const float left, const float top, const float right, const float bottom,
                       const D3DCOLOR colour, const std::int32_t picture) {
  // Quads beyond the limit are dropped silently. As markers are added first, ripples are the first
  // to go without.
  if (vertices_.size() / 4 >= max_quads) return;
  // The sheet holds two by two pictures counted row by row: picture 2 starts at (0, 0.5), picture
  // 3 at (0.5, 0.5).
  const float u = static_cast<float>(picture % 2) * 0.5f, v = static_cast<float>(picture / 2) * 0.5f;
  const auto n = static_cast<std::uint16_t>(vertices_.size());
  vertices_.push_back({left, top, 0.0f, 1.0f, colour, u, v});
  vertices_.push_back({right, top, 0.0f, 1.0f, colour, u + 0.5f, v});
  vertices_.push_back({left, bottom, 0.0f, 1.0f, colour, u, v + 0.5f});
  vertices_.push_back({right, bottom, 0.0f, 1.0f, colour, u + 0.5f, v + 0.5f});
  // The two triangles run in opposite directions around the quad, which is why render() must turn
  // culling off.
  for (const std::uint16_t at : {0, 1, 3, 0, 2, 3}) indices_.push_back(static_cast<std::uint16_t>(n + at));
}

void radar_t::add_markers(const map_place_t& place, const bool ping) {
  for (const std::weak_ptr<actor_t>& listed : units_) {
    const std::shared_ptr<actor_t> actor = listed.lock();
    // Actors that are gone, hidden or without a cell are passed over before the ping step, so they
    // neither start a ripple nor use up a count.
    if (!actor || radar_suppressed(*actor) || !radar_cell_known(*actor)) continue;
    const std::int32_t kind = radar_kind_of(*actor);
    if (kind == 0) continue;
    const radar_marker_t& entry = markers()[static_cast<std::size_t>(kind)];
    const horizontal_t<int> cell{actor->marker_state.cell_x, actor->marker_state.cell_y};
    // The half cell moves from the cell's corner to its centre: cell 3 with 8-pixel cells and an
    // origin of 100 lies at 128.
    const float cx = (static_cast<float>(cell.x) + 0.5f) * place.cell + place.origin_x;
    const float cy = (static_cast<float>(cell.y) + 0.5f) * place.cell + place.origin_y;
    D3DCOLOR colour = entry.colour;
    // Blinking changes the alpha byte alone; the colour bytes stay as the table gives them.
    if (entry.blink) colour = blink_alpha(colour >> 24, blink_clock) << 24 | (colour & 0x00FFFFFFu);
    const float h = round_even_float(entry.size * marker_extent * place.cell);
    add_quad(cx - h, cy - h, cx + h, cy + h, colour, entry.picture);
    if (!ping || entry.ping_limit == 0) continue;
    std::int32_t& pings = ping_counters[static_cast<std::size_t>(kind)];
    if (pings >= entry.ping_limit) continue;
    if (entry.ping_limit != radar_unlimited_pings) ++pings;
    // The ripple takes its own copy of position, cell and kind, so it can finish when the actor is
    // gone and keeps its colour when the actor's kind changes.
    ripples_.push_back({actor, 0.0, actor->position, cell, kind});
  }
}

void radar_t::add_ripples(const map_place_t& place) {
  std::erase_if(ripples_, [](const radar_ripple_t& ripple) { return ripple.age >= 1.0; });
  const bool large = mode_ == large_mode;
  for (radar_ripple_t& ripple : ripples_) {
    if (const std::shared_ptr<actor_t> actor = ripple.unit.lock()) {
      ripple.position = actor->position;
      // While the actor lives the ring follows it; with an unknown cell it stays at the last known
      // one.
      if (radar_cell_known(*actor)) ripple.cell = {actor->marker_state.cell_x, actor->marker_state.cell_y};
    }
    const radar_marker_t& entry = markers()[static_cast<std::size_t>(ripple.kind)];
    // The 0.5 turns the full side into a half: at age 0.5, size 1.25 and 8-pixel cells this is 2.8
    // x 1.25 x 0.5 x 8 = 14 pixels.
    const float h = static_cast<float>(ripple_scale(ripple.age) * entry.size * 0.5) * place.cell;
    const float cx = (static_cast<float>(ripple.cell.x) + 0.5f) * place.cell + place.origin_x;
    const float cy = (static_cast<float>(ripple.cell.y) + 0.5f) * place.cell + place.origin_y;
    const auto far_edge = [large](const float value) { return large ? std::ceil(value) : std::floor(value); };
    const D3DCOLOR colour = ripple_alpha(ripple.age) << 24 | (entry.colour & 0x00FFFFFFu);
    // Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift lines the
    // picture's texels up with the pixels. On the large radar the far edges round outwards, on the
    // small one downwards.
    add_quad(std::floor(cx - h) - 0.5f, std::floor(cy - h) - 0.5f, far_edge(cx + h) - 0.5f, far_edge(cy + h) - 0.5f,
             colour, ring_picture);
  }
}

// One indexed triangle list from memory over the marker sheet, every state put back after.
void radar_t::render() {
  IDirect3DDevice9* const device = GetD3DDevice();
  if (device == nullptr || indices_.empty()) return;
  // Taken before the format is set, so that it has the former one to put back. The holders below
  // need their names: an unnamed one would end, and restore its state, within its own line.
  const menu2::hold_fvf_t fvf;
  device->SetFVF(widget::kTexturedFvf);
  const menu2::texture_filter_holder_t filter(D3DTEXF_LINEAR);
  const menu2::given_sampler_state_t<D3DSAMP_MIPFILTER> mip(D3DTEXF_NONE);
  const menu2::hold_address_u_t address_u(D3DTADDRESS_CLAMP);
  const menu2::hold_address_v_t address_v(D3DTADDRESS_CLAMP);
  const menu2::hold_alpha_test_t alpha_test(FALSE);
  const menu2::hold_alpha_blend_t alpha_blend;
  const menu2::hold_cull_mode_t cull(D3DCULL_NONE);
  scoped_stage_texture_t stage(0);
  stage.set(texture_);
  // The vertices already are screen coordinates, so no transform is set. Their type must match the
  // format set above, and three indices make one triangle.
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices_.size()),
                                 static_cast<UINT>(indices_.size() / 3), indices_.data(), D3DFMT_INDEX16,
                                 vertices_.data(), sizeof(widget::textured_vertex_t));
}

}  // namespace tovrane::Interface
