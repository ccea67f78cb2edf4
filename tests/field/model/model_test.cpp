// Field models: sharing and copying objects, the visibility test, the list draw with the owner's
// hook, mirrored culling and the two-fold draw of a faded model, the walk over frames and subsets, the clock, skinning on the
// workers, the layer maxima (worked out again only after a change) and the bounding box.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "device/objects/d3d_mesh.h"
#include "device/objects/skinning_pool.h"
#include "field/draw/subset_draw.h"
#include "field/field_fixture.h"
#include "support/test_names.h"

namespace model_test {

using namespace tovrane;

namespace {

// Small models are written to disk, loaded into maps and then drawn, updated, walked or cleared,
// and the effects are read back from the device, the model info or the global layer maxima. Most
// cases use the file of TwoLists, whose two quads land in different lists, so one model shows both
// a match and a miss. Drawing is observed in two ways: by counting recorded draws, and by a hook
// that notes the phase and cull mode. The skinning case holds the workers back with a lock that
// its own update hook releases.
class Models : public field_test::FieldTest {
 protected:
  // Two quads: "Copy" drawn in list 1, "Glass" in list 9 layer 2.
  std::u16string TwoLists() {
    Picture("stone.bmp");
    return Write("two.x", field_test::QuadsModel({{"Copy", "stone.bmp"}, {"Glass", "stone.bmp"}}),
                 "@material Glass\n@blend alpha\n@layer 2\n");
  }
  // The two quads ten units in front of the camera of LookAlongZ, centred on its axis.
  CModel* InFront() {
    LookAlongZ();
    // The two quads together span x from 0 to 3, so a shift of -1.5 puts their middle on the view
    // axis.
    const D3DXMATRIX placement = At(-1.5f, 0, 10);
    return Load(TwoLists(), &placement);
  }
  static D3DXMATRIX At(float x, float y, float z) {
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
  }
};

TEST_F(Models, TwoModelsOfOneFileShareTheObjectAndItsInfo) {
  const std::u16string path = TwoLists();
  CModel* const first = Load(path);
  CModel* const second = Load(path);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->object(), second->object());
  EXPECT_EQ(ModelInfoOf(first->object()), ModelInfoOf(second->object()));
  EXPECT_EQ(FirstContainer(first->object())->field_preparations, 1u) << "prepared once";
  const FieldModelInfo& info = *ModelInfoOf(first->object());
  EXPECT_FLOAT_EQ(info.centre.x, 1.5f);
  // The box measures 3 by 1 and is flat in y, so the sphere's radius is half its diagonal, sqrt(9
  // + 1) / 2, about 1.58.
  EXPECT_FLOAT_EQ(info.radius, std::sqrt(10.0f) / 2);
  // The index is the list and the value its highest layer. A list without subsets holds -1, which
  // keeps it apart from one whose highest layer is 0.
  EXPECT_EQ(info.max_layer[1], 0);
  EXPECT_EQ(info.max_layer[9], 2);
  EXPECT_EQ(GlobalMaxLayers()[9], 2);
  EXPECT_EQ(GlobalMaxLayers()[2], -1);
}

TEST_F(Models, AUniqueModelIsAPreparedCopyWithItsOwnBox) {
  const std::u16string path = TwoLists();
  CModel* const shared = Load(path);
  // The last argument asks for a copy of the object instead of the shared one.
  CModel* const own = Load(path, nullptr, true);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own->object(), shared->object());
  const FieldModelInfo* const info = ModelInfoOf(own->object());
  ASSERT_NE(info, nullptr);
  EXPECT_NE(info, ModelInfoOf(shared->object()));
  EXPECT_FLOAT_EQ(info->radius, ModelInfoOf(shared->object())->radius);
  // The copy must carry a finished preparation of its own, including blend and draw routine, or it
  // could not be drawn.
  EXPECT_EQ(Subset(own, 1).blend, 9);
  EXPECT_EQ(Subset(own, 1).draw_hook, DrawSubsetStandard);
}

