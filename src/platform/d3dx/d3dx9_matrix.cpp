// D3DX matrix operators and the general matrix functions (products, transpose, determinant,
// inverse, decomposition). The builders of particular transformations are in
// d3dx9_matrix_build.cpp. Results are built in locals, so the output may alias an input.
#include "platform/d3dx/d3dx9_math.h"

#include <immintrin.h>

#include <cmath>

namespace {

// Multiplies, inverts and splits 4x4 matrices indexed as m[row][column]. Matrix products, by
// operator or by function, run through Product in single precision; determinant and inverse share
// Adjugate, which works in double and rounds to FLOAT only at the end. The compound operators
// change the object itself, and the elementwise binary ones apply them to a copy. No state is kept
// between calls. Failure shows as a null return from the inverse and as this HRESULT from the
// decomposition.
constexpr HRESULT kMatrixInvalidCall = static_cast<HRESULT>(0x8876086Cu);  // D3DERR_INVALIDCALL

// Row i of the product is the rows of b weighed by row i of a, four columns at once: each entry
// a[i][0] b[0][j] + a[i][1] b[1][j] + a[i][2] b[2][j] + a[i][3] b[3][j] summed in that order and
// without fused steps, so it comes out as the entry worked out alone. The models of a floor
// multiply their frames' matrices every frame.
D3DXMATRIX Product(const D3DXMATRIX& a, const D3DXMATRIX& b) {
  // Unaligned loads, and the unaligned store below, because the aligned forms fault on an address
  // that is not a multiple of 16.
  const __m128 b0 = _mm_loadu_ps(b.m[0]), b1 = _mm_loadu_ps(b.m[1]), b2 = _mm_loadu_ps(b.m[2]),
               b3 = _mm_loadu_ps(b.m[3]);
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i) {
    __m128 row = _mm_mul_ps(_mm_set1_ps(a.m[i][0]), b0);
    row = _mm_add_ps(row, _mm_mul_ps(_mm_set1_ps(a.m[i][1]), b1));
    row = _mm_add_ps(row, _mm_mul_ps(_mm_set1_ps(a.m[i][2]), b2));
    row = _mm_add_ps(row, _mm_mul_ps(_mm_set1_ps(a.m[i][3]), b3));
    _mm_storeu_ps(r.m[i], row);
  }
  return r;
}

// The 2x2 minors of rows (r0, r1) used by the cofactor expansion, in double precision.
struct PairMinors {
  // The digits are the two columns: m01 is a[r0][0] a[r1][1] - a[r0][1] a[r1][0]. Six pairs are
  // enough, since swapping the columns only flips the sign.
  double m01, m02, m03, m12, m13, m23;
};

PairMinors Minors(const D3DXMATRIX& a, int r0, int r1) {
  const auto minor = [&](int c0, int c1) {
    // Casting one factor makes the whole product double. Two 24-bit significands fit in a double's
    // 53 bits, so only the subtraction can round.
    return static_cast<double>(a.m[r0][c0]) * a.m[r1][c1] - static_cast<double>(a.m[r0][c1]) * a.m[r1][c0];
  };
  return {minor(0, 1), minor(0, 2), minor(0, 3), minor(1, 2), minor(1, 3), minor(2, 3)};
}

