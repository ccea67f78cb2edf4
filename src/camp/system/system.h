// The camp system: the scene core of one camp visit. It holds the facility shown, the data
// bridge the menus read and change the game data through, the facility's panels and the menus
// that listen for the active party member; it keeps the scene behind the camp moving when the
// facility asks for it and opens the facility's command menu. It runs in the single "Camp"
// process and ends with its last menu. Made only through `make_camp_system_shared`; main
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/scene/core.h"
#include "data/bridge/io_interface.h"

namespace tovrane::camp {

class facilitator_t;
class on_switch_player_t;
class status_viewer_t;
class money_viewer_t;
class balloon_viewer_t;

// The camp system's base without virtual operations.
class pre_system_t {};

// What a menu asks to show for its current row: a panel and whether the balloon's backdrop
// should be dimmed behind it.
struct description_request_t {
  std::shared_ptr<void> panel;
  bool balloon_wanted = false;
};

class system_t : public core::core_t, public pre_system_t {
 public:
  system_t(const std::weak_ptr<system_t>& self, std::shared_ptr<facilitator_t> facility, std::shared_ptr<io_t> io);
  ~system_t() override;

  // The camp never runs faster than real time.
  double fast_forward_rate() const override { return 1.0; }
  virtual void hook() {}

  // Tells every live listener, first to last; expired listeners are erased on the way.
  void notify_switch_player(std::int32_t player);
  // Appends the request's panel to a menu's shown panels (nothing for a null panel) and, when
  // the request wants it and the facility has a balloon, the balloon's backdrop pair.
  void add_description(std::vector<std::shared_ptr<void>>& shown, const description_request_t& request);

  std::shared_ptr<io_t> io;
  std::shared_ptr<facilitator_t> facility;
  // Set by menus that play effects in the camp's 3D scene: the effects are deleted at the end.
  std::uint8_t effects_used = 0;
  io_t* io_view = nullptr;
  facilitator_t* facility_view = nullptr;
  std::shared_ptr<status_viewer_t> status_panel;
  std::shared_ptr<money_viewer_t> amount_panel;
  std::shared_ptr<balloon_viewer_t> balloon_panel;
  std::vector<std::weak_ptr<on_switch_player_t>> switch_player_listeners;

 private:
  void keep_behind_moving();
};

// Builds a camp system under pre-shared ownership (its constructor sees its own shared pointer).
std::shared_ptr<system_t> make_camp_system_shared(std::shared_ptr<io_t> io, std::shared_ptr<facilitator_t> facility);
// The camp system being built or running (empty when none).
std::shared_ptr<system_t> current_camp_system();
// Starts the "Camp" process over the facility: 1 when it started, -1 while a camp runs (the
// running camp is left as it is), 0 when nothing could be made.
int start_camp_process(std::shared_ptr<io_t> io, std::shared_ptr<facilitator_t> facility);

// Brings the status panel's content up to date; filled by the status panel's code at start-up
// (empty: nothing to refresh).
using status_panel_refresh_t = std::function<void(status_viewer_t&)>;
void set_status_panel_refresh(status_panel_refresh_t refresh);

}  // namespace tovrane::camp
