// The D3DX maths value classes: vectors, matrix, quaternion, plane, colour and the 16-bit
// float, with their constructors and arithmetic operators. They extend the plain Direct3D
// layouts of d3d9_types.h and keep them, so arrays of them can be handed to the device.
#pragma once

#include "platform/d3d9/d3d9_types.h"

// Gives vectors, matrices, quaternions, planes and colours value semantics: they are built from
// floats, half floats or packed data, combined with operators and passed on as raw float pointers.
// Half floats widen to FLOAT through their own conversion, which is what the D3DXFLOAT16 pointer
// constructors rely on. The compound operators change the object and return it, while the binary
// ones return a new value. The longer matrix, half-float, quaternion product and packed-colour
// functions are only declared here. Size checks at the end guard the memory layout that the
// pointer conversions and arrays depend on.
constexpr FLOAT D3DX_PI = 3.141592654f;
// The reciprocal of D3DX_PI, so that a division by pi can be written as a multiplication.
constexpr FLOAT D3DX_1BYPI = 0.318309886f;
// Scales by pi / 180, so 90 degrees gives about 1.5708. The angle is not wrapped: 450 degrees
// gives about 7.854, not the angle of 90.
constexpr FLOAT D3DXToRadian(FLOAT degree) { return degree * (D3DX_PI / 180.0f); }
constexpr FLOAT D3DXToDegree(FLOAT radian) { return radian * (180.0f / D3DX_PI); }

// A 16-bit (half precision) float: 1 sign bit, 5 exponent bits, 10 mantissa bits.
struct D3DXFLOAT16 {
  // The raw bit pattern, not a number to calculate with; all bits clear is +0.0, so a
  // default-constructed half is zero.
  WORD value = 0;

  D3DXFLOAT16() = default;
  // Explicit because narrowing can lose precision or range; a FLOAT never turns into a half
  // unnoticed.
  explicit D3DXFLOAT16(FLOAT f);
  D3DXFLOAT16(const D3DXFLOAT16&) = default;
  D3DXFLOAT16& operator=(const D3DXFLOAT16&) = default;

  // Implicit, as every half value fits a FLOAT exactly. This lets f[0] initialise a FLOAT member
  // directly in the constructors below.
  operator FLOAT() const;

  bool operator==(const D3DXFLOAT16& o) const;
  bool operator!=(const D3DXFLOAT16& o) const { return !(*this == o); }
};

struct D3DXVECTOR2 {
  FLOAT x, y;

  // Defaulted, so a plain local "D3DXVECTOR2 v;" holds indeterminate values, while "D3DXVECTOR2
  // v{}" is zeroed.
  D3DXVECTOR2() = default;
  // Reads two consecutive floats with no null check; the caller must supply at least that many.
  D3DXVECTOR2(const FLOAT* f) : x(f[0]), y(f[1]) {}
  D3DXVECTOR2(const D3DXFLOAT16* f) : x(f[0]), y(f[1]) {}
  D3DXVECTOR2(FLOAT fx, FLOAT fy) : x(fx), y(fy) {}

  // Points into the object itself, so v[1] reads or writes y, and the pointer is good only as long
  // as the vector lives. It needs x and y to stay adjacent and in this order.
  operator FLOAT*() { return &x; }
  operator const FLOAT*() const { return &x; }

  D3DXVECTOR2& operator+=(const D3DXVECTOR2& v) { x += v.x; y += v.y; return *this; }
  D3DXVECTOR2& operator-=(const D3DXVECTOR2& v) { x -= v.x; y -= v.y; return *this; }
  D3DXVECTOR2& operator*=(FLOAT f) { x *= f; y *= f; return *this; }
  // Takes one reciprocal and multiplies by it, so the last bit may differ from a true division. A
  // zero divisor is not caught: non-zero components become infinite and zero ones NaN. The divisor
  // is passed by value, which keeps v /= v.x correct: (2, 4) gives inv = 0.5 and then (1, 2),
  // although x changes first.
  D3DXVECTOR2& operator/=(FLOAT f) { const FLOAT inv = 1.0f / f; x *= inv; y *= inv; return *this; }

  D3DXVECTOR2 operator+() const { return *this; }
  D3DXVECTOR2 operator-() const { return {-x, -y}; }

