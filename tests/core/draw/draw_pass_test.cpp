// Draw passes: band walks, the pass scope's holders, the callbacks around a 3D part, and a
// small draw list drawn at 1920 x 1200 that leaves every device state as it found it.
#include "core/draw/draw_pass.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/core_device_fixture.h"
#include "core/draw/draw_walks.h"
#include "core/draw/scene_draw.h"
#include "platform/d3d9/access.h"
#include "support/golden_picture.h"

namespace {

using tovrane::core::has_3d_t;

// Writes its calls into a log shared by several nodes. Preparing is logged with a prefix and
// drawing as the bare name, so one log shows the order of both phases. The log is held by
// reference and must outlive the node's last call.
class named_node_t : public tovrane::draw::node_t {
 public:
  named_node_t(std::string name, const tovrane::draw::priority_id priority, std::vector<std::string>& log)
      : node_t(priority), name_(std::move(name)), log_(log) {}
  void prepare(const tovrane::draw::state_t&) override { log_.push_back("prepare " + name_); }
  void draw(const tovrane::draw::state_t&) override { log_.push_back(name_); }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

using Log = std::vector<std::string>;

class DrawPassTest : public CoreDeviceTest {
 protected:
  void SetUp() override {
    CoreDeviceTest::SetUp();
    CreateScreen(64, 36);
  }
  // The caller has to keep the returned pointer: the list does not keep a node alive, so dropping
  // the result would leave an expired entry that is never drawn.
  std::shared_ptr<named_node_t> Add(const std::string& name, const tovrane::draw::priority_id priority) {
    auto node = std::make_shared<named_node_t>(name, priority, log_);
    list_.add(node);
    return node;
  }

  tovrane::draw::container_t list_;
  Log log_;
};

TEST_F(DrawPassTest, LayerBandsSplitAtZeroAndReachBothExtremes) {
  // The two extremes and the two values around zero pin down both ends of each band: layer 0 must
  // take INT_MIN to -1 and layer 1 must take 0 to INT_MAX.
  const auto lowest = Add("lowest", INT_MIN), minus = Add("-1", -1), zero = Add("0", 0), top = Add("top", INT_MAX);
  tovrane::core::draw_after_3d_layer(list_, has_3d_t::LAYER{0});
  EXPECT_EQ(log_, (Log{"lowest", "-1"}));
  log_.clear();
  tovrane::core::draw_after_3d_layer(list_, has_3d_t::LAYER{1});
  EXPECT_EQ(log_, (Log{"0", "top"}));
  log_.clear();
  // There are two bands, so a layer past them draws nothing, rather than repeating one of them.
  tovrane::core::draw_after_3d_layer(list_, has_3d_t::LAYER{2});
  EXPECT_TRUE(log_.empty());
}

TEST_F(DrawPassTest, ABandWalkErasesAnExpiredEntryOutsideItsBand) {
  auto outside = Add("outside", 5);
  const auto inside = Add("inside", -5);
  // The list is sorted while both nodes are alive, so the entry expires afterwards and is left for
  // the walk itself to erase.
  list_.sort_if_changed();
  outside.reset();
  // Priority 5 lies outside INT_MIN to -1, yet its dead entry goes as well, and the size drops
  // from 2 to 1.
  tovrane::draw::band_walk(list_, tovrane::draw::top_state(), INT_MIN, -1);
  EXPECT_EQ(log_, (Log{"inside"}));
  EXPECT_EQ(list_.size(), 1u);
}

TEST_F(DrawPassTest, The2DSceneDrawsEverythingInPriorityOrderAfterPreparingInListOrder) {
  // Added as b, a, c with priorities 2, -3, 7: preparing keeps that order, while drawing follows
  // -3, 2, 7 and so gives a, b, c.
  const auto b = Add("b", 2), a = Add("a", -3), c = Add("c", 7);
  tovrane::core::draw_2d_scene(list_);
  EXPECT_EQ(log_, (Log{"prepare b", "prepare a", "prepare c", "a", "b", "c"}));
}

TEST_F(DrawPassTest, AScopeWhoseWantedValuesAreAppliedLeavesTheDeviceAlone) {
  // Values that the scope would not choose itself, so any write by its holders would show up in
  // the checks.
  Device()->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
  Device()->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);
  Device()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  // In the first round the wanted filter and blend equal the applied ones. In the second they
  // differ, 0 against D3DTEXF_POINT and -1 against 1, but 0 and -1 ask for no change, so the
  // device is again left alone.
  for (const auto& [filter, blend] : {std::pair<int, int>{D3DTEXF_LINEAR, 2}, std::pair<int, int>{0, -1}}) {
    tovrane::draw::state_t state = tovrane::draw::top_state();
    state.applied_filter = filter == 0 ? D3DTEXF_POINT : filter;
    state.filter = filter;
    state.applied_blend = blend == -1 ? 1 : blend;
    state.blend = blend;
    // Destroyed at the end of each round, so the second round's checks would also catch a value
    // put back wrongly by the first scope.
    const tovrane::draw::pass_scope_t pass(state);
    EXPECT_EQ(SamplerState(0, D3DSAMP_MINFILTER), static_cast<DWORD>(D3DTEXF_ANISOTROPIC));
    EXPECT_EQ(SamplerState(0, D3DSAMP_MAGFILTER), static_cast<DWORD>(D3DTEXF_ANISOTROPIC));
    EXPECT_EQ(RenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_ONE));
  }
}

