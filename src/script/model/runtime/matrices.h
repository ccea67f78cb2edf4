// 4 x 4 matrices of the model's flat affine transforms (column-major: x' = m0 x + m4 y + m12,
// y' = m1 x + m5 y + m13), the model matrix placing a canvas in view units, and the view matrix
// with its screen rectangle and scale limits.
#pragma once

#include <map>
#include <string>

namespace tovrane::charmodel {

class Matrix44 {
 public:
  Matrix44() { load_identity(); }
  void load_identity();
  const float* array() const { return m_; }
  void set_array(const float values[16]);

  float scale_x() const { return m_[0]; }
  float scale_y() const { return m_[5]; }
  float translate_x() const { return m_[12]; }
  float translate_y() const { return m_[13]; }

  // Absolute: the diagonal's scales, the translation.
  void scale(float x, float y);
  void translate(float x, float y);
  void set_translate_x(float x) { m_[12] = x; }
  void set_translate_y(float y) { m_[13] = y; }
  // Relative: the scale or translation applied after this matrix.
  void scale_relative(float x, float y);
  void translate_relative(float x, float y);

  // a x b: b applies first.
  static Matrix44 multiply(const Matrix44& a, const Matrix44& b);
  // The inverse of the flat affine part (identity when it cannot be inverted).
  Matrix44 inverse() const;

  // One axis of a scale-and-translate matrix, and its inverse.
  float transform_x(float x) const { return m_[0] * x + m_[12]; }
  float transform_y(float y) const { return m_[5] * y + m_[13]; }
  float invert_transform_x(float x) const { return (x - m_[12]) / m_[0]; }
  float invert_transform_y(float y) const { return (y - m_[13]) / m_[5]; }
  // A whole point through the affine part.
  void transform_point(float x, float y, float& out_x, float& out_y) const;

 protected:
  float m_[16];
};

// A canvas of width x height model units placed in view units: at first 2.0 high, centred at
// (0, 0); a layout moves and sizes it.
class ModelMatrix : public Matrix44 {
 public:
  ModelMatrix(float width, float height);
  // Both scales so the canvas is this wide (or high); the other side follows its aspect.
  void set_width(float width);
  void set_height(float height);
  // Moves the canvas so its centre or an edge lies at the view coordinate.
  void set_center_x(float x) { set_translate_x(x); }
  void set_center_y(float y) { set_translate_y(y); }
  void set_left(float x);
  void set_top(float y);
  void set_right(float x);
  void set_bottom(float y);
  // "Width" and "Height" first, then "CenterX", "CenterY", "X" / "Left", "Y" / "Top", "Right",
  // "Bottom"; other names are ignored.
  void setup_from_layout(const std::map<std::string, float>& layout);

 private:
  float width_, height_;
};

// The view's matrix with the screen rectangle it shows, the largest rectangle it may show and
// the scale limits.
class ViewMatrix : public Matrix44 {
 public:
  void set_screen_rect(float left, float right, float bottom, float top);
  void set_max_screen_rect(float left, float right, float bottom, float top);
  void set_max_scale(float scale) { max_scale_ = scale; }
  void set_min_scale(float scale) { min_scale_ = scale; }
  float screen_left() const { return screen_[0]; }
  float screen_right() const { return screen_[1]; }
  float screen_bottom() const { return screen_[2]; }
  float screen_top() const { return screen_[3]; }
  float max_left() const { return max_[0]; }
  float max_right() const { return max_[1]; }
  float max_bottom() const { return max_[2]; }
  float max_top() const { return max_[3]; }
  float max_scale() const { return max_scale_; }
  float min_scale() const { return min_scale_; }
  bool is_max_scale() const { return scale_x() >= max_scale_; }
  bool is_min_scale() const { return scale_x() <= min_scale_; }
  // Scales by `factor` about (x, y), kept within the scale limits.
  void adjust_scale(float x, float y, float factor);

 private:
  float screen_[4] = {};
  float max_[4] = {};
  float max_scale_ = 1.0f, min_scale_ = 1.0f;
};

}  // namespace tovrane::charmodel
