// The engine of one scene (the camp, the battle): it owns the scene's node lists and runs its
// frame (advance passes, draw, messages) for the process adapter that holds it. Objects of the
// scene join its lists, its holder list (ownership), its life list (the scene lives while an
// entry does), its graveyard (released at the next advance or draw), its timed list or its keep
// list. Created through `pre_shared::make`; main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "core/node/advancer.h"
#include "core/node/draw_node.h"
#include "core/node/inputter.h"
#include "core/node/pre_shared.h"
#include "core/node/suicider.h"
#include "platform/kernel/types.h"
#include "tlib/noncopyable.h"

namespace tovrane {
class CProcess;
}
namespace tovrane::debugdraw {
class debug_t;
}
namespace tovrane::input_info {
class input_inf_t;
}

namespace tovrane::core {

class has_3d_t;
class script_queue_t;

class core_t : noncopyable, public pre_shared::enable_pre_shared_from_this<core_t> {
 public:
  class advance_booster_t;

  // What every live core shares (one object, alive while any core is).
  struct state_maker_t {
    double rate = 1.0;          // time multiplier of the topmost scene
    bool skip_once = true;      // the next advance with time runs with none
    bool inactive_once = false;  // the next step is not active
    bool foreground = false;    // the main window is the foreground window
    bool boosted = false;       // the last boosted state reported to slot 3
    double input_lock = 0.0;    // seconds during which steps take no input
    std::int32_t input_serial = 0;  // the input snapshot the last step saw
    std::weak_ptr<void> modal_lock;  // while alive, steps neither run nor take input
    std::deque<std::weak_ptr<void>> waiting;  // presentation commands holding input back
    std::uint8_t waiting_flag = 0;            // set by the presentation's waiting callbacks
    advancer::state_t* current_state = nullptr;  // the step under way
  };

  // The scene lives while an entry does; expired entries are purged past the threshold.
  struct life_list_t {
    std::int32_t purge_threshold = 8;
    std::vector<std::weak_ptr<void>> entries;
  };

  struct callback_t {
    std::weak_ptr<int> owner;  // the registration handle
    std::function<void()> call;
  };

  struct timed_t {
    double remaining;  // seconds; NaN once run out
    std::shared_ptr<void> object;
  };

  // The scene's start-up record: whether its start is shown, and the closing that follows.
  struct startup_state_t {
    static constexpr double closing_seconds = 0.25;
    bool shown = false;
    bool closing = false;
    double duration = 0.0;  // seconds the closing takes
    bool holder_active = false;  // the holder the record is attached to
    // The start is over: a shown start closes over a quarter second; the holder stops.
    void switch_off();
  };

  core_t(const std::weak_ptr<core_t>& self, has_3d_t* part_3d = nullptr, script_queue_t* script_queue = nullptr);
  virtual ~core_t();

  // One frame of the scene for its process: passes over the input and advance lists.
  void advance(CProcess* process, bool frozen, double frame_time);
  // Draws the scene; false once no life-list entry is alive.
  bool draw(CProcess* process);
  // Activation and settings changes; always true (the message stays unconsumed).
  bool message(HWND window, UINT message, WPARAM wParam);
  // Keeps the key that closed a prompt from reaching the scene.
  void suppress_input();

  // Slot 1: lets the 3D part refresh, then refreshes the input devices (clearing them while
  // the device is in dialog-box mode).
  virtual void refresh_input();
  // Slot 2.
  virtual void disable_input() { input_enabled_ = false; }
  // Slot 3: told when fast-forward starts or stops.
  virtual void boost_changed(bool /*boosted*/) {}
  // Slot 4: the speed-up while the boost key is held.
  virtual double fast_forward_rate() const { return 5.0; }

  // Holds input and fast-forward back while the object lives (an expired reference is ignored;
  // expired entries at both ends go first).
  void add_waiting(const std::weak_ptr<void>& waiting);
  // Whether a presentation command holds input and fast-forward back (drops expired entries
  // at the front first).
  bool is_waiting();
  // Sub-steps the scene's frames for `seconds` (a running booster keeps the longer time).
  void boost(double seconds);
  // Runs `call` at every settings change while the returned handle is kept.
  std::shared_ptr<int> add_callback(std::function<void()> call);
  // Whether a booster runs.
  bool boosting() const { return !booster_.expired(); }

