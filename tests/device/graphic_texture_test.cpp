// Widget textures resolve once; a failed one binds null without loading again; the stage
// scope puts the stage's texture back.
#include <memory>

#include "d3d_app_fixture.h"
#include "device/d3d/graphic_texture.h"

namespace {

using tovrane::graphic::texture_t;

// Checks how a widget texture resolves when it is first bound, and how the scope object handles
// stage 0. CountingTexture counts its loads and either creates a small texture or leaves its
// pointer null. Setting it on a stage triggers the load, and resolution_state then holds 1 or -1.
// Bound reads back what the device really has.
class CountingTexture final : public texture_t {
 public:
  explicit CountingTexture(const bool succeed) : succeed_(succeed) {}
  void load() override {
    ++loads;
    if (!succeed_) return;
    tovrane::D3DTexture* created = nullptr;
    if (SUCCEEDED(tovrane::D3D_CreateTexture(&created, 8, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED))) {
      texture = tovrane::make_texture_ptr(created);
    }
  }
  int loads = 0;

 private:
  bool succeed_;
};

class GraphicTextureTest : public D3DAppTest {
 protected:
  void SetUp() override {
    D3DAppTest::SetUp();
    CreateDevice(64, 32);
  }
  IDirect3DBaseTexture9* Bound() {
    IDirect3DBaseTexture9* bound = nullptr;
    Device()->GetTexture(0, &bound);
    // GetTexture adds a reference, which is given back at once. The result is good for comparing
    // only.
    if (bound) bound->Release();
    return bound;
  }
};

TEST_F(GraphicTextureTest, LoadedTextureResolvesOnceAndBindsItsDirect3DTexture) {
  const auto widget = std::make_shared<CountingTexture>(true);
  {
    tovrane::scoped_stage_texture_t stage(0);
    stage.set(widget);
    stage.set(widget);
    EXPECT_EQ(widget->loads, 1);
    EXPECT_EQ(widget->resolution_state, 1);
    ASSERT_NE(widget->direct3d_texture, nullptr);
    EXPECT_EQ(Bound(), widget->direct3d_texture);
  }
  // The inner block has ended, so the scope has put back the empty stage it found.
  EXPECT_EQ(Bound(), nullptr);
}

TEST_F(GraphicTextureTest, FailedTextureBindsNullWithoutLoadingAgain) {
  const auto widget = std::make_shared<CountingTexture>(false);
  tovrane::scoped_stage_texture_t stage(0);
  stage.set(widget);
  stage.set(widget);
  // The failed state is remembered, so the second set does not try the load again.
  EXPECT_EQ(widget->loads, 1);
  EXPECT_EQ(widget->resolution_state, -1);
  EXPECT_EQ(Bound(), nullptr);
}

TEST_F(GraphicTextureTest, MissingFileResolvesToFailed) {
  const auto widget = std::make_shared<tovrane::graphic::file_texture_t>(tovrane::wstring_t(u"no\\such.png"), 3);
  widget->resolve();
  EXPECT_EQ(widget->resolution_state, -1);
  EXPECT_EQ(widget->texture, nullptr);
}

TEST_F(GraphicTextureTest, StageScopePutsBackWhatItFound) {
  const auto first = std::make_shared<CountingTexture>(true);
  const auto second = std::make_shared<CountingTexture>(true);
  tovrane::scoped_stage_texture_t outer(0);
  outer.set(first);
  {
    tovrane::scoped_stage_texture_t inner(0);
    inner.set(second);
    EXPECT_EQ(Bound(), second->direct3d_texture);
    // Setting null empties the stage but does not end the scope, which still puts the first
    // texture back when it closes.
    inner.set(nullptr);
    EXPECT_EQ(Bound(), nullptr);
  }
  EXPECT_EQ(Bound(), first->direct3d_texture);
}

}  // namespace