TEST_F(Models, TheWorldMatrixIsBaseTimesTransformAndMovesTheFrames) {
  const std::u16string path = TwoLists();
  const D3DXMATRIX placement = At(10, 0, 0);
  CModel* const model = Load(path, &placement);
  ASSERT_NE(model, nullptr);
  EXPECT_FLOAT_EQ(model->base._41, 10.0f);
  model->SetWorldMatrix(At(0, 5, 0));
  EXPECT_FLOAT_EQ(model->WorldMatrix()._41, 10.0f);
  EXPECT_FLOAT_EQ(model->WorldMatrix()._42, 5.0f);
  // Setting the world matrix just marks the frames as out of date. ApplyRootTransform below has to
  // run before the box is computed from them.
  EXPECT_NE(model->object()->flags & D3DObjectFramesChanged, 0u);
  // The limits start inside out, so the first vertex replaces both of them.
  D3DXVECTOR3 minimum(FLT_MAX, FLT_MAX, FLT_MAX), maximum(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  model->ApplyRootTransform();
  EXPECT_EQ(ComputeBoundingBoxMesh(model, model->object()->root, &minimum, &maximum), S_OK);
  // The base adds 10 to the quads' own x range of 0 to 3, and the transform adds 5 to their y of
  // 0.
  EXPECT_FLOAT_EQ(minimum.x, 10.0f);
  EXPECT_FLOAT_EQ(maximum.x, 13.0f);
  EXPECT_FLOAT_EQ(minimum.y, 5.0f);
}

TEST_F(Models, TheBoxOfATurnedModelHoldsEveryCorner) {
  D3DXMATRIX quarter;
  D3DXMatrixRotationY(&quarter, D3DX_PI / 2);  // x becomes -z
  CModel* const model = Load(TwoLists(), &quarter);
  ASSERT_NE(model, nullptr);
  model->ApplyRootTransform();
  D3DXVECTOR3 minimum(FLT_MAX, FLT_MAX, FLT_MAX), maximum(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  EXPECT_EQ(ComputeBoundingBoxMesh(model, model->object()->root, &minimum, &maximum), S_OK);
  // The turn sends x 0 to 3 onto z 0 to -3 and z 0 to 1 onto x. Turning just the two extreme
  // corners would swap their z order, so the limits have to be taken again after the turn.
  EXPECT_NEAR(minimum.z, -3.0f, 1e-5f);
  EXPECT_NEAR(maximum.z, 0.0f, 1e-5f);
  EXPECT_NEAR(minimum.x, 0.0f, 1e-5f);
  EXPECT_NEAR(maximum.x, 1.0f, 1e-5f);
}

TEST_F(Models, AModelOfTheSameNameInAnotherFolderIsItsOwn) {
  const std::u16string path = TwoLists();
  std::filesystem::create_directories(program() / "mesh" / "other");
  Picture("other/stone.bmp");
  // The file has the same name as the first but holds one quad, so the subset count below tells
  // which file was really loaded.
  const std::u16string other = Write("other/two.x", field_test::QuadsModel({{"Copy", "stone.bmp"}}));
  CModel* const first = Load(path);
  CModel* const second = Load(other);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first->object(), second->object());
  EXPECT_EQ(Data(second)->subsets.size(), 1u);
  EXPECT_EQ(CFieldMap::Find(other.c_str()), LastMap());
}

struct VisibleCase {
  const char* name;
  // This is where the model is placed along z. The sphere's centre lies half a unit further, and
  // its radius is about 1.58.
  float z;
  bool fog;
  bool visible;
};
class Visibility : public Models, public ::testing::WithParamInterface<VisibleCase> {};

TEST_P(Visibility, TheSphereMeetsTheViewAndTheFog) {
  const VisibleCase& c = GetParam();
  LookAlongZ();
  device_->SetRenderState(D3DRS_FOGENABLE, c.fog ? TRUE : FALSE);
  const float fog_end = 50.0f;
  // The device takes render states as DWORD, so the float's bits are passed unchanged. A numeric
  // conversion would hand over a different value.
  device_->SetRenderState(D3DRS_FOGEND, *reinterpret_cast<const DWORD*>(&fog_end));
  const D3DXMATRIX placement = At(-1.5f, 0, c.z);  // the two quads' sphere centred on the axis
  CModel* const model = Load(TwoLists(), &placement);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->IsVisible(), c.visible);
}

// At z 0 the sphere reaches from about -1.1 to 2.1 and still counts as visible, while at -5 it
// ends near -2.9, wholly behind the camera. At 80 it begins past the fog end of 50, which hides it
// only while fog is enabled.
INSTANTIATE_TEST_SUITE_P(Cases, Visibility,
                         ::testing::Values(VisibleCase{"InFront", 20, false, true},
                                           VisibleCase{"BehindTheNearPlane", -5, false, false},
                                           VisibleCase{"TouchingTheNearPlane", 0, false, true},
                                           VisibleCase{"BeyondTheFarPlane", 110, false, false},
                                           VisibleCase{"BeyondTheFogEnd", 80, true, false},
                                           VisibleCase{"BeyondTheFogEndWithoutFog", 80, false, true},
                                           VisibleCase{"BeforeTheFogEnd", 40, true, true}),
                         test_support::ByName());