  D3DXVECTOR2 operator+(const D3DXVECTOR2& v) const { return {x + v.x, y + v.y}; }
  D3DXVECTOR2 operator-(const D3DXVECTOR2& v) const { return {x - v.x, y - v.y}; }
  D3DXVECTOR2 operator*(FLOAT f) const { return {x * f, y * f}; }
  D3DXVECTOR2 operator/(FLOAT f) const { const FLOAT inv = 1.0f / f; return {x * inv, y * inv}; }
  // A non-member, because the left operand is a float; it makes 2 * v work as well as v * 2.
  friend D3DXVECTOR2 operator*(FLOAT f, const D3DXVECTOR2& v) { return {f * v.x, f * v.y}; }

  // Exact comparison with no tolerance: computed results that differ in the last bit are unequal,
  // a NaN component makes a vector unequal even to itself, and 0 equals -0. Without this operator,
  // == could go through the pointer conversions and compare addresses instead.
  bool operator==(const D3DXVECTOR2& v) const { return x == v.x && y == v.y; }
  bool operator!=(const D3DXVECTOR2& v) const { return !(*this == v); }
};

// Adds operators but no data to D3DVECTOR, so it keeps that struct's size and can be used wherever
// a D3DVECTOR is expected.
struct D3DXVECTOR3 : public D3DVECTOR {
  D3DXVECTOR3() = default;
  D3DXVECTOR3(const FLOAT* f) : D3DVECTOR{f[0], f[1], f[2]} {}
  // Implicit, so a plain D3DVECTOR from a Direct3D structure can be used directly as an operand of
  // the operators below.
  D3DXVECTOR3(const D3DVECTOR& v) : D3DVECTOR(v) {}
  D3DXVECTOR3(const D3DXFLOAT16* f) : D3DVECTOR{f[0], f[1], f[2]} {}
  D3DXVECTOR3(FLOAT fx, FLOAT fy, FLOAT fz) : D3DVECTOR{fx, fy, fz} {}

  operator FLOAT*() { return &x; }
  operator const FLOAT*() const { return &x; }

