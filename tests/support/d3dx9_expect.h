// Near-equality checks for the D3DX maths value classes, with readable failure output.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "platform/d3dx/d3dx9_math.h"

namespace test_support {

// Streams print six significant digits by default, so large values that differ slightly can look
// alike in a failure: 100.00002 prints as 100.
inline std::string Describe(const FLOAT* f, int n) {
  std::ostringstream out;
  out << "(";
  for (int i = 0; i < n; ++i) out << (i ? ", " : "") << f[i];
  out << ")";
  return out.str();
}

// Stops at the first component out of range, but prints both values whole so that the failure can
// be read in context.
inline ::testing::AssertionResult FloatsNear(const FLOAT* actual, const FLOAT* expected, int n, float tolerance) {
  for (int i = 0; i < n; ++i) {
    // Written as a negated <= so that a NaN on either side fails, since every comparison with NaN
    // is false. A difference equal to the tolerance passes.
    if (!(std::fabs(actual[i] - expected[i]) <= tolerance)) {
      return ::testing::AssertionFailure() << "component " << i << ": got " << Describe(actual, n) << ", want "
                                           << Describe(expected, n);
    }
  }
  return ::testing::AssertionSuccess();
}

// Each Near overload relies on its class converting to a pointer to its floats, and the count must
// match that class. A matrix is checked as 16 floats, row by row, so component 5 is the second
// row's second element.
inline ::testing::AssertionResult Near(const D3DXMATRIX& actual, const D3DXMATRIX& expected, float tolerance = 1e-5f) {
  return FloatsNear(actual, expected, 16, tolerance);
}
inline ::testing::AssertionResult Near(const D3DXVECTOR2& actual, const D3DXVECTOR2& expected,
                                       float tolerance = 1e-5f) {
  return FloatsNear(actual, expected, 2, tolerance);
}
inline ::testing::AssertionResult Near(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected,
                                       float tolerance = 1e-5f) {
  return FloatsNear(actual, expected, 3, tolerance);
}
inline ::testing::AssertionResult Near(const D3DXVECTOR4& actual, const D3DXVECTOR4& expected,
                                       float tolerance = 1e-5f) {
  return FloatsNear(actual, expected, 4, tolerance);
}
// Compares the signs too; use SameRotation where q and -q should count as equal.
inline ::testing::AssertionResult Near(const D3DXQUATERNION& actual, const D3DXQUATERNION& expected,
                                       float tolerance = 1e-5f) {
  return FloatsNear(actual, expected, 4, tolerance);
}
inline ::testing::AssertionResult Near(const D3DXPLANE& actual, const D3DXPLANE& expected, float tolerance = 1e-5f) {
  return FloatsNear(actual, expected, 4, tolerance);
}
inline ::testing::AssertionResult Near(const D3DXCOLOR& actual, const D3DXCOLOR& expected, float tolerance = 1e-5f) {
  return FloatsNear(actual, expected, 4, tolerance);
}

// q and -q are the same rotation.
inline ::testing::AssertionResult SameRotation(const D3DXQUATERNION& actual, const D3DXQUATERNION& expected,
                                               float tolerance = 1e-5f) {
  // For (0, 0, 0, 1) against (0, 0, 0, -1) this check fails on component 3, and the negated one
  // below passes.
  if (FloatsNear(actual, expected, 4, tolerance)) return ::testing::AssertionSuccess();
  // When both signs fail, the message comes from this comparison, so the wanted value it prints is
  // the negated one.
  return FloatsNear(actual, -expected, 4, tolerance);
}

}  // namespace test_support
