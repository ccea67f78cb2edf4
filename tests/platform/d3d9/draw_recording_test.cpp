// Indexed draws into a 16-bit target, as text makes them (runs of quads under one state), are
// joined while recorded: the picture is the one of carrying each call out before the next.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "support/d3d9_device.h"

namespace {

struct RecordedRunVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};

// One call: a run of quads, its indices from `first` on, and what makes it unusual.
struct RecordedRun {
  std::vector<RecordedRunVertex> vertices;  // `first` unused ones first, as the call reads them
  std::vector<std::uint16_t> indices16;
  std::vector<std::uint32_t> indices32;
  UINT first = 0, count = 0, triangles = 0;
};

// Runs of 1 to 7 quads (the index conversion takes eight, four and single indices), some at
// fractional and negative positions, one starting past vertex 0, one with 32-bit indices, one
// whose extra vertex is not a number (it is not drawn, and nothing joins it), one naming a
// vertex past its own.
std::vector<RecordedRun> RecordedTextRuns() {
  std::vector<RecordedRun> runs;
  for (int r = 0; r < 10; ++r) {
    RecordedRun run;
    const int quads = r % 7 + 1;
    run.first = r == 3 ? 2 : 0;
    run.vertices.resize(run.first);
    const float x = (r % 2) * 32.0f - (r == 4 ? 3.7f : 0.0f) + (r % 3) * 0.3f;
    const float y = (r / 2) * 6.0f + (r % 4) * 0.25f;
    const auto color = static_cast<D3DCOLOR>(0x60000000u + 0x1F3D5Bu * static_cast<unsigned>(r + 1));
    for (int q = 0; q < quads; ++q) {
      const float left = x + q * 4.5f, top = y, right = left + 3.5f, bottom = top + 5.0f;
      run.vertices.push_back({left, top, 0, 1, color, 0, 0});
      run.vertices.push_back({right, top, 0, 1, color, 1, 0});
      run.vertices.push_back({left, bottom, 0, 1, color, 0, 1});
      run.vertices.push_back({right, bottom, 0, 1, color, 1, 1});
      const UINT at = run.first + 4 * static_cast<UINT>(q);
      for (const UINT corner : {0u, 1u, 3u, 3u, 2u, 0u}) run.indices32.push_back(at + corner);
    }
    run.count = static_cast<UINT>(run.vertices.size()) - run.first;
    if (r == 6) {
      run.vertices.push_back({std::numeric_limits<float>::quiet_NaN(), 0, 0, 1, 0, 0, 0});
      ++run.count;
    }
    if (r == 8) run.indices32[1] = run.first + run.count + 5;  // past the call's vertices: dropped
    run.triangles = static_cast<UINT>(run.indices32.size()) / 3;
    if (r != 5) {
      run.indices16.assign(run.indices32.begin(), run.indices32.end());
      run.indices32.clear();
    }
    runs.push_back(run);
  }
  return runs;
}

class DrawRecordingTest : public D3DDeviceTest {
 protected:
  // The R5G6B5 texels the runs leave on a cleared target; with `each`, every call is carried
  // out before the next (a read of the target after it).
  std::vector<std::uint16_t> Draw(bool each) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device_->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT,
                                     &texture, nullptr),
              D3D_OK);
    IDirect3DSurface9 *target = nullptr, *copy = nullptr, *back = nullptr;
    texture->GetSurfaceLevel(0, &target);
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    device_->BeginScene();
    device_->SetRenderTarget(0, target);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF406080, 1.0f, 0);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    for (const RecordedRun& run : RecordedTextRuns()) {
      const bool wide = !run.indices32.empty();
      EXPECT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, run.first, run.count, run.triangles,
                                                wide ? static_cast<const void*>(run.indices32.data()) : run.indices16.data(),
                                                wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16, run.vertices.data(),
                                                sizeof(RecordedRunVertex)),
                D3D_OK);
      if (each) {
        EXPECT_EQ(device_->GetRenderTargetData(target, copy), D3D_OK);
      }
    }
    EXPECT_EQ(device_->GetRenderTargetData(target, copy), D3D_OK);
    device_->SetRenderTarget(0, back);
    device_->EndScene();
    std::vector<std::uint16_t> texels;
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (UINT y = 0; y < kHeight; ++y) {
      const auto* row = reinterpret_cast<const std::uint16_t*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
      texels.insert(texels.end(), row, row + kWidth);
    }
    copy->UnlockRect();
    back->Release();
    copy->Release();
    target->Release();
    texture->Release();
    return texels;
  }
};

TEST_F(DrawRecordingTest, TextRunsJoinedWhileRecordedDrawWhatEachCallCarriedOutDraws) {
  const std::vector<std::uint16_t> each = Draw(true), joined = Draw(false);
  ASSERT_EQ(joined.size(), each.size());
  int drawn = 0;
  for (std::size_t i = 0; i < each.size(); ++i) {
    ASSERT_EQ(joined[i], each[i]) << "pixel " << i % kWidth << "," << i / kWidth;
    drawn += each[i] != each[0];
  }
  EXPECT_GT(drawn, 300);  // the runs were drawn, not dropped
}

TEST_F(DrawRecordingTest, ATriangleNamingAVertexPastItsCallIsDroppedWhenJoined) {
  const std::vector<std::uint16_t> joined = Draw(false);
  // RecordedRun 8 (the fifth row, left) lost its first quad's first triangle: the pixel near that
  // quad's top right corner keeps the clear, its neighbour under the second triangle does not.
  const std::uint16_t clear = joined[kWidth * (kHeight - 1) + kWidth - 1];
  EXPECT_EQ(joined[24 * kWidth + 2], clear);
  EXPECT_NE(joined[28 * kWidth + 1], clear);
}

}  // namespace