  D3DXVECTOR3& operator+=(const D3DXVECTOR3& v) { x += v.x; y += v.y; z += v.z; return *this; }
  D3DXVECTOR3& operator-=(const D3DXVECTOR3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
  D3DXVECTOR3& operator*=(FLOAT f) { x *= f; y *= f; z *= f; return *this; }
  D3DXVECTOR3& operator/=(FLOAT f) { const FLOAT inv = 1.0f / f; x *= inv; y *= inv; z *= inv; return *this; }

  D3DXVECTOR3 operator+() const { return *this; }
  D3DXVECTOR3 operator-() const { return {-x, -y, -z}; }

  D3DXVECTOR3 operator+(const D3DXVECTOR3& v) const { return {x + v.x, y + v.y, z + v.z}; }
  D3DXVECTOR3 operator-(const D3DXVECTOR3& v) const { return {x - v.x, y - v.y, z - v.z}; }
  D3DXVECTOR3 operator*(FLOAT f) const { return {x * f, y * f, z * f}; }
  D3DXVECTOR3 operator/(FLOAT f) const { const FLOAT inv = 1.0f / f; return {x * inv, y * inv, z * inv}; }
  friend D3DXVECTOR3 operator*(FLOAT f, const D3DXVECTOR3& v) { return {f * v.x, f * v.y, f * v.z}; }

  bool operator==(const D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator!=(const D3DXVECTOR3& v) const { return !(*this == v); }
};

struct D3DXVECTOR4 {
  FLOAT x, y, z, w;

  D3DXVECTOR4() = default;
  D3DXVECTOR4(const FLOAT* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}
  D3DXVECTOR4(const D3DXFLOAT16* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}
  // Extends a 3D vector with a chosen w. Under v * M the fourth row is multiplied by w, so 1 suits
  // a point, which is translated, and 0 a direction, which is not.
  D3DXVECTOR4(const D3DVECTOR& v, FLOAT fw) : x(v.x), y(v.y), z(v.z), w(fw) {}
  D3DXVECTOR4(FLOAT fx, FLOAT fy, FLOAT fz, FLOAT fw) : x(fx), y(fy), z(fz), w(fw) {}

  operator FLOAT*() { return &x; }
  operator const FLOAT*() const { return &x; }

  D3DXVECTOR4& operator+=(const D3DXVECTOR4& v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
  D3DXVECTOR4& operator-=(const D3DXVECTOR4& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
  D3DXVECTOR4& operator*=(FLOAT f) { x *= f; y *= f; z *= f; w *= f; return *this; }
  // Hands the reciprocal to operator*=, so w is divided along with x, y and z. This is plain
  // scaling, not a way to drop w: (2, 4, 6, 2) / 2 is (1, 2, 3, 1).
  D3DXVECTOR4& operator/=(FLOAT f) { const FLOAT inv = 1.0f / f; return *this *= inv; }

  D3DXVECTOR4 operator+() const { return *this; }
  D3DXVECTOR4 operator-() const { return {-x, -y, -z, -w}; }

  D3DXVECTOR4 operator+(const D3DXVECTOR4& v) const { return {x + v.x, y + v.y, z + v.z, w + v.w}; }
  D3DXVECTOR4 operator-(const D3DXVECTOR4& v) const { return {x - v.x, y - v.y, z - v.z, w - v.w}; }
  D3DXVECTOR4 operator*(FLOAT f) const { return {x * f, y * f, z * f, w * f}; }
  D3DXVECTOR4 operator/(FLOAT f) const { const FLOAT inv = 1.0f / f; return *this * inv; }
  friend D3DXVECTOR4 operator*(FLOAT f, const D3DXVECTOR4& v) { return {f * v.x, f * v.y, f * v.z, f * v.w}; }

  bool operator==(const D3DXVECTOR4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
  bool operator!=(const D3DXVECTOR4& v) const { return !(*this == v); }
};

// Row-major, row vectors: a point transforms as v * M, so M1 * M2 applies M1 first.
struct D3DXMATRIX : public D3DMATRIX {
  D3DXMATRIX() = default;
  D3DXMATRIX(const FLOAT* f);
  D3DXMATRIX(const D3DMATRIX& mat) : D3DMATRIX(mat) {}
  D3DXMATRIX(const D3DXFLOAT16* f);
  // Arguments run row by row. With row vectors the translation belongs in the fourth row, f41 to
  // f43.
  D3DXMATRIX(FLOAT f11, FLOAT f12, FLOAT f13, FLOAT f14,
             FLOAT f21, FLOAT f22, FLOAT f23, FLOAT f24,
             FLOAT f31, FLOAT f32, FLOAT f33, FLOAT f34,
             FLOAT f41, FLOAT f42, FLOAT f43, FLOAT f44);

  // Row and column count from 0 and are not range checked; (3, 0) is the x translation. The const
  // overload returns a copy, so a const matrix cannot be written through it.
  FLOAT& operator()(UINT row, UINT col) { return m[row][col]; }
  FLOAT operator()(UINT row, UINT col) const { return m[row][col]; }

  // Exposes the elements as one flat run, row after row: row r, column c is at index 4 * r + c, so
  // (3, 0) is element 12. Indexing the object with [1] therefore gives a single float, not the
  // second row.
  operator FLOAT*() { return &m[0][0]; }
  operator const FLOAT*() const { return &m[0][0]; }

  D3DXMATRIX& operator*=(const D3DXMATRIX& mat);
  D3DXMATRIX& operator+=(const D3DXMATRIX& mat);
  D3DXMATRIX& operator-=(const D3DXMATRIX& mat);
  D3DXMATRIX& operator*=(FLOAT f);
  D3DXMATRIX& operator/=(FLOAT f);

  D3DXMATRIX operator+() const { return *this; }
  D3DXMATRIX operator-() const;

  D3DXMATRIX operator*(const D3DXMATRIX& mat) const;
  D3DXMATRIX operator+(const D3DXMATRIX& mat) const;
  D3DXMATRIX operator-(const D3DXMATRIX& mat) const;
  D3DXMATRIX operator*(FLOAT f) const;
  D3DXMATRIX operator/(FLOAT f) const;
  // Forwards to the member operator, so both operand orders give the same result.
  friend D3DXMATRIX operator*(FLOAT f, const D3DXMATRIX& mat) { return mat * f; }

  bool operator==(const D3DXMATRIX& mat) const;
  bool operator!=(const D3DXMATRIX& mat) const { return !(*this == mat); }
};

// A rotation as (x, y, z) = axis * sin(angle / 2), w = cos(angle / 2).
// q1 * q2 is the rotation q1 followed by q2, matching the matrix product order.
struct D3DXQUATERNION {
  FLOAT x, y, z, w;

  // Does not give the identity rotation: a plain local is indeterminate and {} gives all zeros,
  // which is no rotation at all. The identity is (0, 0, 0, 1), since angle 0 has sine 0 and cosine
  // 1.
  D3DXQUATERNION() = default;
  D3DXQUATERNION(const FLOAT* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}
  D3DXQUATERNION(const D3DXFLOAT16* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}
  D3DXQUATERNION(FLOAT fx, FLOAT fy, FLOAT fz, FLOAT fw) : x(fx), y(fy), z(fz), w(fw) {}

  operator FLOAT*() { return &x; }
  operator const FLOAT*() const { return &x; }

  D3DXQUATERNION& operator+=(const D3DXQUATERNION& q) { x += q.x; y += q.y; z += q.z; w += q.w; return *this; }
  D3DXQUATERNION& operator-=(const D3DXQUATERNION& q) { x -= q.x; y -= q.y; z -= q.z; w -= q.w; return *this; }
  // Composes rotations, unlike the FLOAT overload beside it, which scales all four components and
  // so changes the length.
  D3DXQUATERNION& operator*=(const D3DXQUATERNION& q);
  D3DXQUATERNION& operator*=(FLOAT f) { x *= f; y *= f; z *= f; w *= f; return *this; }
  D3DXQUATERNION& operator/=(FLOAT f) { const FLOAT inv = 1.0f / f; return *this *= inv; }

  D3DXQUATERNION operator+() const { return *this; }
  // Negating all four components gives the same rotation, yet operator== reports q and -q as
  // different.
  D3DXQUATERNION operator-() const { return {-x, -y, -z, -w}; }

  // Adds component by component, which does not combine rotations; the sum of two unit quaternions
  // is generally not of unit length and needs normalising before use as a rotation.
  D3DXQUATERNION operator+(const D3DXQUATERNION& q) const { return {x + q.x, y + q.y, z + q.z, w + q.w}; }
  D3DXQUATERNION operator-(const D3DXQUATERNION& q) const { return {x - q.x, y - q.y, z - q.z, w - q.w}; }
  D3DXQUATERNION operator*(const D3DXQUATERNION& q) const;
  D3DXQUATERNION operator*(FLOAT f) const { return {x * f, y * f, z * f, w * f}; }
  D3DXQUATERNION operator/(FLOAT f) const { const FLOAT inv = 1.0f / f; return *this * inv; }
  friend D3DXQUATERNION operator*(FLOAT f, const D3DXQUATERNION& q) { return {f * q.x, f * q.y, f * q.z, f * q.w}; }

  bool operator==(const D3DXQUATERNION& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
  bool operator!=(const D3DXQUATERNION& q) const { return !(*this == q); }
};

// The plane a x + b y + c z + d = 0; (a, b, c) is its normal.
struct D3DXPLANE {
  FLOAT a, b, c, d;

  D3DXPLANE() = default;
  D3DXPLANE(const FLOAT* f) : a(f[0]), b(f[1]), c(f[2]), d(f[3]) {}
  D3DXPLANE(const D3DXFLOAT16* f) : a(f[0]), b(f[1]), c(f[2]), d(f[3]) {}
  D3DXPLANE(FLOAT fa, FLOAT fb, FLOAT fc, FLOAT fd) : a(fa), b(fb), c(fc), d(fd) {}

  operator FLOAT*() { return &a; }
  operator const FLOAT*() const { return &a; }

  // Scales d together with the normal, so any non-zero factor leaves the same set of points.
  // Evaluated values do change: (0, 2, 0, -4) gives 6 at y = 5, while the same plane times 0.5,
  // (0, 1, 0, -2), gives 3, the true distance.
  D3DXPLANE& operator*=(FLOAT f) { a *= f; b *= f; c *= f; d *= f; return *this; }
  D3DXPLANE& operator/=(FLOAT f) { const FLOAT inv = 1.0f / f; return *this *= inv; }

  D3DXPLANE operator+() const { return *this; }
  // Keeps the plane but turns its normal round, so the positive and negative sides swap.
  D3DXPLANE operator-() const { return {-a, -b, -c, -d}; }

  D3DXPLANE operator*(FLOAT f) const { return {a * f, b * f, c * f, d * f}; }
  D3DXPLANE operator/(FLOAT f) const { const FLOAT inv = 1.0f / f; return *this * inv; }
  friend D3DXPLANE operator*(FLOAT f, const D3DXPLANE& p) { return {f * p.a, f * p.b, f * p.c, f * p.d}; }

  // Compares coefficients, not geometry: (0, 2, 0, -4) and (0, 1, 0, -2) describe the same plane
  // but are unequal.
  bool operator==(const D3DXPLANE& p) const { return a == p.a && b == p.b && c == p.c && d == p.d; }
  bool operator!=(const D3DXPLANE& p) const { return !(*this == p); }
};

// A colour with float channels, nominally 0..1. Converting to a packed D3DCOLOR clamps each
// channel to 0..1 and rounds it to the nearest of 0..255.
struct D3DXCOLOR : public D3DCOLORVALUE {
  D3DXCOLOR() = default;
  D3DXCOLOR(DWORD argb);
  // Reads red, green, blue, alpha in that order, unlike the packed form, which has alpha in its
  // top byte.
  D3DXCOLOR(const FLOAT* f) : D3DCOLORVALUE{f[0], f[1], f[2], f[3]} {}
  D3DXCOLOR(const D3DXFLOAT16* f) : D3DCOLORVALUE{f[0], f[1], f[2], f[3]} {}
  D3DXCOLOR(const D3DCOLORVALUE& c) : D3DCOLORVALUE(c) {}
  D3DXCOLOR(FLOAT fr, FLOAT fg, FLOAT fb, FLOAT fa) : D3DCOLORVALUE{fr, fg, fb, fa} {}

  // Loses anything outside 0..1 as well as fine steps: red 1.5, green 0.25, blue 0, alpha 1 packs
  // to 0xFFFF4000, where green is 0.25 * 255 = 63.75, rounded to 64.
  operator DWORD() const;
  operator FLOAT*() { return &r; }
  operator const FLOAT*() const { return &r; }
  // Lets a colour be passed without & to calls that take a D3DCOLORVALUE pointer; the callee then
  // works on this object.
  operator D3DCOLORVALUE*() { return this; }
  operator const D3DCOLORVALUE*() const { return this; }

  // Channels are not clamped, so intermediate results may leave 0..1: 0.75 + 0.5 is kept as 1.25,
  // and subtracting 0.5 brings back 0.75.
  D3DXCOLOR& operator+=(const D3DXCOLOR& c) { r += c.r; g += c.g; b += c.b; a += c.a; return *this; }
  D3DXCOLOR& operator-=(const D3DXCOLOR& c) { r -= c.r; g -= c.g; b -= c.b; a -= c.a; return *this; }
  // Alpha is scaled too, so halving a colour to darken it also halves its opacity.
  D3DXCOLOR& operator*=(FLOAT f) { r *= f; g *= f; b *= f; a *= f; return *this; }
  D3DXCOLOR& operator/=(FLOAT f) { const FLOAT inv = 1.0f / f; return *this *= inv; }

  D3DXCOLOR operator+() const { return *this; }
  D3DXCOLOR operator-() const { return {-r, -g, -b, -a}; }

  D3DXCOLOR operator+(const D3DXCOLOR& c) const { return {r + c.r, g + c.g, b + c.b, a + c.a}; }
  D3DXCOLOR operator-(const D3DXCOLOR& c) const { return {r - c.r, g - c.g, b - c.b, a - c.a}; }
  D3DXCOLOR operator*(FLOAT f) const { return {r * f, g * f, b * f, a * f}; }
  D3DXCOLOR operator/(FLOAT f) const { const FLOAT inv = 1.0f / f; return *this * inv; }
  friend D3DXCOLOR operator*(FLOAT f, const D3DXCOLOR& c) { return {f * c.r, f * c.g, f * c.b, f * c.a}; }

  bool operator==(const D3DXCOLOR& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
  bool operator!=(const D3DXCOLOR& c) const { return !(*this == c); }
};

// Stops the build if a type gains a field, padding or a virtual function. Any of these would shift
// the elements of arrays given to the device and break code that walks the values through a FLOAT
// pointer.
static_assert(sizeof(D3DXFLOAT16) == 2);
static_assert(sizeof(D3DXVECTOR2) == 8);
static_assert(sizeof(D3DXVECTOR3) == 12);
static_assert(sizeof(D3DXVECTOR4) == 16);
static_assert(sizeof(D3DXMATRIX) == 64);
static_assert(sizeof(D3DXQUATERNION) == 16);
static_assert(sizeof(D3DXPLANE) == 16);
static_assert(sizeof(D3DXCOLOR) == 16);
