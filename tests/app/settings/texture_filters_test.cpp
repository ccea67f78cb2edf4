// The texture filters the two settings choose, on every sampler up to the last stage given.
#include "app/settings/texture_filters.h"

#include <gtest/gtest.h>

#include <string>

#include "device/d3d_app_fixture.h"
#include "support/test_names.h"

namespace {

// Each case pairs a minification and a magnification setting with the sampler state they must
// produce on a Direct3D device. The test plants a marker filter on sampler 2, applies the settings
// with 1 as the last stage, then reads samplers 0 and 1 back from the device.
struct filters_case_t {
  std::string name;
  std::int32_t min_setting, mag_setting;
  DWORD min_filter, mag_filter, anisotropy;
};

class TextureFilters : public D3DAppTest, public ::testing::WithParamInterface<filters_case_t> {
 protected:
  DWORD Sampler(const DWORD sampler, const D3DSAMPLERSTATETYPE type) {
    DWORD value = 0;
    Device()->GetSamplerState(sampler, type, &value);
    return value;
  }
};

TEST_P(TextureFilters, SetStagesUpToTheLastOne) {
  const filters_case_t& c = GetParam();
  CreateDevice(64, 36);
  // Sampler 2 lies just past the last stage given, and none of the cases expects this filter, so
  // any write there would show.
  Device()->SetSamplerState(2, D3DSAMP_MINFILTER, D3DTEXF_GAUSSIANQUAD);
  tovrane::SetTextureFilters(c.min_setting, c.mag_setting, 1);
  for (const DWORD sampler : {0u, 1u}) {
    EXPECT_EQ(Sampler(sampler, D3DSAMP_MINFILTER), c.min_filter);
    EXPECT_EQ(Sampler(sampler, D3DSAMP_MAGFILTER), c.mag_filter);
    EXPECT_EQ(Sampler(sampler, D3DSAMP_MAXANISOTROPY), c.anisotropy);
  }
  EXPECT_EQ(Sampler(2, D3DSAMP_MINFILTER), static_cast<DWORD>(D3DTEXF_GAUSSIANQUAD));
}

// A sampler has one anisotropy level for both filters: settings 3 and 5 must share the level 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextureFilters,
    ::testing::Values(filters_case_t{"point and linear", 0, 1, D3DTEXF_POINT, D3DTEXF_LINEAR, 1},
                      filters_case_t{"linear both", 1, 1, D3DTEXF_LINEAR, D3DTEXF_LINEAR, 1},
                      filters_case_t{"anisotropic 2 and point", 2, 0, D3DTEXF_ANISOTROPIC, D3DTEXF_POINT, 2},
                      filters_case_t{"the larger anisotropy wins", 3, 5, D3DTEXF_ANISOTROPIC, D3DTEXF_ANISOTROPIC, 16}),
    test_support::ByName());

}  // namespace
