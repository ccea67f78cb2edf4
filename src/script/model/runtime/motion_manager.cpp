// Playing motions with fades and priorities.
#include "script/model/runtime/motion_manager.h"

#include <algorithm>
#include <cmath>

namespace tovrane::charmodel {

MotionManager::~MotionManager() { stop_all(); }

bool MotionManager::reserve(std::int32_t priority) {
  if (priority <= reserve_priority_ || priority <= current_priority_) return false;
  reserve_priority_ = priority;
  return true;
}

std::int32_t MotionManager::start(std::shared_ptr<MotionBase> motion, bool auto_delete, std::int32_t priority) {
  if (!motion) return -1;
  if (priority == reserve_priority_) reserve_priority_ = 0;
  current_priority_ = priority;
  for (Entry& entry : entries_) {
    const float fade_end = time_ + std::max(0.0f, entry.motion->fade_out_time());
    if (entry.end < 0.0f || fade_end < entry.end) entry.end = fade_end;
  }
  Entry entry;
  entry.motion = std::move(motion);
  entry.handle = next_handle_++;
  entry.auto_delete = auto_delete;
  entries_.push_back(std::move(entry));
  return entries_.back().handle;
}

bool MotionManager::update(Model& model, float dt) {
  time_ += dt;
  const bool any = !entries_.empty();
  // Event handlers may start motions: walk by index over the entries present now.
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count && i < entries_.size(); ++i) apply(entries_[i], model);
  std::vector<Entry> ended;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->end >= 0.0f && time_ >= it->end) {
      ended.push_back(std::move(*it));
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  for (Entry& entry : ended) release(entry);
  if (entries_.empty()) current_priority_ = 0;
  return any;
}

void MotionManager::apply(Entry& entry, Model& model) {
  const MotionBase& motion = *entry.motion;
  if (entry.start < 0.0f) {
    entry.start = time_;
    if (!motion.loops() && motion.duration() >= 0.0f) {
      const float natural_end = entry.start + motion.duration();
      if (entry.end < 0.0f || natural_end < entry.end) entry.end = natural_end;
    }
  }
  const float elapsed = time_ - entry.start;
  float weight = MotionBase::fade_weight(elapsed, motion.fade_in_time());
  if (entry.end >= 0.0f && motion.fade_out_time() > 0.0f)
    weight *= MotionBase::fade_weight(entry.end - time_, motion.fade_out_time());

  float time = elapsed;
  if (motion.loops() && motion.duration() > 0.0f) time = std::fmod(elapsed, motion.duration());
  else if (motion.duration() >= 0.0f) time = std::min(elapsed, motion.duration());

  std::vector<std::string> events;
  if (time < entry.last_time) {  // wrapped around the loop
    motion.collect_events(entry.last_time, motion.duration(), events);
    motion.collect_events(-1.0f, time, events);
  } else if (time > entry.last_time) {
    motion.collect_events(entry.last_time, time, events);
  }
  entry.last_time = time;
  motion.apply(model, time, weight);
  if (event_handler_)
    for (const std::string& text : events) event_handler_(text);
}

void MotionManager::release(Entry& entry) {
  if (entry.motion->finished_handler()) entry.motion->finished_handler()(*entry.motion);
  entry.motion.reset();
}

bool MotionManager::is_playing(std::int32_t handle) const {
  return std::any_of(entries_.begin(), entries_.end(), [handle](const Entry& entry) { return entry.handle == handle; });
}

void MotionManager::stop_all() {
  std::vector<Entry> stopped = std::move(entries_);
  entries_.clear();
  for (Entry& entry : stopped) release(entry);
  current_priority_ = 0;
}

}  // namespace tovrane::charmodel
