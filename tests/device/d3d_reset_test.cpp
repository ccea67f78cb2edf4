// Device resets: the listeners in both phases, the live sets walked in their orders, the lost
// device, a failing ResetEx and a failing restore, and the stand-alone surfaces.
#include <string>
#include <vector>

#include "d3d_app_fixture.h"
#include "device/d3d/d3d_surface.h"
#include "device/d3d/live_set.h"
#include "device/d3d/plane.h"

namespace {

using tovrane::D3DApplication;
using tovrane::D3DLiveKind;

// Runs D3DApplication's Reset and Destroy and checks what they do, and in which order, mostly
// through this log. Listener and the Recorder objects append a string for each call they get, and
// the fixture empties the log before each test because it outlives them. The platform::test
// switches force a lost device, a failing reset or an unsupported format. Later tests put real
// surfaces and planes through the same path, then cover destroy steps and a listener that releases
// a surface during a reset.
std::vector<std::string> g_events;

// Writes entries such as "first 1/0": the tag, the phase, then the success value. User must point
// at a terminated string that outlives the registration.
void Listener(const int phase, const int succeeded, void* const user) {
  g_events.push_back(std::string(static_cast<const char*>(user)) + " " + std::to_string(phase) + "/" +
                     std::to_string(succeeded));
}

// A live object that writes what the reset does to it.
class Recorder final : public tovrane::D3DLiveObject {
 public:
  Recorder(const D3DLiveKind kind, std::string tag) : kind_(kind), tag_(std::move(tag)) {
    tovrane::LiveSetAdd(kind_, this);
  }
  // Recorders live on the stack of a test body, so they leave the live set before TearDown runs.
  // An entry left behind would be a dangling pointer.
  ~Recorder() { tovrane::LiveSetRemove(kind_, this); }
  void OnLostDevice() override { g_events.push_back("lose " + tag_); }
  HRESULT OnResetDevice() override {
    g_events.push_back("restore " + tag_);
    return restore_result;
  }
  // Leaves the set without deleting anything, since the object belongs to the test's stack frame.
  void DestroyForShutdown() override { tovrane::LiveSetRemove(kind_, this); }
  const WCHAR* LiveName() const override { return u"recorded"; }
  // A test sets this to a failure code to make the restore walk stop at this object.
  HRESULT restore_result = D3D_OK;