// The draw hook's record: phase, list and the cull mode the device has at that moment.
struct HookCall {
  int phase;
  std::int32_t list;
  DWORD cull;
};
struct HookRecord {
  std::vector<HookCall> calls;
  // The hook returns this from phase 1, where 1 makes DrawList skip the model.
  int answer = 0;
};
// The cull mode is read from the device during the call, so the record shows the state between
// DrawList's own steps. Phases other than 1 answer 0, whatever the record says.
int RecordingHook(CModel*, int phase, std::int32_t list, std::int32_t, std::uint32_t, CFieldMap*, void* user) {
  auto* const record = static_cast<HookRecord*>(user);
  DWORD cull = 0;
  GetD3DDevice()->GetRenderState(D3DRS_CULLMODE, &cull);
  record->calls.push_back({phase, list, cull});
  return phase == 1 ? record->answer : 0;
}

TEST_F(Models, DrawListDrawsOnlyTheMatchingSubsets) {
  CModel* const model = InFront();
  ASSERT_NE(model, nullptr);
  platform::test::RecordDraws(true);
  device_->BeginScene();
  EXPECT_EQ(model->DrawList(1, 0, 0xFFFFFFFFu, LastMap()), 0);
  EXPECT_EQ(platform::test::RecordedDraws().size(), 1u) << "the copy quad";
  // The recorded draws add up over the whole test: one from the copy quad and two from the glass
  // quad make 3, and the calls after that must leave the count there.
  EXPECT_EQ(model->DrawList(9, 2, 0xFFFFFFFFu, LastMap()), 0);
  EXPECT_EQ(platform::test::RecordedDraws().size(), 3u) << "the glass quad, once per side (an alpha list)";
  EXPECT_EQ(CurrentFieldDraw().list, 9);
  EXPECT_EQ(CurrentFieldDraw().layer, 2);
  // These three calls miss for different reasons: list 9 has nothing in layer 0, the copy quad
  // lacks the bit in the mask, and list 5 is empty.
  EXPECT_EQ(model->DrawList(9, 0, 0xFFFFFFFFu, LastMap()), 0);
  EXPECT_EQ(model->DrawList(1, 0, MATEXT_TRANS, LastMap()), 0);
  EXPECT_EQ(model->DrawList(5, 0, 0xFFFFFFFFu, LastMap()), 0);
  EXPECT_EQ(platform::test::RecordedDraws().size(), 3u) << "other layers, masks and lists draw nothing";
  HookRecord record;
  record.answer = 1;
  model->draw_hook = RecordingHook;
  model->draw_user = &record;
  EXPECT_EQ(model->DrawList(1, 0, 0xFFFFFFFFu, LastMap()), 0);
  EXPECT_EQ(platform::test::RecordedDraws().size(), 3u) << "the hook skipped the model";
  // A single call also shows that no later phase follows once phase 1 has skipped the model.
  ASSERT_EQ(record.calls.size(), 1u);
  EXPECT_EQ(record.calls[0].phase, 1);
  device_->EndScene();
  platform::test::RecordDraws(false);
}

TEST_F(Models, AMirroredModelDrawsWithTheOtherCullingAndPutsItBack) {
  CModel* const model = InFront();
  ASSERT_NE(model, nullptr);
  HookRecord record;
  model->draw_hook = RecordingHook;
  model->draw_user = &record;
  model->flags |= CMODEL_MIRROR;
  // A known starting mode is needed, because the expected result is its opposite during the draw
  // and the same value again afterwards.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device_->BeginScene();
  EXPECT_EQ(model->DrawList(1, 0, 0xFFFFFFFFu, LastMap()), 0);
  device_->EndScene();
  ASSERT_EQ(record.calls.size(), 2u);
  EXPECT_EQ(record.calls[0].cull, static_cast<DWORD>(D3DCULL_CW)) << "phase 1 comes before the swap";
  EXPECT_EQ(record.calls[1].cull, static_cast<DWORD>(D3DCULL_CCW));
  DWORD cull = 0;
  device_->GetRenderState(D3DRS_CULLMODE, &cull);
  EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CW));
}

