// Faces and accessories on the skinned strip: its "Orange" material is the face, the strip itself
// is the accessory fixed to the frame "Bone1", with its sets "Bend" (1.0 s) and "Lift" (1.0 s).
#include <gtest/gtest.h>

#include <filesystem>

#include "device/d3d/texture.h"
#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "device/objects/object_fixture.h"
#include "field/map/field_map.h"
#include "field/model/model.h"
#include "puppet/attachments/accessory.h"
#include "puppet/attachments/trail.h"
#include "puppet/animation/player.h"
#include "puppet/definitions/events.h"
#include "core/scene3d/render_state.h"
#include "puppet/face/face_table.h"
#include "puppet/holders/model_holder.h"
#include "puppet/loading/texture_list.h"
#include "puppet_fixture.h"
#include "tlib/releaser.h"

namespace model_attachments_test {

using namespace tovrane;
using namespace tovrane::puppet;
using namespace tovrane::puppet::test;

namespace {

// Sets up a mesh and a folder of face pictures, with "none.bmp" and "missing" left absent so that
// failed loads can be tested. The face table tests work on a mesh held by the fixture, while the
// accessory tests let a puppet load its own.
class ModelAttachments : public object_test::ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    Model("strip.x", object_test::Fixture("skinned_strip.x"));
    std::filesystem::create_directories(program() / "mesh" / "faces");
    for (const char* name : {"faces/a.bmp", "faces/b.bmp", "faces/c.bmp", "faces/d.png"}) Picture(name);
    definitions_.rec().locater_names = {wstring_t(u"Bone1")};
    definitions_.rec().accessory_points = std::make_unique<std::vector<std::int32_t>>(std::vector<std::int32_t>{0});
  }
  // The face table was built on the mesh object and the object belongs to the model, so they go in
  // that order, and all of it before the base class takes its own set-up down.
  void TearDown() override {
    faces_.reset();
    puppet_.reset();
    object_ = nullptr;
    holder_model_.reset();
    ObjectTest::TearDown();
  }

  // The strip's mesh object, held by a model of its own.
  D3DObject* Strip() {
    // Loaded on first use and then kept, so the face table and the texture checks look at the same
    // mesh. The object pointer is borrowed from the model, and it stays null if the load fails.
    if (!holder_model_) {
      holder_model_ = std::shared_ptr<CModel>(load_puppet_model(wstring_t(u"strip"), 1), smart_ptr::releaser_t{});
      object_ = holder_model_ ? holder_model_->object() : nullptr;
    }
    return object_;
  }
  D3DMesh* Container() { return FirstContainer(Strip()); }
  // Slot 1 is the "Orange" material, the one the face table replaces textures in.
  D3DTexture* FaceTexture() { return Container()->textures[1]; }

  // A face table: 0 a, 1 a cycle a 0.1, a 0.1, b 0.2, 2 b, 3 missing, 5 c, 7 a cycle b 0.5, c 0.5.
  implement_t::face_t& Faces(std::shared_ptr<const face_aliases_t> aliases = nullptr) {
    face_table_t definition;
    definition.material_name = wstring_t(u"Orange");
    animated_face_t blink;
    blink.textures = {wstring_t(u"a.bmp"), wstring_t(u"b.bmp")};
    // Each frame pairs a duration in seconds with an index into the texture list above.
    blink.frames = {{0.1, 0}, {0.1, 0}, {0.2, 1}};
    animated_face_t talk;
    talk.textures = {wstring_t(u"b.bmp"), wstring_t(u"c.bmp")};
    talk.frames = {{0.5, 0}, {0.5, 1}};
    definition.entries = {wstring_t(u"a.bmp"), blink, wstring_t(u"b.bmp"), wstring_t(u"none.bmp"), {},
                          wstring_t(u"c.bmp"), {}, talk};
    faces_ = std::make_unique<implement_t::face_t>(wstring_t(u"faces"), definition, Strip(), std::move(aliases));
    return *faces_;
  }
  // Gives the texture of a still face, or of one frame of a cycle. A face that did not load holds
  // neither, and std::get would throw for it, so only loaded faces may be asked for.
  D3DTexture* Entry(std::size_t face, std::size_t frame = 0) {
    const auto& entry = faces_->entries()[face];
    if (const auto* texture = std::get_if<texture_ptr_t>(&entry)) return texture->get();
    return std::get<implement_t::face_t::cycle_t>(entry)[frame].texture.get();
  }