// Adjugate (transposed cofactor matrix) and determinant, by Laplace expansion over row pairs.
double Adjugate(const D3DXMATRIX& a, double adj[4][4]) {
  const PairMinors lo = Minors(a, 0, 1);
  const PairMinors hi = Minors(a, 2, 3);
  // Each minor of the upper two rows meets the minor of the lower two rows in the other two
  // columns. For the diagonal 2, 3, 4, 5 only lo.m01 = 6 and hi.m23 = 20 are nonzero, giving 120.
  const double det = lo.m01 * hi.m23 - lo.m02 * hi.m13 + lo.m03 * hi.m12 + lo.m12 * hi.m03 - lo.m13 * hi.m02 +
                     lo.m23 * hi.m01;
  const auto e = [&](int r, int c) { return static_cast<double>(a.m[r][c]); };
  // Column c of adj leaves out row c of a. Columns 0 and 1 therefore expand the remaining upper
  // row against hi, and columns 2 and 3 the remaining lower row against lo. For the diagonal 2, 3,
  // 4, 5 this entry is 3 * 20 = 60, and 60 / 120 is the expected 1/2.
  adj[0][0] = e(1, 1) * hi.m23 - e(1, 2) * hi.m13 + e(1, 3) * hi.m12;
  adj[0][1] = -e(0, 1) * hi.m23 + e(0, 2) * hi.m13 - e(0, 3) * hi.m12;
  adj[0][2] = e(3, 1) * lo.m23 - e(3, 2) * lo.m13 + e(3, 3) * lo.m12;
  adj[0][3] = -e(2, 1) * lo.m23 + e(2, 2) * lo.m13 - e(2, 3) * lo.m12;
  adj[1][0] = -e(1, 0) * hi.m23 + e(1, 2) * hi.m03 - e(1, 3) * hi.m02;
  adj[1][1] = e(0, 0) * hi.m23 - e(0, 2) * hi.m03 + e(0, 3) * hi.m02;
  adj[1][2] = -e(3, 0) * lo.m23 + e(3, 2) * lo.m03 - e(3, 3) * lo.m02;
  adj[1][3] = e(2, 0) * lo.m23 - e(2, 2) * lo.m03 + e(2, 3) * lo.m02;
  adj[2][0] = e(1, 0) * hi.m13 - e(1, 1) * hi.m03 + e(1, 3) * hi.m01;
  adj[2][1] = -e(0, 0) * hi.m13 + e(0, 1) * hi.m03 - e(0, 3) * hi.m01;
  adj[2][2] = e(3, 0) * lo.m13 - e(3, 1) * lo.m03 + e(3, 3) * lo.m01;
  adj[2][3] = -e(2, 0) * lo.m13 + e(2, 1) * lo.m03 - e(2, 3) * lo.m01;
  adj[3][0] = -e(1, 0) * hi.m12 + e(1, 1) * hi.m02 - e(1, 2) * hi.m01;
  adj[3][1] = e(0, 0) * hi.m12 - e(0, 1) * hi.m02 + e(0, 2) * hi.m01;
  adj[3][2] = -e(3, 0) * lo.m12 + e(3, 1) * lo.m02 - e(3, 2) * lo.m01;
  adj[3][3] = e(2, 0) * lo.m12 - e(2, 1) * lo.m02 + e(2, 2) * lo.m01;
  return det;
}

}  // namespace

// ---- Operators of D3DXMATRIX -------------------------------------------------------------------

D3DXMATRIX::D3DXMATRIX(const FLOAT* f) {
  // Needs 16 values in row order: f[6] lands in m[1][2].
  for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = f[i];
}

D3DXMATRIX::D3DXMATRIX(const D3DXFLOAT16* f) {
  for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = f[i];
}

D3DXMATRIX::D3DXMATRIX(FLOAT f11, FLOAT f12, FLOAT f13, FLOAT f14, FLOAT f21, FLOAT f22, FLOAT f23, FLOAT f24,
                       FLOAT f31, FLOAT f32, FLOAT f33, FLOAT f34, FLOAT f41, FLOAT f42, FLOAT f43, FLOAT f44) {
  _11 = f11; _12 = f12; _13 = f13; _14 = f14;
  _21 = f21; _22 = f22; _23 = f23; _24 = f24;
  _31 = f31; _32 = f32; _33 = f33; _34 = f34;
  _41 = f41; _42 = f42; _43 = f43; _44 = f44;
}

// Product returns a finished matrix before the assignment, so m *= m squares m correctly.
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& mat) { return *this = Product(*this, mat); }

D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& mat) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] += mat.m[i][j];
  return *this;
}

D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& mat) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] -= mat.m[i][j];
  return *this;
}

// The factor comes by value, so scaling a matrix by one of its own entries uses the old entry
// throughout.
D3DXMATRIX& D3DXMATRIX::operator*=(FLOAT f) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i][j] *= f;
  return *this;
}

// One reciprocal serves all entries, so a result can differ in its last bit from a true division.
// Dividing by zero makes nonzero entries infinite and zero entries NaN.
D3DXMATRIX& D3DXMATRIX::operator/=(FLOAT f) { return *this *= 1.0f / f; }

D3DXMATRIX D3DXMATRIX::operator-() const { return *this * -1.0f; }
D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& mat) const { return Product(*this, mat); }
D3DXMATRIX D3DXMATRIX::operator+(const D3DXMATRIX& mat) const { return D3DXMATRIX(*this) += mat; }
D3DXMATRIX D3DXMATRIX::operator-(const D3DXMATRIX& mat) const { return D3DXMATRIX(*this) -= mat; }
D3DXMATRIX D3DXMATRIX::operator*(FLOAT f) const { return D3DXMATRIX(*this) *= f; }
D3DXMATRIX D3DXMATRIX::operator/(FLOAT f) const { return D3DXMATRIX(*this) /= f; }

