// The engine widgets' common ground: the virtual base with its three revision counters and the
// property mix-ins. A writable mix-in stores a new value only when some component differs, then
// moves one revision, and returns the widget so that setters chain; a widget's prepare compares
// the revisions with the copies it cached and recomputes only what moved.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::widget {

class base_t {
 public:
  virtual ~base_t() = default;

  std::uint32_t layout_revision = 0;   // geometry: position, scale, rectangle, direction
  std::uint32_t content_revision = 0;  // values, ranges, alignment, shown text or numbers
  std::uint32_t look_revision = 0;     // colour, alpha, line width
};

// A cached copy that makes the first prepare recompute.
inline std::uint32_t stale(const std::uint32_t revision) { return revision - 1; }

// The edge a gauge grows toward, or at which a gradation box has its second colour.
enum class directional_t : std::int32_t { up = 0, right = 1, down = 2, left = 3 };

struct rect_t {
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
  bool operator==(const rect_t&) const = default;
};

struct align_t {
  std::int32_t horizontal = 0, vertical = 0;
  bool operator==(const align_t&) const = default;
};

namespace detail {
inline bool differs(const D3DXVECTOR2& a, const D3DXVECTOR2& b) { return a.x != b.x || a.y != b.y; }
template <class T>
bool differs(const T& a, const T& b) {
  return !(a == b);
}

// Stores `value` when it differs and moves `revision`.
template <class T>
void store(T& field, const T& value, std::uint32_t& revision) {
  if (!differs(field, value)) return;
  field = value;
  ++revision;
}
}  // namespace detail

// ---- Readable parts ----------------------------------------------------------------------------

template <class T>
class readable_position_t {
 public:
  const T& position() const { return position_; }

 protected:
  T position_{};
};

template <class T>
class readable_scale_t {
 public:
  const T& scale() const { return scale_; }

 protected:
  T scale_{};
};

class readable_rect_t {
 public:
  const rect_t& rect() const { return rect_; }

 protected:
  rect_t rect_{};
};

class readable_alpha_t {
 public:
  double alpha() const { return alpha_; }

 protected:
  double alpha_ = 1.0;
};

class readable_color_t {
 public:
  D3DCOLOR color() const { return color_; }

 protected:
  D3DCOLOR color_ = 0xFFFFFFFF;
};

class readable_width_t {
 public:
  float width() const { return width_; }

 protected:
  float width_ = 1.0f;
};

class readable_dir_t {
 public:
  directional_t dir() const { return dir_; }

 protected:
  directional_t dir_ = directional_t::up;
};

class readable_value_t {
 public:
  double value() const { return value_; }

 protected:
  double value_ = 0.0;
};

class readable_range_t {
 public:
  double minimum() const { return minimum_; }
  double maximum() const { return maximum_; }

 protected:
  double minimum_ = 0.0, maximum_ = 1.0;
};

class readable_align_t {
 public:
  const align_t& align() const { return align_; }

 protected:
  align_t align_{};
};

class readable_round_t {
 public:
  bool round() const { return round_ != 0; }

 protected:
  std::uint8_t round_ = 0;
};

// ---- Writable mix-ins (W: the final widget) --------------------------------------------------

template <class W, class T>
class writable_position_t : public virtual base_t, public readable_position_t<T> {
 public:
  W& set_position(const T& value) {
    detail::store(this->position_, value, layout_revision);
    return static_cast<W&>(*this);
  }
};

template <class W, class T>
class writable_scale_t : public virtual base_t, public readable_scale_t<T> {
 public:
  W& set_scale(const T& value) {
    detail::store(this->scale_, value, layout_revision);
    return static_cast<W&>(*this);
  }
};

// A scale pair: one float sets both.
template <class W>
class writable_scale_t<W, D3DXVECTOR2> : public virtual base_t, public readable_scale_t<D3DXVECTOR2> {
 public:
  W& set_scale(const D3DXVECTOR2& value) {
    detail::store(this->scale_, value, layout_revision);
    return static_cast<W&>(*this);
  }
  W& set_scale(const float both) { return set_scale(D3DXVECTOR2(both, both)); }
};

template <class W>
class writable_rect_t : public virtual base_t, public readable_rect_t {
 public:
  W& set_rect(const rect_t& value) {
    detail::store(rect_, value, layout_revision);
    return static_cast<W&>(*this);
  }
};

template <class W>
class writable_alpha_t : public virtual base_t, public readable_alpha_t {
 public:
  W& set_alpha(const double value) {
    detail::store(alpha_, value, look_revision);
    return static_cast<W&>(*this);
  }
};

template <class W>
class writable_color_t : public virtual base_t, public readable_color_t, public readable_alpha_t {
 public:
  W& set_color(const D3DCOLOR value) {
    detail::store(color_, value, look_revision);
    return static_cast<W&>(*this);
  }
  W& set_alpha(const double value) {
    detail::store(alpha_, value, look_revision);
    return static_cast<W&>(*this);
  }
};

template <class W>
class writable_width_t : public virtual base_t, public readable_width_t {
 public:
  W& set_width(const float value) {
    detail::store(width_, value, look_revision);
    return static_cast<W&>(*this);
  }
};

template <class W>
class writable_dir_t : public virtual base_t, public readable_dir_t {
 public:
  W& set_dir(const directional_t value) {
    detail::store(dir_, value, layout_revision);
    return static_cast<W&>(*this);
  }
};

template <class W>
class writable_value_t : public virtual base_t, public readable_value_t {
 public:
  W& set_value(const double value) {
    detail::store(value_, value, content_revision);
    return static_cast<W&>(*this);
  }
};

template <class W>
class writable_range_t : public virtual base_t, public readable_range_t {
 public:
  W& set_range(const double minimum, const double maximum) {
    if (minimum != minimum_ || maximum != maximum_) {
      minimum_ = minimum;
      maximum_ = maximum;
      ++content_revision;
    }
    return static_cast<W&>(*this);
  }
};

template <class W>
class writable_align_t : public virtual base_t, public readable_align_t {
 public:
  W& set_align(const align_t& value) {
    detail::store(align_, value, content_revision);
    return static_cast<W&>(*this);
  }
  W& set_align(const std::int32_t horizontal, const std::int32_t vertical) {
    return set_align(align_t{horizontal, vertical});
  }
};

template <class W>
class writable_round_t : public virtual base_t, public readable_round_t {
 public:
  W& set_round(const bool value) {
    detail::store(round_, static_cast<std::uint8_t>(value ? 1 : 0), layout_revision);
    return static_cast<W&>(*this);
  }
};

}  // namespace tovrane::widget