// The blend states a faded model's list draw leaves: blending, source, destination, depth writes.
std::vector<DWORD> BlendStates(IDirect3DDevice9* device) {
  std::vector<DWORD> states;
  for (const D3DRENDERSTATETYPE state : {D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_ZWRITEENABLE}) {
    DWORD value = 0;
    device->GetRenderState(state, &value);
    states.push_back(value);
  }
  return states;
}

TEST_F(Models, AFadedModelInAnOpaqueListDrawsItsDepthsThenBlendsAndPutsTheStatesBack) {
  CModel* const model = InFront();
  ASSERT_NE(model, nullptr);
  // The visitor takes the alpha through its user pointer, as a number cast to a pointer. 128 out
  // of 255 makes the model about half transparent.
  model->object()->ForEachMeshContainer(model->object()->root, D3DMesh::VertexAlphaVisitor,
                                        reinterpret_cast<void*>(static_cast<std::intptr_t>(128)));
  // These are the states of an opaque list. They are set explicitly so that the comparison after
  // the draw would notice blending left switched on.
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  const std::vector<DWORD> before = BlendStates(device_);
  platform::test::RecordDraws(true);
  device_->BeginScene();
  EXPECT_EQ(model->DrawList(1, 0, 0xFFFFFFFFu, LastMap()), 0);
  EXPECT_EQ(platform::test::RecordedDraws().size(), 2u) << "the copy quad's depths, then its colours";
  EXPECT_EQ(BlendStates(device_), before);
  // Full alpha must end the two-fold draw, so the next DrawList adds one draw and the total goes
  // from 2 to 3.
  model->object()->ForEachMeshContainer(model->object()->root, D3DMesh::VertexAlphaVisitor,
                                        reinterpret_cast<void*>(static_cast<std::intptr_t>(255)));
  EXPECT_EQ(model->DrawList(1, 0, 0xFFFFFFFFu, LastMap()), 0);
  EXPECT_EQ(platform::test::RecordedDraws().size(), 3u) << "an opaque model draws once";
  device_->EndScene();
  platform::test::RecordDraws(false);
}

TEST_F(Models, AModelWithAlphaGradedByPositionDrawsAsAFadedOne) {
  CModel* const model = InFront();
  ASSERT_NE(model, nullptr);
  D3DMesh* const container = FirstContainer(model->object());
  // The quads are three units wide in their own space, so the factor grows from 0 at the left edge
  // to 1 at the right.
  const VertexAlphaFactor by_x = [](const D3DXVECTOR3& position, const void*) { return position.x / 3.0f; };
  ASSERT_EQ(container->SetVertexAlphaBy(by_x, nullptr), S_OK);
  EXPECT_EQ(container->vertex_alpha, D3DMeshVertexAlphaGraded);
  platform::test::RecordDraws(true);
  device_->BeginScene();
  EXPECT_EQ(model->DrawList(1, 0, 0xFFFFFFFFu, LastMap()), 0);
  device_->EndScene();
  EXPECT_EQ(platform::test::RecordedDraws().size(), 2u) << "the copy quad's depths, then its colours";
  platform::test::RecordDraws(false);
}

TEST_F(Models, CollectSortedGathersTheMatchingSubsetsInViewSpace) {
  CModel* const model = InFront();
  ASSERT_NE(model, nullptr);
  FieldSortedContext sorted;
  // The nodes' positions are given in view space, so the view must be in the context before
  // anything is collected.
  sorted.view = GetD3DApplication()->view;
  EXPECT_EQ(model->CollectSorted(9, FieldAllLayers, 0xFFFFFFFFu, &sorted), 0);
  ASSERT_EQ(sorted.nodes.size(), 1u);
  EXPECT_EQ(sorted.nodes[0].subset, &Subset(model, 1));
  // The glass quad's own centre is at x 2.5 and z 0.5. The placement of -1.5 and 10 moves it to
  // 1.0 and 10.5.
  EXPECT_FLOAT_EQ(sorted.nodes[0].position.x, 1.0f);
  EXPECT_FLOAT_EQ(sorted.nodes[0].position.z, 10.5f);
}

