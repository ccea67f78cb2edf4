// The bokeh backdrop: a soft, blurred copy of what is already on the screen behind a rectangle,
// so that a frame, balloon or box can stand on a frosted ground. The part of the back buffer
// under the rectangle is copied into one render-target texture shared by every backdrop and drawn
// nine times with small offsets and falling weights. Main thread only.
#pragma once

#include <memory>

#include "device/d3d/texture.h"
#include "platform/kernel/types.h"
#include "tlib/noncopyable.h"

namespace menu2 {

// The base of objects a caller keeps in an untyped slot of its own.
class CVirtual {
 public:
  virtual ~CVirtual() = default;
};

class bokeh_t : public CVirtual, private tovrane::noncopyable {
 public:
  struct shared_t;

  // Draws the backdrop of a rectangle (back-buffer pixels) at an opacity of 0 to 1, keeping the
  // backdrop in the holder (made there when it holds none).
  static void create(std::shared_ptr<CVirtual>& holder, const RECT& rect, float alpha);

  bokeh_t();
  ~bokeh_t() override;
  void Draw(const RECT& rect, float alpha);

 private:
  std::shared_ptr<shared_t> shared_;
};

// The source margin: ceil(4 s) with the scissor test, else floor(-4 s), s the 2D scale.
int BokehMargin();

}  // namespace menu2