  Definitions definitions_;
  std::shared_ptr<CModel> holder_model_;
  D3DObject* object_ = nullptr;
  std::unique_ptr<implement_t::face_t> faces_;
  std::shared_ptr<puppet_t> puppet_;
};

TEST_F(ModelAttachments, TextureListsLoadFromTheFolderAndReleaseWhatTheyReplace) {
  const wstring_t names[] = {wstring_t(u"a.bmp"), wstring_t(), wstring_t(u"d"), wstring_t(u"missing")};
  texture_ptr_t textures[4];
  WCHAR path[260];
  // The returned pointer is one past the last slot handled. Names that load nothing still use up
  // their slot, so textures stay in step with names.
  texture_ptr_t* const end = load_texture_list(names, path, wstring_t(u"faces"), textures);
  EXPECT_EQ(end, textures + 4);
  EXPECT_TRUE(textures[0]);
  EXPECT_FALSE(textures[1]) << "an empty name loads nothing";
  EXPECT_TRUE(textures[2]) << "\"d\" is found as \"d.png\"";
  EXPECT_FALSE(textures[3]);
  const texture_ptr_t kept = textures[0];
  // One reference is the slot's and one is this copy's; the count falls to 1 when the slot is
  // given another texture.
  EXPECT_EQ(kept.use_count(), 2);
  const wstring_t other[] = {wstring_t(u"b.bmp")};
  load_texture_list(other, path, wstring_t(u"faces"), std::span<texture_ptr_t>(textures, 1));
  EXPECT_EQ(kept.use_count(), 1) << "the handle that stood in the slot is released";
  EXPECT_NE(textures[0], kept);
  // The folder, a separator and the file name already need 11 characters, more than these 8 hold.
  // The slot must end up empty and not keep the texture from the previous call.
  WCHAR small[8];
  load_texture_list(other, small, wstring_t(u"faces"), std::span<texture_ptr_t>(textures, 1));
  EXPECT_FALSE(textures[0]) << "a path too long for the buffer loads nothing";
}

// The two neighbouring 0.1 s frames of picture a become one frame of 0.2 s, so the cycle is a for
// 0.2 s and b for 0.2 s, 0.4 s in all.
TEST_F(ModelAttachments, CyclesMergeEqualNeighboursAndTheDefaultFaceIsFive) {
  implement_t::face_t& faces = Faces();
  ASSERT_TRUE(faces.has_model());
  EXPECT_EQ(faces.material(), 1);
  EXPECT_EQ(faces.current_face(), 5);
  EXPECT_EQ(FaceTexture(), Entry(5));
  const auto& blink = std::get<implement_t::face_t::cycle_t>(faces.entries()[1]);
  ASSERT_EQ(blink.size(), 2u);
  EXPECT_DOUBLE_EQ(blink[0].duration, 0.2);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(faces.entries()[3])) << "a texture that did not load";
  // The request lasts as long as this handle, so it has to be kept in a variable for the updates
  // that follow.
  auto handle = set_face(faces, 1);
  EXPECT_EQ(FaceTexture(), Entry(1, 0));
  faces.update(0.15);
  EXPECT_EQ(FaceTexture(), Entry(1, 0)) << "A shows for 0.2 s";
  // Time now stands at 0.25 s, inside b. The next update brings it to 0.45 s, which wraps to 0.05
  // s and shows a again.
  faces.update(0.1);
  EXPECT_EQ(FaceTexture(), Entry(1, 1));
  faces.update(0.2);
  EXPECT_EQ(FaceTexture(), Entry(1, 0)) << "and wraps after B's 0.2 s";
}

// Requests are ordered newest first. Asking again for the face already in front returns the same
// handle, so repeated calls do not pile up entries.
TEST_F(ModelAttachments, TheNewestLiveRequestWinsUnlessTheAnimationFixesItsFace) {
  implement_t::face_t& faces = Faces();
  auto two = set_face(faces, 2);
  auto seven = set_face(faces, 7);
  EXPECT_EQ(faces.current_face(), 7);
  EXPECT_EQ(set_face(faces, 7), seven) << "the live front request comes back";
  seven.reset();
  EXPECT_EQ(faces.current_face(), 7) << "noticed at the next update";
  faces.update(0.01);
  EXPECT_EQ(faces.current_face(), 2);
  EXPECT_EQ(FaceTexture(), Entry(2));
  // The request for face 2 is still alive, but the newer -1 hides it: -1 selects the animation's
  // own face and does not fall through to older requests.
  auto none = set_face(faces, -1);
  faces.set_anime_face(0, false);
  EXPECT_EQ(faces.current_face(), 0) << "a request for -1 keeps the animation's face";
  faces.set_anime_face(3, true);
  EXPECT_EQ(faces.current_face(), 3) << "a fixed face ignores the requests";
}

