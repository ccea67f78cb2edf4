/*
 * Checks what a duplicated object shares with its source and what it gets for itself. Containers,
 * meshes and the animation controller are separate, while textures are shared by reference count.
 * A copy starts with its tracks disabled, must be given a set before it plays, and must go on
 * working after the source has been released.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/d3d/texture.h"
#include "device/objects/object_fixture.h"

namespace {

using object_test::Fixture;
using object_test::ObjectTest;
using object_test::Replace;
using tovrane::D3DMesh;
using tovrane::D3DObject;

TEST_F(ObjectTest, ADuplicateSharesTexturesAndStartsWithItsTracksDisabled) {
  Picture("wall.bmp");
  D3DObject* const source =
      Create(Model("cube.x", Replace(Fixture("cube.x"), "wall#stone.png", "wall#stone.bmp")));
  ASSERT_EQ(result_, S_OK);
  tovrane::D3DTexture* const texture = FirstContainer(source)->textures[0];
  ASSERT_NE(texture, nullptr);
  D3DObject* const copy = source->Duplicate();
  ASSERT_NE(copy, nullptr);
  D3DMesh* const mesh = FirstContainer(copy);
  EXPECT_NE(mesh, FirstContainer(source));
  EXPECT_NE(mesh->mesh(), FirstContainer(source)->mesh());
  EXPECT_EQ(mesh->textures[0], texture);
  EXPECT_EQ(texture->reference_count, 2);
  EXPECT_EQ(mesh->material_names, FirstContainer(source)->material_names);
  EXPECT_EQ(copy->name, source->name);
  // Both carry the same name, but the lookup still gives the source.
  EXPECT_EQ(D3DObject::Find(u"cube.x"), source);
  copy->Release();
  EXPECT_EQ(texture->reference_count, 1);
  EXPECT_NE(texture->texture, nullptr);
  source->Release();
}

struct DuplicateCall {
  // Records which object the event was raised for, to tell the copy from its source.
  D3DObject* object;
  std::uint32_t value;
};

TEST_F(ObjectTest, ADuplicatePlaysItsOwnEventsOnceTheSourceIsGone) {
  const std::string text =
      object_test::WithRecords("skinned_strip.x", "AnimationEvents { \"Bend\"; 0; 1; 15, 5, 42;; }\n");
  D3DObject* const source = Create(Model("strip.x", text));
  ASSERT_EQ(result_, S_OK);
  std::vector<DuplicateCall> calls;
  source->event_callback = [](D3DObject* object, const char*, const void* datum, void* user) {
    // Skips end keys, which come without a datum.
    if (datum)
      static_cast<std::vector<DuplicateCall>*>(user)->push_back(
          {object, static_cast<const tovrane::D3DObjectEventDatum*>(datum)->value});
  };
  source->event_user = &calls;
  source->SetAnimation(0, 0.0);
  // The copy is taken after the callback and user pointer are set; it is never given its own, so
  // it has to take them over.
  D3DObject* const copy = source->Duplicate();
  ASSERT_NE(copy, nullptr);
  for (UINT t = 0; t < 2; ++t) {
    D3DXTRACK_DESC desc{};
    copy->controller->GetTrackDesc(t, &desc);
    EXPECT_FALSE(desc.Enable) << t;
  }
  EXPECT_NE(copy->controller, source->controller);
  // The set index is carried over although neither track runs.
  EXPECT_EQ(copy->current_set, 0);
  // From here on, event data that still pointed into the source would be dangling.
  source->Release();
  ASSERT_EQ(copy->SetAnimation(0, 0.0), S_OK);
  // 0.6 s passes the event at tick 15 (0.5 s) and stops before the end key.
  copy->Update(0.6);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].object, copy);
  EXPECT_EQ(calls[0].value, 42u);
  copy->Release();
}

}  // namespace
