// The screen flash: a white quad over the whole back buffer that fades from opaque to clear in
// half a second of running frame time and then removes itself. It draws through the top-level
// draw list, so it covers everything, menus included. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "core/node/advancer.h"
#include "core/node/suicider.h"
#include "tlib/noncopyable.h"

namespace tovrane::camp {

class system_t;

// Keeps an object in the top-level draw list from construction to destruction.
class has_toplevel_draw_t : noncopyable {
 public:
  virtual void draw() = 0;
  virtual ~has_toplevel_draw_t();

 protected:
  has_toplevel_draw_t();

 private:
  static void draw_entry(void* object);
};

class solid_flash_t final : public advancer::node_t, public suicider::node_t, public has_toplevel_draw_t {
 public:
  solid_flash_t() = default;
  void advance(const advancer::state_t& state) override;
  void draw() override;

  // The alpha of the quad now: the colour's alpha scaled by the time left, 0 to 255.
  std::uint32_t alpha() const;
  double elapsed() const { return elapsed_; }

 private:
  std::uint32_t colour_ = 0xffffffff;
  double duration_ = 0.5;
  double elapsed_ = 0.0;
};

// Starts a flash owned by the camp system until it ends.
void make_solid_flash(system_t& system);

}  // namespace tovrane::camp