 private:
  D3DLiveKind kind_;
  std::string tag_;
};

class D3DResetTest : public D3DAppTest {
 protected:
  void SetUp() override {
    D3DAppTest::SetUp();
    g_events.clear();
    CreateDevice(320, 200);
  }
  void TearDown() override {
    // The registrations hold pointers into this fixture, so they must go before it does. Removing
    // one that was never added just returns 0, which lets every test share this.
    D3DApplication::RemoveResetCallback(Listener, first_);
    D3DApplication::RemoveResetCallback(Listener, second_);
    D3DAppTest::TearDown();
  }
  // A writable array because the callback takes a plain void pointer. Its address also tells one
  // registration from the other.
  char first_[6] = "first";
  char second_[7] = "second";
};

TEST_F(D3DResetTest, ListenersHearBothPhasesAroundTheWalksInOrder) {
  Recorder effect(D3DLiveKind::Effect, "effect"), surface(D3DLiveKind::Surface, "surface");
  Recorder plane(D3DLiveKind::Plane, "plane"), texture(D3DLiveKind::Texture, "texture");
  D3DApplication::AddResetCallback(Listener, first_);
  D3DApplication::AddResetCallback(Listener, second_);
  D3DPRESENT_PARAMETERS p = Windowed(640, 360);
  ASSERT_EQ(D3DApplication::Reset(&p), D3D_OK);
  // Restoring is not the loss order reversed: effects come first in both walks, and textures come
  // back before planes and surfaces. The listeners enclose both walks, and phase 0 reports 0
  // because nothing has succeeded yet.
  const std::vector<std::string> expected = {
      "first 0/0",       "second 0/0",      "lose effect",   "lose surface",    "lose plane",  "lose texture",
      "restore effect",  "restore texture", "restore plane", "restore surface", "first 1/1",   "second 1/1"};
  EXPECT_EQ(g_events, expected);
  EXPECT_EQ(App().present_parameters.BackBufferWidth, 640u);
  EXPECT_DOUBLE_EQ(App().Draw2DScale, 0.5);
  EXPECT_TRUE(Logged(u"Changed windowed mode: 640x360x32:60Hz"));
}

DWORD StageState(const D3DTEXTURESTAGESTATETYPE type) {
  // Starts at 0 so that a failed read does not match the operations expected below.
  DWORD value = 0;
  tovrane::GetD3DDevice()->GetTextureStageState(0, type, &value);
  return value;
}

void StageAlphaHeard(const int phase, int, void* const user) {
  // Samples the state during the callback itself. If phase 1 never comes, the caller's 0 stays and
  // the test fails.
  if (phase == 1) *static_cast<DWORD*>(user) = StageState(D3DTSS_ALPHAOP);
}

// Vertex alpha reaches the blender from creation on, and again after a reset, before the listeners
// of phase 1 draw anything.
TEST_F(D3DResetTest, StageZeroAlphaIsTextureTimesDiffuseAfterCreationAndEveryReset) {
  EXPECT_EQ(StageState(D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_MODULATE));
  EXPECT_EQ(StageState(D3DTSS_ALPHAARG1), static_cast<DWORD>(D3DTA_TEXTURE));
  // At stage 0 there is no earlier stage, so CURRENT means the diffuse colour.
  EXPECT_EQ(StageState(D3DTSS_ALPHAARG2), static_cast<DWORD>(D3DTA_CURRENT));
  // Moves the state away from MODULATE, so finding it again proves that the reset set it.
  tovrane::GetD3DDevice()->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  DWORD heard = 0;
  D3DApplication::AddResetCallback(StageAlphaHeard, &heard);
  D3DPRESENT_PARAMETERS p = Windowed(640, 360);
  ASSERT_EQ(D3DApplication::Reset(&p), D3D_OK);
  // The fixture removes only Listener entries, and this one points at a local variable.
  D3DApplication::RemoveResetCallback(StageAlphaHeard, &heard);
  EXPECT_EQ(heard, static_cast<DWORD>(D3DTOP_MODULATE));
  EXPECT_EQ(StageState(D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_MODULATE));
}

TEST_F(D3DResetTest, LostDeviceRefusesWithoutCallingAnyone) {
  Recorder texture(D3DLiveKind::Texture, "texture");
  D3DApplication::AddResetCallback(Listener, first_);
  platform::test::SetDeviceCooperativeLevel(D3DERR_DEVICELOST);
  EXPECT_EQ(D3DApplication::Reset(nullptr), D3DERR_DEVICELOST);
  // The refusal comes before phase 0 and before the loss walk, so the texture keeps its resources.
  EXPECT_TRUE(g_events.empty());
  EXPECT_TRUE(Logged(u"D3DApplication::Reset: D3DERR_DEVICELOST"));
}

TEST_F(D3DResetTest, DeviceNotResetGoesAhead) {
  D3DApplication::AddResetCallback(Listener, first_);
  platform::test::SetDeviceCooperativeLevel(D3DERR_DEVICENOTRESET);
  EXPECT_EQ(D3DApplication::Reset(nullptr), D3D_OK);
  // Unlike a lost device, one that reports it needs a reset runs both phases.
  EXPECT_EQ(g_events, (std::vector<std::string>{"first 0/0", "first 1/1"}));
  EXPECT_EQ(Device()->TestCooperativeLevel(), D3D_OK);
}

TEST_F(D3DResetTest, FailedResetExLeavesObjectsReleasedUntilTheNextReset) {
  Recorder texture(D3DLiveKind::Texture, "texture");
  D3DApplication::AddResetCallback(Listener, first_);
  platform::test::SetResetFailure(D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DApplication::Reset(nullptr), D3DERR_INVALIDCALL);
  // Phase 1 still comes after a failure, with 0 for success, and no restore is tried in between.
  EXPECT_EQ(g_events, (std::vector<std::string>{"first 0/0", "lose texture", "first 1/0"}));
  EXPECT_TRUE(Logged(u"D3DApplication::Reset: D3DERR_INVALIDCALL"));
  g_events.clear();
  platform::test::SetResetFailure(D3D_OK);
  EXPECT_EQ(D3DApplication::Reset(nullptr), D3D_OK);
  // The texture hears of the loss a second time with no restore since the first, so OnLostDevice
  // has to cope with an object that is already released.
  EXPECT_EQ(g_events, (std::vector<std::string>{"first 0/0", "lose texture", "restore texture", "first 1/1"}));
}

TEST_F(D3DResetTest, FailedRestoreStopsAndNamesThePlane) {
  Recorder plane(D3DLiveKind::Plane, "plane"), surface(D3DLiveKind::Surface, "surface");
  // Planes are restored before surfaces, so a failure here must keep the surface from being tried
  // at all.
  plane.restore_result = D3DERR_OUTOFVIDEOMEMORY;
  D3DApplication::AddResetCallback(Listener, first_);
  EXPECT_EQ(D3DApplication::Reset(nullptr), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(g_events.back(), "first 1/0");
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "restore surface"), 0);
  // Two lines are logged: this one names the object through LiveName, and the next one reports the
  // reset as a whole.
  EXPECT_TRUE(Logged(u": D3DERR_OUTOFVIDEOMEMORY \"recorded\""));
  EXPECT_TRUE(Logged(u"D3DApplication::Reset: D3DERR_OUTOFVIDEOMEMORY"));
}

