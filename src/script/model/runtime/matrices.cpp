// Matrix arithmetic and the model and view placements.
#include "script/model/runtime/matrices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tovrane::charmodel {

void Matrix44::load_identity() {
  std::memset(m_, 0, sizeof m_);
  m_[0] = m_[5] = m_[10] = m_[15] = 1.0f;
}

void Matrix44::set_array(const float values[16]) { std::memcpy(m_, values, sizeof m_); }

// Overwrites the two diagonal scales and leaves the translation and the off-diagonal terms as they
// were, so placing a canvas and sizing it can be done in separate calls.
void Matrix44::scale(float x, float y) {
  m_[0] = x;
  m_[5] = y;
}

void Matrix44::translate(float x, float y) {
  m_[12] = x;
  m_[13] = y;
}

void Matrix44::scale_relative(float x, float y) {
  Matrix44 scaling;
  scaling.scale(x, y);
  *this = multiply(scaling, *this);
}

void Matrix44::translate_relative(float x, float y) {
  Matrix44 moving;
  moving.translate(x, y);
  *this = multiply(moving, *this);
}

// Entry (row, column) lives at column * 4 + row. The sums go into a local matrix, so the relative
// operations can pass *this as an operand and assign the result back to it.
Matrix44 Matrix44::multiply(const Matrix44& a, const Matrix44& b) {
  Matrix44 product;
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m_[k * 4 + row] * b.m_[column * 4 + k];
      product.m_[column * 4 + row] = sum;
    }
  return product;
}

// Inverts the 2 x 2 block by its determinant, then sends the negated translation through that
// inverse. With scale 2 and x translation 3 the result has scale 0.5 and translation -1.5, so 5
// maps back to 1.
Matrix44 Matrix44::inverse() const {
  const float a = m_[0], b = m_[4], c = m_[1], d = m_[5];
  const float determinant = a * d - b * c;
  Matrix44 inverse;
  // The result is still the identity from its constructor here, which is what a flattened or
  // non-finite matrix gets.
  if (determinant == 0.0f || !std::isfinite(determinant)) return inverse;
  inverse.m_[0] = d / determinant;
  inverse.m_[4] = -b / determinant;
  inverse.m_[1] = -c / determinant;
  inverse.m_[5] = a / determinant;
  inverse.m_[12] = -(inverse.m_[0] * m_[12] + inverse.m_[4] * m_[13]);
  inverse.m_[13] = -(inverse.m_[1] * m_[12] + inverse.m_[5] * m_[13]);
  return inverse;
}

void Matrix44::transform_point(float x, float y, float& out_x, float& out_y) const {
  out_x = m_[0] * x + m_[4] * y + m_[12];
  out_y = m_[1] * x + m_[5] * y + m_[13];
}

ModelMatrix::ModelMatrix(float width, float height) : width_(width), height_(height) { set_height(2.0f); }

void ModelMatrix::set_width(float width) {
  const float scale = width / width_;
  Matrix44::scale(scale, scale);
}

void ModelMatrix::set_height(float height) {
  const float scale = height / height_;
  Matrix44::scale(scale, scale);
}

// The canvas is centred on its own origin, so an edge lies half the scaled size from the
// translation. These four read the current scale: a later resize keeps the centre in place and
// moves the edge away.
void ModelMatrix::set_left(float x) { set_translate_x(x + width_ * 0.5f * scale_x()); }
void ModelMatrix::set_right(float x) { set_translate_x(x - width_ * 0.5f * scale_x()); }
void ModelMatrix::set_top(float y) { set_translate_y(y - height_ * 0.5f * scale_y()); }
void ModelMatrix::set_bottom(float y) { set_translate_y(y + height_ * 0.5f * scale_y()); }

// The order of the calls matters, not the order in the map. Sizes come first because the edge
// setters use the scale. Each size sets both scales, so Height wins over Width, and a later
// position wins over an earlier one on the same axis.
void ModelMatrix::setup_from_layout(const std::map<std::string, float>& layout) {
  const auto apply = [&layout](const char* name, auto&& setter) {
    const auto found = layout.find(name);
    if (found != layout.end()) setter(found->second);
  };
  apply("Width", [this](float v) { set_width(v); });
  apply("Height", [this](float v) { set_height(v); });
  apply("CenterX", [this](float v) { set_center_x(v); });
  apply("CenterY", [this](float v) { set_center_y(v); });
  apply("X", [this](float v) { set_left(v); });
  apply("Left", [this](float v) { set_left(v); });
  apply("Y", [this](float v) { set_top(v); });
  apply("Top", [this](float v) { set_top(v); });
  apply("Right", [this](float v) { set_right(v); });
  apply("Bottom", [this](float v) { set_bottom(v); });
}

void ViewMatrix::set_screen_rect(float left, float right, float bottom, float top) {
  screen_[0] = left;
  screen_[1] = right;
  screen_[2] = bottom;
  screen_[3] = top;
}

void ViewMatrix::set_max_screen_rect(float left, float right, float bottom, float top) {
  max_[0] = left;
  max_[1] = right;
  max_[2] = bottom;
  max_[3] = top;
}

// Moves (x, y) to the origin, scales there and moves back, so that point stays fixed. The limits
// bound the resulting scale, not the factor: at scale 1 with a maximum of 2, a factor of 3 applies
// only 2.
void ViewMatrix::adjust_scale(float x, float y, float factor) {
  const float target = std::clamp(scale_x() * factor, min_scale_, max_scale_);
  // A zero scale cannot be divided by, so such a matrix is left at its scale.
  const float applied = scale_x() == 0.0f ? 1.0f : target / scale_x();
  translate_relative(-x, -y);
  scale_relative(applied, applied);
  translate_relative(x, y);
}

}  // namespace tovrane::charmodel
