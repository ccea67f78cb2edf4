// The geometry of a unit's figure as the battle logic and the act playback read it: the living
// actor answers, and once the actor is gone the residuum record left in its place answers with
// the values the actor had when it went.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::Interface {

struct actorinf_t;

class action_informer_t {
 public:
  virtual ~action_informer_t() = default;
  virtual const actorinf_t* get_info() const = 0;
  virtual const D3DXVECTOR3& get_position() const = 0;
  virtual const D3DXVECTOR3& get_origin() const = 0;
  virtual const D3DXVECTOR3& get_base() const = 0;
  virtual const std::pair<float, float>& get_scale() const = 0;
  virtual float get_width() const = 0;
  virtual float get_height() const = 0;
  virtual float get_init_scale() const = 0;
  virtual float get_top() const = 0;
};

// A departed unit's figure, answered from the stored values.
class residuum_t : public action_informer_t {
 public:
  residuum_t() = default;
  residuum_t(const actorinf_t* record, const D3DXVECTOR3& position, const D3DXVECTOR3& base,
             std::pair<float, float> visual_scale, float width, float height, float scale, float top)
      : record(record), position(position), base(base), visual_scale(visual_scale), width(width), height(height),
        scale(scale), top(top) {}

  const actorinf_t* get_info() const override { return record; }
  const D3DXVECTOR3& get_position() const override { return position; }
  const D3DXVECTOR3& get_origin() const override { return position; }
  const D3DXVECTOR3& get_base() const override { return base; }
  const std::pair<float, float>& get_scale() const override { return visual_scale; }
  float get_width() const override { return width; }
  float get_height() const override { return height; }
  float get_init_scale() const override { return scale; }
  float get_top() const override { return top; }

  std::int32_t reserved = 0;
  const actorinf_t* record = nullptr;
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 base{0.0f, 0.0f, 0.0f};
  std::pair<float, float> visual_scale{1.0f, 1.0f};
  float width = 5.0f;
  float height = 1.0f;
  float scale = 1.0f;
  float top = 0.0f;
};

}  // namespace tovrane::Interface