TEST_F(D3DResetTest, RemovingAListenerTakesOneMatchingEntry) {
  D3DApplication::AddResetCallback(Listener, first_);
  D3DApplication::AddResetCallback(Listener, first_);
  EXPECT_EQ(D3DApplication::RemoveResetCallback(Listener, first_), 1);
  // Adding the same pair twice keeps two entries, and each removal takes one.
  EXPECT_EQ(tovrane::GetResetCallbacks().size(), 1u);
  // The function matches but the user pointer does not, and both have to.
  EXPECT_EQ(D3DApplication::RemoveResetCallback(Listener, second_), 0);
  EXPECT_EQ(D3DApplication::RemoveResetCallback(Listener, first_), 1);
  EXPECT_EQ(D3DApplication::RemoveResetCallback(Listener, first_), 0);
}

tovrane::D3DSurface* MakeDepthSurface(IDirect3DDevice9Ex* const device) {
  auto* const surface = new tovrane::D3DSurface();
  // EXPECT is used because ASSERT can only return from a void function. The TRUE asks for discard,
  // which the wrapper's discard field repeats below.
  EXPECT_EQ(device->CreateDepthStencilSurface(320, 200, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, TRUE, &surface->surface,
                                              nullptr),
            D3D_OK);
  // Records the size, format and pool in the wrapper, where they remain known after the Direct3D
  // surface is released.
  surface->surface->GetDesc(&surface->description);
  surface->discard = 1;
  surface->SetName(u"scene depth");
  return surface;
}

TEST_F(D3DResetTest, DepthSurfaceComesBackAfterAReset) {
  tovrane::D3DSurface* const surface = MakeDepthSurface(Device());
  ASSERT_EQ(D3DApplication::Reset(nullptr), D3D_OK);
  ASSERT_NE(surface->surface, nullptr);
  D3DSURFACE_DESC desc{};
  surface->surface->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_D16);
  EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_DEPTHSTENCIL));
  // The last reference also takes the surface out of its live set, which the next check confirms.
  EXPECT_EQ(surface->Release(), 0);
  EXPECT_EQ(tovrane::LiveSetSize(D3DLiveKind::Surface), 0u);
}