// Exact comparison without tolerance: 0 equals -0, and a matrix holding a NaN differs even from
// itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& mat) const {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (m[i][j] != mat.m[i][j]) return false;
  return true;
}

// ---- General functions -------------------------------------------------------------------------

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut) {
  *pOut = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return pOut;
}

// A matrix that is only a rounding error away from the identity gives FALSE.
BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* pM) {
  D3DXMATRIX identity;
  return *pM == *D3DXMatrixIdentity(&identity) ? TRUE : FALSE;
}

FLOAT D3DXMatrixDeterminant(const D3DXMATRIX* pM) {
  double adj[4][4];
  return static_cast<FLOAT>(Adjugate(*pM, adj));
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM) {
  // With pOut equal to pM, writing directly would overwrite m[0][1] before m[1][0] could take its
  // value.
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = pM->m[j][i];
  *pOut = r;
  return pOut;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2) {
  *pOut = Product(*pM1, *pM2);
  return pOut;
}

D3DXMATRIX* D3DXMatrixMultiplyTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2) {
  const D3DXMATRIX product = Product(*pM1, *pM2);
  return D3DXMatrixTranspose(pOut, &product);
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, FLOAT* pDeterminant, const D3DXMATRIX* pM) {
  double adj[4][4];
  const double det = Adjugate(*pM, adj);
  // Stored before the test below, so the caller gets the determinant even when the inverse fails.
  if (pDeterminant) *pDeterminant = static_cast<FLOAT>(det);
  // On failure pOut keeps its old contents. Only an exact zero counts as singular; a tiny
  // determinant passes and yields very large entries.
  if (det == 0.0 || !std::isfinite(det)) return nullptr;
  const double inv = 1.0 / det;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) pOut->m[i][j] = static_cast<FLOAT>(adj[i][j] * inv);
  return pOut;
}

// Reads the matrix as scale, then rotation, then translation, so each of the first three rows is a
// rotated axis times its scale. Those rows must be at right angles for the result to rebuild the
// matrix; the fourth column is not read.
HRESULT D3DXMatrixDecompose(D3DXVECTOR3* pOutScale, D3DXQUATERNION* pOutRotation, D3DXVECTOR3* pOutTranslation,
                            const D3DXMATRIX* pM) {
  if (!pOutScale || !pOutRotation || !pOutTranslation || !pM) return kMatrixInvalidCall;
  D3DXVECTOR3 rows[3] = {{pM->_11, pM->_12, pM->_13}, {pM->_21, pM->_22, pM->_23}, {pM->_31, pM->_32, pM->_33}};
  D3DXVECTOR3 scale(D3DXVec3Length(&rows[0]), D3DXVec3Length(&rows[1]), D3DXVec3Length(&rows[2]));
  // Tested before the division by the lengths, and before any output is written.
  if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f) return kMatrixInvalidCall;
  // A mirroring matrix has no rotation quaternion; its mirror goes into the x scale.
  D3DXVECTOR3 cross;
  // The triple product has the sign of the 3x3 determinant. For the diagonal 2, 3, -4 it is 6 * -4
  // = -24, so the scale becomes (-2, 3, 4).
  if (D3DXVec3Dot(D3DXVec3Cross(&cross, &rows[0], &rows[1]), &rows[2]) < 0.0f) scale.x = -scale.x;
  const FLOAT* s = scale;
  // Dividing by the signed scale also flips row 0 of a mirroring matrix. The example leaves the
  // diagonal -1, 1, -1, a half turn about y, which a quaternion can hold.
  for (int i = 0; i < 3; ++i) rows[i] /= s[i];
  const D3DXMATRIX rotation(rows[0].x, rows[0].y, rows[0].z, 0, rows[1].x, rows[1].y, rows[1].z, 0,
                            rows[2].x, rows[2].y, rows[2].z, 0, 0, 0, 0, 1);
  D3DXQuaternionRotationMatrix(pOutRotation, &rotation);
  *pOutScale = scale;
  *pOutTranslation = D3DXVECTOR3(pM->_41, pM->_42, pM->_43);
  return S_OK;
}