struct VisitRecord {
  int frames = 0, containers = 0, subsets = 0;
  int stop_at_subset = -1;  // 0 at this subset
};
// The null arguments tell the level of the visit: no container means a frame, no subset means a
// container. The subset branch counts first and compares the old count, so the subset it stops at
// is included.
int CountingVisitor(CModel*, D3DXFRAME*, D3DMesh* container, FieldSubset* subset, void* user) {
  auto* const record = static_cast<VisitRecord*>(user);
  if (!container) return ++record->frames, 1;
  if (!subset) return ++record->containers, 1;
  return record->subsets++ == record->stop_at_subset ? 0 : 1;
}

TEST_F(Models, ForEachVisitsFramesContainersAndSubsetsUntilAZero) {
  CModel* const model = Load(TwoLists());
  ASSERT_NE(model, nullptr);
  VisitRecord all;
  EXPECT_EQ(model->ForEach(CountingVisitor, &all), 1);
  EXPECT_EQ(all.containers, 1);
  EXPECT_EQ(all.subsets, 2);
  VisitRecord stopped;
  stopped.stop_at_subset = 0;
  // The zero from the visitor has to come back as ForEach's own result.
  EXPECT_EQ(model->ForEach(CountingVisitor, &stopped), 0);
  EXPECT_EQ(stopped.subsets, 1);
  EXPECT_EQ(stopped.frames, all.frames) << "nothing after the frame of the first subset";
}

TEST_F(Models, AModelOnTheFieldClockFollowsIt) {
  CModel* const clocked = Load(TwoLists());
  CModel* const own = Load(TwoLists());
  ASSERT_NE(clocked, nullptr);
  clocked->flags |= CMODEL_CLOCK;
  own->speed = 2.0;
  SetFieldClock(3.0);
  UpdateAllModels(nullptr, 0.25);
  UpdateAllModels(nullptr, 0.25);
  // Two steps of 0.25 take the clock from 3.0 to 3.5, and the clocked model takes that value. The
  // other model counts from 0 at double speed and reaches 1.0.
  EXPECT_DOUBLE_EQ(FieldClock(), 3.5);
  EXPECT_DOUBLE_EQ(clocked->time, 3.5);
  EXPECT_DOUBLE_EQ(own->time, 1.0);
  own->flags &= static_cast<std::uint8_t>(~CMODEL_ANIMATE);
  UpdateAllModels(nullptr, 0.25);
  EXPECT_DOUBLE_EQ(own->time, 1.0) << "not animated";
}

// An update hook on the second skinned model: both skinning jobs are queued when it runs; it
// lets the workers go.
struct QueueWatch {
  std::size_t queued = 0;
  bool released = false;
};
// The update hook gets no user pointer, so the watch has to be reached through a global.
QueueWatch* g_watch = nullptr;
int WatchingHook(CModel*, D3DXFRAME*, D3DMesh*, FieldSubset*, CFieldMap*, double) {
  // The guard releases the lock a single time even if the hook runs again. The queue length is
  // read first, because free workers could empty the queue at once.
  if (!g_watch->released) {
    g_watch->queued = tovrane::test::SkinningQueueLength();
    g_watch->released = true;
    tovrane::test::LeaveSkinningLock();
  }
  return 0;
}

TEST_F(Models, TwoSkinnedModelsAreQueuedTogetherThenWaitedFor) {
  const std::u16string path = Model("skinned_strip.x", object_test::Fixture("skinned_strip.x"));
  CModel* const first = Load(path);
  CModel* const second = Load(path);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first->object(), second->object()) << "an animated object is copied";
  QueueWatch watch;
  g_watch = &watch;
  Subset(second).update_hook = WatchingHook;
  ASSERT_FALSE(Subset(second).vertices.empty());
  tovrane::test::EnterSkinningLock();  // no worker takes a job until the hook lets them
  UpdateAllModels(nullptr, 0.1);
  // If the hook never ran, the lock is still held and has to be given up here.
  if (!watch.released) tovrane::test::LeaveSkinningLock();
  g_watch = nullptr;
  EXPECT_EQ(watch.queued, 2u);
  EXPECT_FALSE(SkinningPending());
  EXPECT_EQ(tovrane::test::SkinningQueueLength(), 0u);
  EXPECT_EQ(SkinningBatchDepth(), 0);
  // Another update would otherwise run the hook with g_watch null.
  Subset(second).update_hook = nullptr;
}

