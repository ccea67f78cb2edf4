// The motion manager: the motions playing on one model, in start order, with their fades,
// priorities and handles. A new start fades every running motion out; an update applies them
// all and lets the ended ones go.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "script/model/runtime/motion_base.h"

namespace tovrane::charmodel {

class MotionManager {
 public:
  // Times in seconds of the manager's own clock (the sum of its update steps); -1 unset.
  struct Entry {
    std::shared_ptr<MotionBase> motion;
    std::int32_t handle = 0;
    bool auto_delete = false;  // the manager holds the motion's last reference
    float start = -1.0f;
    float end = -1.0f;
    float last_time = -1.0f;  // the motion time of the last update, for events
  };

  MotionManager() = default;
  ~MotionManager();
  MotionManager(const MotionManager&) = delete;
  MotionManager& operator=(const MotionManager&) = delete;

  // Called with the text of each event an update passes.
  void set_event_handler(std::function<void(const std::string&)> handler) { event_handler_ = std::move(handler); }

  // Refused (false) when the priority is not above both the reserved and the current one.
  bool reserve(std::int32_t priority);
  void set_reserve_priority(std::int32_t priority) { reserve_priority_ = priority; }
  std::int32_t reserve_priority() const { return reserve_priority_; }
  std::int32_t current_priority() const { return current_priority_; }

  // Starts a motion over the running ones (which fade out); its handle, counting from 1.
  std::int32_t start(std::shared_ptr<MotionBase> motion, bool auto_delete, std::int32_t priority);
  // Advances the clock by dt and applies every motion; whether any was applied.
  bool update(Model& model, float dt);
  bool finished() const { return entries_.empty(); }
  bool is_playing(std::int32_t handle) const;
  void stop_all();

  float time() const { return time_; }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  void apply(Entry& entry, Model& model);
  void release(Entry& entry);

  std::vector<Entry> entries_;
  std::function<void(const std::string&)> event_handler_;
  float time_ = 0.0f;
  std::int32_t next_handle_ = 1;
  std::int32_t current_priority_ = 0;
  std::int32_t reserve_priority_ = 0;
};

}  // namespace tovrane::charmodel
