// Decomposing a draw state's transform and choosing the filter a node draws with.
#include "core/node/draw_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/graphic/matrices.h"
#include "support/test_names.h"

namespace {

using tovrane::graphic::make_shared_matrix;
using tovrane::graphic::shared_view_matrix;

// Known matrices go through the decomposition and the filter choice, and the results are compared
// with fixed values. A requested filter wins, then a current linear or anisotropic one stays, and
// only after that does the transform decide, with point for a plain translation. The choice can
// also replace the caller's matrix pointer by the shared identity, which the last tests check by
// address.
TEST(DrawState, TheSharedIdentityDecomposesToUnitValues) {
  D3DXVECTOR3 scale, translation;
  D3DXQUATERNION rotation;
  ASSERT_TRUE(tovrane::draw::decompose(shared_view_matrix(), &scale, &rotation, &translation));
  EXPECT_EQ(scale, D3DXVECTOR3(1.0f, 1.0f, 1.0f));
  EXPECT_EQ(rotation, D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(translation, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

TEST(DrawState, ASingularMatrixDoesNotDecompose) {
  D3DXMATRIX flat;
  // A zero x scale makes the determinant 0, so no rotation can be recovered from the matrix.
  D3DXMatrixScaling(&flat, 0.0f, 1.0f, 1.0f);
  D3DXVECTOR3 scale, translation;
  D3DXQUATERNION rotation;
  EXPECT_FALSE(tovrane::draw::decompose(make_shared_matrix(flat), &scale, &rotation, &translation));
}

// A 0 in `requested` leaves the decision to the current filter and the transform.
struct filter_case_t {
  std::string name;
  std::int32_t requested;
  std::int32_t current;
  D3DXMATRIX transform;
  std::int32_t expected;
};

// Factor 1 gives the identity and factor 0 a singular matrix, so one helper covers both edge
// cases.
D3DXMATRIX Scaling(const float s) {
  D3DXMATRIX m;
  D3DXMatrixScaling(&m, s, s, 1.0f);
  return m;
}
D3DXMATRIX Translation(const float x, const float y) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, x, y, 0.0f);
  return m;
}
D3DXMATRIX TurnZ(const float angle) {
  D3DXMATRIX m;
  D3DXMatrixRotationZ(&m, angle);
  return m;
}

class ChooseFilter : public ::testing::TestWithParam<filter_case_t> {};

TEST_P(ChooseFilter, PicksPointOnlyWithoutScaleOrRotation) {
  const filter_case_t& c = GetParam();
  std::shared_ptr<D3DXMATRIX> transform = make_shared_matrix(c.transform);
  const tovrane::draw::chosen_filter_t chosen = tovrane::draw::choose_filter(c.requested, c.current, transform);
  // The current filter is reported back unchanged even when another is chosen: the "scale is
  // linear" row returns point here and linear as the filter.
  EXPECT_EQ(chosen.applied_filter, c.current);
  EXPECT_EQ(chosen.filter, c.expected);
}

// Some rows separate rules that could hide each other. Scaling(1) alone would give point, so the
// anisotropic row shows the current filter deciding. A half turn puts about -1 on the x and y
// diagonal with almost nothing beside it, yet must not pass as unrotated.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseFilter,
    ::testing::Values(filter_case_t{"requested linear wins", D3DTEXF_LINEAR, 0, Translation(3, 4), D3DTEXF_LINEAR},
                      filter_case_t{"requested point wins over scale", D3DTEXF_POINT, 0, Scaling(2), D3DTEXF_POINT},
                      filter_case_t{"linear current stays", 0, D3DTEXF_LINEAR, Translation(1, 1), D3DTEXF_LINEAR},
                      filter_case_t{"anisotropic current stays", 0, D3DTEXF_ANISOTROPIC, Scaling(1),
                                    D3DTEXF_ANISOTROPIC},
                      filter_case_t{"translation only is point", 0, 0, Translation(0, 40), D3DTEXF_POINT},
                      filter_case_t{"scale is linear", 0, D3DTEXF_POINT, Scaling(1.5f), D3DTEXF_LINEAR},
                      filter_case_t{"half turn is linear", 0, 0, TurnZ(static_cast<float>(M_PI)), D3DTEXF_LINEAR},
                      filter_case_t{"singular is linear", 0, 0, Scaling(0), D3DTEXF_LINEAR}),
    test_support::ByName());

TEST(DrawState, AnIdentityEqualMatrixBecomesTheSharedIdentity) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  std::shared_ptr<D3DXMATRIX> transform = make_shared_matrix(identity);
  EXPECT_EQ(tovrane::draw::choose_filter(0, 0, transform).filter, D3DTEXF_POINT);
  // The address has to match, so a matrix that merely equals the identity would not do.
  EXPECT_EQ(transform.get(), shared_view_matrix().get());
}

TEST(DrawState, TheSharedIdentityIsPointAndStaysShared) {
  std::shared_ptr<D3DXMATRIX> transform = shared_view_matrix();
  EXPECT_EQ(tovrane::draw::choose_filter(0, 0, transform).filter, D3DTEXF_POINT);
  EXPECT_EQ(transform.get(), shared_view_matrix().get());
}

}  // namespace