  // Access for the scene's objects.
  state_maker_t& shared_state() { return *shared_state_; }
  life_list_t& life_list() { return life_list_; }
  suicider::holder_list_t& holder_list() { return holder_list_; }
  draw::container_t& draw_list() { return *draw_list_; }
  advancer::container_t& advance_list() { return *advance_list_; }
  inputter::container_t& input_list() { return *input_list_; }
  // The lists by shared pointer, for walkers outside the core (a walk keeps its list alive).
  const std::shared_ptr<draw::container_t>& draw_list_ptr() const { return draw_list_; }
  const std::shared_ptr<advancer::container_t>& advance_list_ptr() const { return advance_list_; }
  input_info::input_inf_t& input_cursor() { return *input_cursor_; }
  const std::shared_ptr<debugdraw::debug_t>& debug_overlay() const { return debug_; }
  std::vector<std::shared_ptr<void>>& graveyard() { return graveyard_; }
  std::vector<timed_t>& timed_list() { return timed_; }
  std::vector<std::shared_ptr<void>>& keep_list() { return keep_; }
  has_3d_t* part_3d() const { return part_3d_; }
  startup_state_t& startup_state() { return startup_state_; }
  CProcess* current_process() const { return current_process_; }
  double creation_time() const { return creation_time_; }

  bool boosted() const { return boosted_; }
  bool started() const { return started_; }
  bool input_enabled() const { return input_enabled_; }
  // Any node may ask for one more pass in this frame.
  void request_rerun() { rerun_requested_ = true; }
  bool rerun_requested() const { return rerun_requested_; }
  // The process below is drawn first (the camp stands over the story scene).
  void set_see_through(const bool see_through) { see_through_ = see_through; }
  // The scene runs as drawn but the device draws nothing of it (replays and tests): each draw
  // only prepares (the nodes' preparation, the camera, the life list), never draws.
  void set_drawing_off(const bool off) { drawing_off_ = off; }
  bool drawing_off() const { return drawing_off_; }

 protected:
  std::weak_ptr<advance_booster_t> booster_;
  std::vector<callback_t> callbacks_;

 private:
  static void on_toplevel_menus(bool opened, bool final, void* user);

  void run_timed_list(double frame_time);
  advancer::state_t build_step(CProcess* process, bool frozen, double frame_time);
  // One pass; true when a started script ends the frame's advance.
  bool run_pass(advancer::state_t& state);
  void run_passes(advancer::state_t& state);
  void prepare_extra_pass();
  void draw_process_below(CProcess* process);
  void draw_nodes();
  void prepare_nodes();
  bool keep_life_list();
  void run_callbacks();
  void release_owned_objects();
  // Whether a release list (graveyard, timed, keep, holders) still holds anything.
  bool owns_objects() const;
  // Releases what the graveyard holds; what those releases park stays for the next release.
  void release_graveyard();

  has_3d_t* part_3d_;
  script_queue_t* script_queue_;
  CProcess* current_process_ = nullptr;
  std::shared_ptr<state_maker_t> shared_state_;
  life_list_t life_list_;
  suicider::holder_list_t holder_list_;
  std::shared_ptr<draw::container_t> draw_list_;
  std::shared_ptr<advancer::container_t> advance_list_;
  std::shared_ptr<inputter::container_t> input_list_;
  std::unique_ptr<input_info::input_inf_t> input_cursor_;
  std::shared_ptr<debugdraw::debug_t> debug_;
  double creation_time_;
  bool no_vertical_sync_;
  bool boosted_ = false;
  bool started_ = false;
  bool input_enabled_ = true;
  bool rerun_requested_ = false;
  bool see_through_ = false;
  bool drawing_off_ = false;
  startup_state_t startup_state_;
  std::vector<std::shared_ptr<void>> graveyard_;
  std::vector<timed_t> timed_;
  std::vector<std::shared_ptr<void>> keep_;
};

namespace stepping {

// The battle's core: it starts paused and restarts through slot 5 when the battle runs.
class core_t : public core::core_t {
 public:
  using core::core_t::core_t;

  // Slot 5: releases the step owner, raises this scene for the cursor, refreshes the input
  // and makes the next advance run without time.
  virtual void restart_step();
  // Slot 6.
  virtual void stopped() {}

  std::shared_ptr<void> step_owner;
};

}  // namespace stepping
}  // namespace tovrane::core