// Face 3 did not load, so its aliases are tried in order: 4 is empty and 2 is loaded, so 2 becomes
// the current face. Face 6 has only the empty 4 to turn to, so the mesh gets back the texture it
// came with.
TEST_F(ModelAttachments, AMissingFaceFallsBackThroughItsAliasesThenToTheOwnTexture) {
  auto aliases = std::make_shared<face_aliases_t>(face_aliases_t{{3, {4, 2}}, {6, {4}}});
  implement_t::face_t& faces = Faces(aliases);
  faces.set_anime_face(3, false);
  EXPECT_EQ(faces.current_face(), 2);
  EXPECT_EQ(FaceTexture(), Entry(2));
  faces.set_anime_face(6, false);
  EXPECT_EQ(FaceTexture(), faces.own_texture().get());
  std::vector<texture_ptr_t> textures;
  collect_textures(faces, textures);
  EXPECT_EQ(textures.size(), 7u);  // a, a b, b, c, b c
}

TEST_F(ModelAttachments, APuppetKeepsOnlyAFaceTableWithTheFaceMaterial) {
  puppet_ = MakePuppet(std::make_shared<RecordingHolder::log_t>(), {{"STAND", 1.0}});
  face_table_t definition;
  definition.material_name = wstring_t(u"NoSuchMaterial");
  // The table is handed over but not kept, because its material is not on the mesh. A face can
  // still be requested afterwards, and the handle returned simply has no effect.
  puppet_->get()->set_face_table(std::make_unique<implement_t::face_t>(wstring_t(u"faces"), definition, Strip(), nullptr));
  EXPECT_EQ(puppet_->get()->face_table(), nullptr);
  EXPECT_TRUE(puppet_->get()->set_face(3)) << "a handle that changes nothing";
}

// Showing only records a weak request; prepare is what decides, from the live requests and the
// alpha given, whether the model's flags are set. A change therefore becomes visible at the next
// prepare.
TEST_F(ModelAttachments, AnAccessoryFollowsItsPointAndShowsWhileARequestLives) {
  puppet_ = MakePuppet(std::make_shared<RecordingHolder::log_t>(), {{"STAND", 1.0}}, 60,
                       {{"Bone1", D3DXVECTOR3(1.0f, 2.0f, 3.0f)}});
  puppet_->set_accessory(0, wstring_t(u"strip"), true);
  implement_t::accessory_t* const accessory = puppet_->get()->accessory(0);
  ASSERT_NE(accessory, nullptr);
  ASSERT_TRUE(accessory->model);
  std::vector<std::shared_ptr<CModel>> models;
  puppet_->get()->collect_accessory_models(models);
  EXPECT_EQ(models.size(), 1u);
  const float at[3] = {0.0f, 1.0f, 0.0f}, turn[3] = {0.0f, 0.0f, 0.0f}, one[3] = {1.0f, 1.0f, 1.0f};
  auto request = std::make_shared<int>(0);
  accessory->show(at, turn, one, request);
  accessory->prepare(255);
  EXPECT_TRUE(accessory->shown);
  EXPECT_EQ(accessory->model->flags & (CMODEL_ANIMATE | CMODEL_VISIBLE), CMODEL_ANIMATE | CMODEL_VISIBLE);
  // The vertical translation is the offset of 1 plus the point's 2, which makes 3.
  EXPECT_FLOAT_EQ(accessory->model->transform._42, 3.0f) << "the offset, then the point";
  // The zero array serves as both offset and rotation, so with a scale of one this show is the
  // identity.
  accessory->show(turn, turn, one, request);
  EXPECT_FALSE(accessory->transform) << "an identity show drops the transform";
  // The request is still alive here, so alpha alone hides the model, and the next prepare with
  // alpha 255 brings it back without a new show.
  accessory->prepare(0);
  EXPECT_FALSE(accessory->shown) << "hidden below alpha 1";
  EXPECT_EQ(accessory->model->flags & (CMODEL_ANIMATE | CMODEL_VISIBLE), 0);
  accessory->prepare(255);
  EXPECT_TRUE(accessory->shown);
  request.reset();
  accessory->prepare(255);
  EXPECT_FALSE(accessory->shown) << "hidden once no request lives";
  // An empty name clears the slot, after which the lookup returns null.
  puppet_->set_accessory(0, wstring_t(), false);
  EXPECT_EQ(puppet_->get()->accessory(0), nullptr);
}

