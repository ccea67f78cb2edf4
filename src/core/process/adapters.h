// Process adapters: a scene core on the process stack. One global owner per kind allows one
// such process at a time: the immediate owner runs the camp as "Camp", which leaves the stack
// when its scene ends; the stepping owner runs the battle as "Battle", which starts paused and
// is switched on and off by the battle's script functions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/process/process.h"
#include "core/scene/core.h"
#include "tlib/noncopyable.h"

namespace tovrane::process {

using factory_t = std::function<std::shared_ptr<core::core_t>()>;

namespace common {

class process_t : noncopyable {
 public:
  // The process that forwards its frame to the scene.
  class body_t : public CProcess {
   public:
    body_t(process_t* owner, std::shared_ptr<core::core_t> core);
    // Clears the owner's body when it is this one and releases the scene.
    ~body_t() override;
    int advance(double seconds) override;
    // 1 while the scene lives; otherwise the owner's `finished` decides.
    int draw() override;
    // Never consumes a message.
    int message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    process_t* const owner;
    std::shared_ptr<core::core_t> core;
    std::int32_t running = 0;
    bool frozen = false;
    core::core_t* const core_pointer;
  };

  explicit process_t(const char* name) : name(name) {}
  virtual ~process_t() = default;
  // Called when the scene's draw reports that it has ended.
  virtual bool finished() = 0;

  const char* const name;
  body_t* body = nullptr;

 protected:
  // Makes the body (the process enters the stack) from the factory's scene: 1, or 0 with
  // nothing left behind when there is no factory, no scene or anything throws.
  int start(const factory_t& factory, bool running);
};

}  // namespace common

namespace immediate {

class process_t : public common::process_t {
 public:
  process_t() : common::process_t("Camp") {}
  // The process leaves the stack and the scene is released; false.
  bool finished() override;
  int start(const factory_t& factory) { return body ? -1 : common::process_t::start(factory, true); }
};

process_t& owner();

}  // namespace immediate

namespace stepping {

class process_t : public common::process_t {
 public:
  process_t() : common::process_t("Battle") {}
  // The reorder; true (the process stays on the stack).
  bool finished() override;
  int start(const factory_t& factory);
  // Moves the "Script" processes right below the body above it, and pauses a started body.
  void reorder();

  bool started = false;
};

process_t& owner();

}  // namespace stepping

// -1 while a camp exists; 1 when a "Camp" process runs the new scene; 0 on failure.
int start_immediate(const factory_t& factory);
// -1 while a battle exists; 1 when a paused "Battle" process holds the new scene; 0 on failure.
int start_stepping(const factory_t& factory);

}  // namespace tovrane::process
