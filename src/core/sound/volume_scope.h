// Lowers the sound-effect and voice levels for a scope and restores both when it ends: a
// factor of 0 or less silences them, a factor below 1 sets the level of that gain (never above
// the level in force), 1 or more leaves them. Main thread only.
#pragma once

namespace tovrane::sound {

class volume_scope_t {
 public:
  explicit volume_scope_t(double factor);
  ~volume_scope_t();
  volume_scope_t(const volume_scope_t&) = delete;
  volume_scope_t& operator=(const volume_scope_t&) = delete;

 private:
  int saved_sound_;
  int saved_voice_;
};

}  // namespace tovrane::sound