TEST_F(Models, SetAnimationPlaysTheObjectsSetWithTheBlendGiven) {
  CModel* const model = Load(Model("skinned_strip.x", object_test::Fixture("skinned_strip.x")));
  ASSERT_NE(model, nullptr);
  D3DObject* const object = model->object();
  ASSERT_NE(object->controller, nullptr);
  ASSERT_EQ(object->controller->GetNumAnimationSets(), 2u);
  ASSERT_EQ(model->SetAnimation(1, 0.0), S_OK);
  EXPECT_EQ(object->current_set, 1);
  ASSERT_EQ(model->SetAnimation(0, 0.5), S_OK);
  EXPECT_EQ(object->current_set, 0);
  object->AdvanceAnimation(0.25);
  D3DXTRACK_DESC fading{}, rising{};
  // The blend uses two tracks, and the exclusive or turns the current index into the other one, 0
  // into 1 or 1 into 0.
  object->controller->GetTrackDesc(object->current_track ^ 1, &fading);
  object->controller->GetTrackDesc(object->current_track, &rising);
  EXPECT_NEAR(fading.Weight, 0.5f, 1e-4f) << "half way through the half-second blend";
  EXPECT_NEAR(rising.Weight, 0.5f, 1e-4f);
  EXPECT_NE(model->SetAnimation(5, 0.0), S_OK) << "no such set";
  // A refused set number must leave the playing set as it was.
  EXPECT_EQ(object->current_set, 0);
}

TEST_F(Models, SetAnimationOfAModelWithoutAnObjectFails) {
  CModel model;
  EXPECT_EQ(model.SetAnimation(0, 0.0), E_FAIL);
}

TEST_F(Models, TheMaximaStayWhileHeldAndAreWorkedOutAfter) {
  CModel* const model = Load(TwoLists());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(GlobalMaxLayers()[9], 2);
  // While the hold lasts, clearing the map does not lower the maxima. They fall to -1 after the
  // release and the update that follows it.
  HoldModelMaxima(true);
  maps_.back()->Clear();
  EXPECT_EQ(GlobalMaxLayers()[9], 2) << "held";
  HoldModelMaxima(false);
  UpdateLayerMaxima();
  EXPECT_EQ(GlobalMaxLayers()[9], -1);
}

TEST_F(Models, TheMaximaFollowAModelThatGoesAtOnce) {
  const std::u16string two = TwoLists();
  CModel* const kept = Load(Write("copy.x", field_test::QuadsModel({{"Copy", "stone.bmp"}})));
  CModel* const glass = Load(two);
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(glass, nullptr);
  EXPECT_EQ(GlobalMaxLayers()[9], 2);
  maps_.back()->Clear();
  // No update call is needed here: reading the maxima is enough to see the change. List 1 stays at
  // 0 because of the model that was kept.
  EXPECT_EQ(GlobalMaxLayers()[9], -1);
  EXPECT_EQ(GlobalMaxLayers()[1], 0);
}

TEST_F(Models, AModelOfASharedObjectStaysCountedWhenTheOtherGoes) {
  const std::u16string path = TwoLists();
  ASSERT_NE(Load(path), nullptr);
  ASSERT_NE(Load(path), nullptr);
  EXPECT_EQ(GlobalMaxLayers()[9], 2);
  // Both models share one object, so its layers must stay counted until the last model using it is
  // gone.
  maps_.front()->Clear();
  EXPECT_EQ(GlobalMaxLayers()[9], 2) << "the second model";
  maps_.back()->Clear();
  EXPECT_EQ(GlobalMaxLayers()[9], -1);
}

TEST_F(Models, AnUnchangedFieldIsNotRecountedEachFrame) {
  CModel* const model = Load(TwoLists());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(GlobalMaxLayers()[9], 2);
  // The round stamped on the info changes when the object is counted again, so an equal value
  // after two updates shows that no recount took place.
  const std::uint64_t counted = ModelInfoOf(model->object())->counted_round;
  UpdateAllModels(nullptr, 0.25);
  UpdateAllModels(nullptr, 0.25);
  EXPECT_EQ(ModelInfoOf(model->object())->counted_round, counted);
  EXPECT_EQ(GlobalMaxLayers()[9], 2);
}

TEST_F(Models, AHoldKeepsTheMaximaOfTheChangesMadeBeforeIt) {
  ASSERT_NE(Load(TwoLists()), nullptr);
  EXPECT_EQ(GlobalMaxLayers()[9], 2);
  maps_.back()->Clear();
  HoldModelMaxima(true);
  // The map was cleared before the hold began, so that change still counts, although it had not
  // been read yet.
  EXPECT_EQ(GlobalMaxLayers()[9], -1);
  HoldModelMaxima(false);
}

}  // namespace

}  // namespace model_test