TEST_F(D3DResetTest, SurfaceThatCannotComeBackIsNamedInTheLog) {
  tovrane::D3DSurface* const surface = MakeDepthSurface(Device());
  platform::test::SetFormatUnsupported(D3DFMT_D16, true);
  EXPECT_EQ(D3DApplication::Reset(nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(surface->surface, nullptr);
  EXPECT_TRUE(Logged(u": D3DERR_INVALIDCALL \"scene depth\""));
  platform::test::SetFormatUnsupported(D3DFMT_D16, false);
  // The failed surface stayed in the live set with a null pointer, so the next reset picks it up
  // once the format works again.
  EXPECT_EQ(D3DApplication::Reset(nullptr), D3D_OK);
  EXPECT_NE(surface->surface, nullptr);
  surface->Release();
}

// A plane whose video-memory surface cannot come back is named once, then the reset's line.
TEST_F(D3DResetTest, PlaneThatCannotComeBackIsLoggedOnce) {
  auto* const plane = new tovrane::D3DPlane();
  // The default pool matters, since such surfaces must be released before a reset and created
  // again after it.
  ASSERT_EQ(plane->CreateSurfaces(32, 16, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, u"backdrop"), D3D_OK);
  ASSERT_EQ(plane->SetName(u"backdrop"), S_OK);
  platform::test::SetFormatUnsupported(D3DFMT_A8R8G8B8, true);
  EXPECT_TRUE(FAILED(D3DApplication::Reset(nullptr)));
  platform::test::SetFormatUnsupported(D3DFMT_A8R8G8B8, false);
  EXPECT_EQ(TimesLogged(u"\"backdrop\""), 1u);
  EXPECT_EQ(TimesLogged(u"D3DApplication::Reset: "), 1u);
  plane->Release();
}

TEST_F(D3DResetTest, DestroyEndsEverySurfaceWhateverItsCount) {
  tovrane::D3DSurface* const surface = MakeDepthSurface(Device());
  // Destroy ends the surface despite five references, so the pointer is dead afterwards. TearDown
  // still removes its listeners when no application is left.
  surface->reference_count = 5;
  D3DApplication::Destroy();
  EXPECT_EQ(tovrane::LiveSetSize(D3DLiveKind::Surface), 0u);
  EXPECT_EQ(tovrane::GetD3DApplication(), nullptr);
}

}  // namespace

namespace {

std::vector<std::string> g_steps;
void FontStep() { g_steps.push_back("fonts"); }
void CacheStep() { g_steps.push_back("caches"); }

TEST_F(D3DAppTest, DestroyRunsTheOtherPartsStepsAroundTheLiveSets) {
  g_steps.clear();
  tovrane::D3DApplication::AddDestroyStep(tovrane::D3DDestroyStage::AfterLiveSets, CacheStep);
  tovrane::D3DApplication::AddDestroyStep(tovrane::D3DDestroyStage::BeforeLiveSets, FontStep);
  tovrane::D3DApplication::AddDestroyStep(tovrane::D3DDestroyStage::BeforeLiveSets, FontStep);
  tovrane::D3DApplication::Destroy();
  // The stage decides the order, not the registration: CacheStep was added first but runs last.
  // FontStep was added twice and runs once, whereas reset listeners keep their duplicates.
  EXPECT_EQ(g_steps, (std::vector<std::string>{"fonts", "caches"}));
}

}  // namespace

namespace {

struct Doomed {
  tovrane::D3DSurface* surface;
};

void DestroyingListener(const int phase, int, void* const user) {
  auto* const doomed = static_cast<Doomed*>(user);
  if (phase == 0 && doomed->surface) {
    doomed->surface->Release();
    // Clearing the pointer keeps a later phase 0 from releasing the surface again.
    doomed->surface = nullptr;
  }
}

TEST_F(D3DAppTest, ListenerThatDestroysASurfaceLeavesTheWalkSafe) {
  CreateDevice(320, 200);
  // This surface is released in phase 0, ahead of the loss walk, so the walk must work from the
  // set as it is after the listeners ran.
  Doomed doomed{new tovrane::D3DSurface()};
  tovrane::D3DSurface* const kept = new tovrane::D3DSurface();
  kept->description.Pool = D3DPOOL_SYSTEMMEM;  // nothing for a reset to bring back
  tovrane::D3DApplication::AddResetCallback(DestroyingListener, &doomed);
  EXPECT_EQ(tovrane::D3DApplication::Reset(nullptr), D3D_OK);
  EXPECT_EQ(doomed.surface, nullptr);
  EXPECT_EQ(tovrane::LiveSetSize(tovrane::D3DLiveKind::Surface), 1u);
  // Must happen before doomed goes out of scope, as the entry holds its address.
  tovrane::D3DApplication::RemoveResetCallback(DestroyingListener, &doomed);
  kept->Release();
}

}  // namespace