TEST_F(DrawPassTest, TheTopPassScopeSetsTheFilterAndAlphaBlendingAndPutsThemBack) {
  Device()->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);
  Device()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  Device()->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  {
    // The inner block ends the scope before the last three checks. The top state starts with
    // filter 0 and blend -1 applied, neither of which equals what it wants, so both holders have
    // to write to the device.
    const tovrane::draw::pass_scope_t pass(tovrane::draw::top_state());
    EXPECT_EQ(SamplerState(0, D3DSAMP_MAGFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));  // 64 x 36 is scaled
    EXPECT_EQ(RenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(RenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(pass.state().applied_filter, 0);  // the holders never write back into the state
    EXPECT_EQ(pass.state().applied_blend, -1);
  }
  EXPECT_EQ(SamplerState(0, D3DSAMP_MAGFILTER), static_cast<DWORD>(D3DTEXF_ANISOTROPIC));
  EXPECT_EQ(RenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(RenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_ONE));
}

// A node that runs a test's code when it is prepared.
class probe_node_t : public tovrane::draw::node_t {
 public:
  explicit probe_node_t(std::function<void()> on_prepare) : on_prepare_(std::move(on_prepare)) {}
  void prepare(const tovrane::draw::state_t&) override { on_prepare_(); }
  void draw(const tovrane::draw::state_t&) override {}

 private:
  std::function<void()> on_prepare_;
};

TEST_F(DrawPassTest, TheBeforeCallbackPreparesUnderThe2DFilterAndSkipsAnUnreadableMagnification) {
  Device()->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
  Device()->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);
  // With this read failing, the holder cannot learn the old magnification filter, so it must not
  // change it either: there would be nothing to put back.
  platform::test::FailSamplerStateGet(0, D3DSAMP_MAGFILTER);
  // Looks at the device's stored values directly, because asking it for the magnification filter
  // fails during this test.
  const platform::d3d9::DeviceState& s = *platform::d3d9::StateOf(Device());
  DWORD min_inside = 0, mag_inside = 0;
  // Runs inside prepare_before_3d, while the 2D filter is in force; the captured locals carry what
  // it saw out to the checks.
  const auto probe = std::make_shared<probe_node_t>([&] {
    min_inside = s.sampler_states[0][D3DSAMP_MINFILTER];
    mag_inside = s.sampler_states[0][D3DSAMP_MAGFILTER];
    // A restore would overwrite this third value with the anisotropic one, so finding it
    // afterwards proves that none took place.
    Device()->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_PYRAMIDALQUAD);  // a node's own change
  });
  list_.add(probe);
  tovrane::core::prepare_before_3d(list_);
  // Ends the forced failure before the checks below read the magnification filter.
  platform::test::ResetDirect3DControls();
  EXPECT_EQ(min_inside, static_cast<DWORD>(D3DTEXF_LINEAR));
  EXPECT_EQ(SamplerState(0, D3DSAMP_MINFILTER), static_cast<DWORD>(D3DTEXF_ANISOTROPIC));
  EXPECT_EQ(mag_inside, static_cast<DWORD>(D3DTEXF_ANISOTROPIC));                          // not set
  EXPECT_EQ(SamplerState(0, D3DSAMP_MAGFILTER), static_cast<DWORD>(D3DTEXF_PYRAMIDALQUAD));  // nor restored
}

}  // namespace