TEST_F(ModelAttachments, AccessoryAnimationsPlayTheirFollowUpAndLogWhatTheModelLacks) {
  puppet_ = MakePuppet(std::make_shared<RecordingHolder::log_t>(), {{"STAND", 1.0}}, 60,
                       {{"Bone1", D3DXVECTOR3(0.0f, 0.0f, 0.0f)}});
  puppet_->set_accessory(0, wstring_t(u"strip"), true);
  implement_t::accessory_t& accessory = *puppet_->get()->accessory(0);
  D3DObject* const mesh = accessory.model->object();
  // Both sets are selected by name only to learn their indices, which the checks below compare
  // with the current set.
  const int lift = mesh->SetAnimationByName("Lift");
  const int bend = mesh->SetAnimationByName("Bend");
  puppet_->get()->animate_accessory(0, string_t("Bend"), string_t("Lift"));
  EXPECT_EQ(mesh->current_set, bend);
  // "Bend" lasts 1.0 s, so 1.2 s runs past its end and the event callback starts the follow-up.
  accessory.model->Update(1.2, nullptr);
  EXPECT_EQ(mesh->current_set, lift) << "the follow-up plays after the first animation ends";
  puppet_->get()->animate_accessory(0, string_t("Missing"), string_t());
  EXPECT_TRUE(Logged(u"D3DObject::SetAnimation: ")) << platform::Utf16ToUtf8(log_.Text());
  EXPECT_TRUE(Logged(u":Missing\""));
  // If the callback stayed, the end of a later animation could still start the old follow-up
  // "Lift".
  EXPECT_EQ(mesh->event_callback, nullptr) << "no follow-up: the callback goes";
}

// The clone needs a separate model because flags and transform are set on the model itself; with a
// shared one, hiding either puppet's accessory would hide the other's. Show requests are left
// behind, since their handles belong to the source.
TEST_F(ModelAttachments, AnAfterimageCopiesItsAccessoriesWithModelsOfTheirOwn) {
  puppet_ = MakePuppet(std::make_shared<RecordingHolder::log_t>(), {{"STAND", 1.0}}, 60,
                       {{"Bone1", D3DXVECTOR3(0.0f, 0.0f, 0.0f)}});
  puppet_->set_accessory(0, wstring_t(u"strip"), true);
  const auto clone = puppet_->clone();
  ASSERT_TRUE(clone);
  implement_t::accessory_t* const copied = clone->get()->accessory(0);
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(copied->model);
  EXPECT_NE(copied->model, puppet_->get()->accessory(0)->model);
  EXPECT_TRUE(copied->show_requests.empty());
}

