// The battle radar: the floor's map (drawn by the floor model) with a marker for every unit on
// it, and ripples that ping some kinds of unit once a second. Mode 1 hides it, mode 2 shows the
// small map in the corner, mode 3 the large map fitted to the screen. The radar's units are the
// presentation's actors: an actor's kind is its marker's while the marker shows (0 otherwise),
// a live radar-hide token leaves it out, its cell is the marker's cached cell, and the actor
// table's generation is the list's version. A draw node and an advance node of the battle's
// core, held by the cockpit; switching modes never ends it. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "battle/stratum/grid_types.h"
#include "core/node/advancer.h"
#include "core/node/draw_node.h"
#include "core/node/pre_shared.h"
#include "gui/widget/widget_draw.h"

namespace tovrane::graphic {
class texture_t;
}

namespace tovrane::Interface {

class implement_t;
class actor_t;

// One marker kind's look. Pictures are quarters of "battle\radar": 0 the ripple ring (top
// left), 1 top right, 2 bottom left, 3 bottom right.
struct radar_marker_t {
  D3DCOLOR colour = 0;
  float size = 0.0f;           // in cells
  std::int32_t ping_limit = 0;  // 0 none, radar_unlimited_pings without end
  std::int32_t picture = 0;
  bool blink = false;
};

inline constexpr std::int32_t radar_unlimited_pings = 0x7fffffff;

struct radar_ripple_t {
  std::weak_ptr<actor_t> unit;
  double age = 0.0;
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};  // the unit's last known position
  horizontal_t<int> cell{0, 0};             // and its cell
  std::int32_t kind = 0;
};

class radar_t : public draw::node_t, public advancer::node_t, public pre_shared::enable_pre_shared_from_this<radar_t> {
 public:
  static constexpr draw::priority_id draw_priority = 0x7fff8009;
  static constexpr std::int32_t kind_count = 14;
  // At most this many quads in the one indexed draw (16-bit indices).
  static constexpr std::size_t max_quads = 16384;

  // Reads the cell sizes from the battle configuration (entries 73, 75 and 74; one that is not
  // a positive number, or beyond 256 pixels or the whole screen, takes its default) and joins
  // the core's draw and advance lists; hidden (mode 1).
  radar_t(const std::weak_ptr<radar_t>& self, implement_t& owner);

  std::int32_t mode() const { return mode_; }
  float cell_size() const { return cell_size_; }
  // Shows the radar in `mode` (0 counts as 2) and redraws the floor's map at its cell size.
  void rebuild(std::int32_t mode);
  // The ping counter of a marker kind back to 0; nothing for a kind outside the table.
  void clear_pings(std::int32_t kind);

  // On running frames while not frozen: the ping clock, the ripples' ages and the blink clock.
  void advance(const advancer::state_t& state) override;
  // Skipped while frozen or hidden: the floor map, then the markers and ripples in one draw.
  void draw(const draw::state_t& state) override;
  // A frame that draws nothing: the floor map's place, the pings and the ripples as a draw
  // keeps them.
  void skip(const draw::state_t& state) override;

  // The marker table (kind 0 draws nothing).
  static const std::array<radar_marker_t, kind_count>& markers();
  // The large map's cell size for a grid: the nearest whole number (ties to even) of the
  // smallest of 1280 / width x share, 720 / height x share and the limit; the limit for an
  // empty grid.
  static float large_cell_size(std::int32_t width, std::int32_t height, float share, float limit);
  // A blinking marker's opacity byte at the blink clock.
  static std::uint32_t blink_alpha(std::uint32_t alpha, double blink_clock);
  // A ripple's opacity byte and its size in marker sizes at its age.
  static std::uint32_t ripple_alpha(double age);
  static double ripple_scale(double age);

  // The last draw's geometry (quads of four vertices: top left, top right, bottom left,
  // bottom right).
  const std::vector<widget::textured_vertex_t>& vertices() const { return vertices_; }
  const std::vector<std::uint16_t>& indices() const { return indices_; }
  const std::deque<radar_ripple_t>& ripples() const { return ripples_; }

  std::array<std::int32_t, kind_count> ping_counters{};
  bool frozen = false;
  double ping_clock = 10.0;  // the first draw pings
  double blink_clock = 0.0;

 private:
  struct map_place_t {
    float origin_x, origin_y, cell;
  };
  // The frame's markers and ripples (the pings they start); false without a map.
  bool build_geometry();
  bool place_map(map_place_t& place) const;
  void refresh_units();
  void add_quad(float left, float top, float right, float bottom, D3DCOLOR colour, std::int32_t picture);
  void add_markers(const map_place_t& place, bool ping);
  void add_ripples(const map_place_t& place);
  void render();

  implement_t* owner_;
  std::int32_t mode_ = 1;
  float cell_size_ = 0.0f;
  float small_cell_, large_limit_, large_share_;
  std::shared_ptr<graphic::texture_t> texture_;
  std::vector<std::weak_ptr<actor_t>> units_;
  std::int64_t units_version_ = -1;  // none yet
  std::deque<radar_ripple_t> ripples_;
  std::vector<widget::textured_vertex_t> vertices_;
  std::vector<std::uint16_t> indices_;
};

// The radar of a presentation, listed with its core.
std::shared_ptr<radar_t> make_radar(implement_t& owner);

}  // namespace tovrane::Interface