TEST_F(ModelAttachments, ATrailDrawsItsStripsInLayerFourAndPutsTheStatesBack) {
  auto params = std::make_shared<implement_t::locus_param_t>();
  D3DTexture* loaded = nullptr;
  ASSERT_TRUE(SUCCEEDED(D3D_LoadTexture(platform::Utf8ToUtf16((program() / "mesh" / "faces" / "a.bmp").string()).c_str(),
                                        &loaded, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT)));
  const texture_ptr_t texture = make_texture_ptr(loaded);
  // Builds a fresh trail between two fixed points one unit apart, renders it once and returns just
  // the draws made by that render.
  const auto draw = [&](const texture_ptr_t& with, std::int32_t layer, std::uint8_t skip) {
    implement_t::locus_t trail(std::make_unique<FixedLocater>(D3DXVECTOR3(0.0f, 0.0f, 0.0f)),
                               std::make_unique<FixedLocater>(D3DXVECTOR3(0.0f, 1.0f, 0.0f)), params, with, 1, 2.0f);
    // Three samples of two points each give 6 vertices, and a triangle strip of 6 vertices holds 4
    // triangles, the count expected below. Each sample is followed by an update, as in a running
    // frame.
    for (int i = 0; i < 3; ++i) {
      trail.sample(0.01);
      trail.update(0.01);
    }
    const core::view_t view{};
    const render::state_t pass{&view, core::has_3d_t::LAYER{layer}, 1, 0, skip};
    // Recorded draws add up over the calls, so the count taken here marks how many to cut from the
    // front.
    const std::size_t before = platform::test::RecordedDraws().size();
    platform::test::RecordDraws(true);
    device_->BeginScene();
    trail.render(pass);
    device_->EndScene();
    platform::test::RecordDraws(false);
    auto recorded = platform::test::RecordedDraws();
    recorded.erase(recorded.begin(), recorded.begin() + static_cast<std::ptrdiff_t>(before));
    return recorded;
  };
  // Set to a known value before the first draw, so that the check at the end can tell whether
  // rendering put it back.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  auto draws = draw(texture, 4, 0);
  ASSERT_EQ(draws.size(), 4u) << "the colour strip twice, then the white strip twice";
  for (const auto& recorded : draws) {
    EXPECT_EQ(recorded.type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(recorded.primitive_count, 4u);
    // A vertex is 12 bytes of position, 4 of colour and 8 of texture coordinates, 24 in all.
    EXPECT_EQ(recorded.stride, 24u);
    EXPECT_EQ(recorded.fvf, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    EXPECT_EQ(recorded.texture, texture->texture);
  }
  // Without a texture the vertices carry no texture coordinates, so the format loses D3DFVF_TEX1,
  // and the white strip is left out too.
  draws = draw(nullptr, 4, 0);
  ASSERT_EQ(draws.size(), 1u) << "without a texture the colour strip once";
  EXPECT_EQ(draws[0].fvf, D3DFVF_XYZ | D3DFVF_DIFFUSE);
  EXPECT_EQ(draws[0].texture, nullptr);
  // The trail belongs to layer 4 alone; in another layer it must draw nothing, or it would appear
  // more than once per frame.
  EXPECT_TRUE(draw(texture, 3, 0).empty());
  EXPECT_TRUE(draw(texture, 4, 1).empty()) << "a pass that skips";
  DWORD cull = 0;
  device_->GetRenderState(D3DRS_CULLMODE, &cull);
  EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CCW));
  // The first argument picks the axis that may repeat: 0 and 2 wrap the second mode of the pair, 1
  // and 3 the first, and the other axis stays clamped. At a count of 1.0 mode 0 wraps neither
  // axis, as the texture is crossed just once.
  EXPECT_EQ(trail_address_modes(0, 1.0f), std::make_pair(DWORD{D3DTADDRESS_CLAMP}, DWORD{D3DTADDRESS_CLAMP}));
  EXPECT_EQ(trail_address_modes(0, 2.0f), std::make_pair(DWORD{D3DTADDRESS_CLAMP}, DWORD{D3DTADDRESS_WRAP}));
  EXPECT_EQ(trail_address_modes(1, 2.0f), std::make_pair(DWORD{D3DTADDRESS_WRAP}, DWORD{D3DTADDRESS_CLAMP}));
  EXPECT_EQ(trail_address_modes(2, 2.0f), std::make_pair(DWORD{D3DTADDRESS_CLAMP}, DWORD{D3DTADDRESS_WRAP}));
  EXPECT_EQ(trail_address_modes(3, 1.5f), std::make_pair(DWORD{D3DTADDRESS_WRAP}, DWORD{D3DTADDRESS_CLAMP}));
}

TEST_F(ModelAttachments, AnAccessoryShownByAnAnimationHidesOnceAnotherReplacesIt) {
  auto swing = std::make_shared<implement_t::anime_inf_t>();
  swing->timing->parts = std::make_shared<const std::vector<anime_part_t>>(
      std::vector<anime_part_t>{Part(anime_part_named, "SWING")});
  // An event at 0.0 fires as the animation starts, so the accessory already has its request
  // without any advance.
  swing->events.emplace(0.0, std::make_unique<show_accessory_t>(0));
  definitions_.rec().animations[string_t("SWING")] = swing;
  puppet_ = MakePuppet(std::make_shared<RecordingHolder::log_t>(), {{"STAND", 1.0}, {"SWING", 1.0}}, 60,
                       {{"Bone1", D3DXVECTOR3(0.0f, 0.0f, 0.0f)}});
  puppet_->set_accessory(0, wstring_t(u"strip"), false);
  implement_t::accessory_t& accessory = *puppet_->get()->accessory(0);
  auto request = puppet_->set_anime(string_t("SWING"), 10, true, false);
  // The flags change only in prepare, so it is called after each switch of animation.
  accessory.prepare(255);
  EXPECT_TRUE(accessory.shown);
  // Releasing the handle withdraws the request for "SWING" but does not yet pick another
  // animation. Once "STAND" replaces it, the show handle held for "SWING" goes, the accessory's
  // weak request expires, and the next prepare hides the model.
  request.reset();
  puppet_->set_anime(string_t("STAND"), 0, true, false);  // a new request: the selection runs
  accessory.prepare(255);
  EXPECT_FALSE(accessory.shown);
  EXPECT_EQ(accessory.model->flags & CMODEL_VISIBLE, 0);
}

}  // namespace

}  // namespace model_attachments_test
