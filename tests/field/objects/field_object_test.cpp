// The field object base: its defaults, setters and getters, heading and directions, links, the
// list's look-ups, the track its Update runs and the ground shadow it draws.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "device/d3d/d3d_application.h"
#include "device/d3d/texture.h"
#include "field/objects/field_object.h"
#include "field_objects_fixture.h"
#include "support/app_device.h"

namespace field_object_test {

using namespace tovrane::dunsoke;

namespace {

using field_objects_test::FieldObjectsTest;

TEST_F(FieldObjectsTest, AFreshObjectHasTheDefaultChannelsFlagsAndDescriptor) {
  const CObject object;
  EXPECT_EQ(object.flags, FOBJ_UPDATE | FOBJ_DRAW);
  EXPECT_EQ(object.id, 0);
  EXPECT_TRUE(object.links.empty());
  EXPECT_EQ(object.GetScale(), D3DXVECTOR3(1.0f, 1.0f, 1.0f));
  EXPECT_EQ(object.GetPosition(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  const D3DXCOLOR& color = object.GetColor();
  // The four channels add up to 4, which is opaque white.
  EXPECT_EQ(color.r + color.g + color.b + color.a, 4.0f);
  EXPECT_EQ(object.GetSpeed(), 1.0);
  EXPECT_EQ(object.desc.kind, FOBJ_KIND_BASE);
  EXPECT_EQ(object.desc.scale, 1.0f);
  EXPECT_EQ(object.GetSize(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
}

TEST_F(FieldObjectsTest, TheSizeFollowsTheDescriptor) {
  CObject object;
  object.desc.scale = 2.0f;
  object.desc.width = 3.0f;
  object.desc.height = 4.0f;
  object.desc.y_offset = 0.5f;
  // Width is 3 * 2 = 6 and height is 4 * 2 + 0.5 = 8.5. The y offset is added after scaling;
  // scaled with the rest it would give 9.
  EXPECT_EQ(object.GetSize(), D3DXVECTOR3(6.0f, 8.5f, 0.0f));
}

TEST_F(FieldObjectsTest, DescriptorInitClearsEverythingButKindAndScale) {
  FieldObjectDesc desc;
  // Every byte is filled with a non-zero pattern first, so a field that Init leaves alone cannot
  // pass for a cleared one.
  std::memset(&desc, 0xAB, sizeof desc);
  desc.Init(FOBJ_KIND_MODEL);
  EXPECT_EQ(desc.kind, FOBJ_KIND_MODEL);
  EXPECT_EQ(desc.reserved[0], 0);
  EXPECT_EQ(desc.name[63], u'\0');
  EXPECT_EQ(desc.extra[31], 0);
  EXPECT_EQ(desc.directions, 0);
  EXPECT_EQ(desc.scale, 1.0f);
  EXPECT_EQ(desc.width + desc.shadow_height + desc.y_offset + desc.height, 0.0f);
}

// A subclass replacing the vector setter sees the three-float form too.
class PositionCounter : public CObject {
 public:
  using CObject::SetPosition;
  // Overriding one overload hides the base's others by name, so the using declaration above is
  // what keeps the three-float form callable here. Passing the value on to the base keeps
  // GetPosition right.
  void SetPosition(const D3DXVECTOR3& position) override {
    ++calls;
    CObject::SetPosition(position);
  }
  int calls = 0;
};

TEST_F(FieldObjectsTest, ThreeFloatSettersGoThroughTheVectorSetters) {
  PositionCounter object;
  object.SetPosition(1.0f, 2.0f, 3.0f);
  // Exactly one call: the three-float form goes through the virtual setter and does not store the
  // value a second way.
  EXPECT_EQ(object.calls, 1);
  EXPECT_EQ(object.GetPosition(), D3DXVECTOR3(1.0f, 2.0f, 3.0f));
}

// The arguments come as yaw, pitch, roll but are stored as x pitch, y yaw, z roll, so 0.5, 0.25,
// 0.125 reads back as 0.25, 0.5, 0.125. SetAngle replaces y alone.
TEST_F(FieldObjectsTest, RotationTakesYawFirstAndStoresPitchYawRoll) {
  CObject object;
  object.SetRotation(0.5f, 0.25f, 0.125f);
  EXPECT_EQ(object.GetRotation(), D3DXVECTOR3(0.25f, 0.5f, 0.125f));
  object.SetAngle(1.5f);
  EXPECT_EQ(object.GetRotation(), D3DXVECTOR3(0.25f, 1.5f, 0.125f));
  EXPECT_EQ(object.GetAngle(), 1.5f);
}

TEST_F(FieldObjectsTest, SetDirectionTakesTheEighthOfATurnModuloEight) {
  CObject object;
  // One eighth is 0.7853982. Nine wraps to 1; -1 and -9 both wrap to 7, which is 5.497787. C++'s %
  // gives -1 for -9 % 8, so negative input needs a further step up into 0 to 7.
  const struct {
    int k;
    float yaw;
  } cases[] = {{9, 0.7853982f}, {8, 0.0f}, {-1, 5.497787f}, {4, 3.1415927f}, {-9, 5.497787f}};
  for (const auto& c : cases) {
    object.SetDirection(c.k);
    EXPECT_EQ(object.GetAngle(), c.yaw) << c.k;
  }
}

TEST_F(FieldObjectsTest, GetDirectionRoundsTheHeadingToTheNearestEighth) {
  CObject object;
  // Headings are wrapped into one turn before rounding, and the rounded result is wrapped again.
  // 6.2 is 7.89 eighths, rounds to 8 and becomes 0; 0.4 is 0.51 eighths and gives 1; 100 leaves
  // 5.75 after fifteen turns, 7.32 eighths, and gives 7. NaN gives 0.
  const struct {
    float yaw;
    int direction;
  } cases[] = {{-0.1f, 0}, {6.2f, 0}, {0.4f, 1}, {3.1415927f, 4}, {-1.5707964f, 6}, {100.0f, 7},
               {std::numeric_limits<float>::quiet_NaN(), 0}, {-1e30f, AngleToDirection(-1e30f)}};
  for (const auto& c : cases) {
    object.SetAngle(c.yaw);
    const int direction = object.GetDirection();
    EXPECT_EQ(direction, c.direction) << c.yaw;
    // For -1e30 the expected value comes from AngleToDirection itself, so these two bounds are
    // what keep that case inside the eight directions.
    EXPECT_GE(direction, 0);
    EXPECT_LT(direction, 8);
  }
}

TEST_F(FieldObjectsTest, SetLinkGrowsTheLinksWithZeros) {
  CObject object;
  // Index 3 on an empty list makes four entries, the three before it zero. An index already there
  // is overwritten in place, as the next call shows.
  object.SetLink(3, 7);
  EXPECT_EQ(object.links, (std::vector<std::int32_t>{0, 0, 0, 7}));
  object.SetLink(1, 5);
  EXPECT_EQ(object.links, (std::vector<std::int32_t>{0, 5, 0, 7}));
  // At four bytes a link, growing this far would take over 4 GiB.
  object.SetLink(1u << 30, 1);  // far beyond any link: refused, nothing allocated
  EXPECT_EQ(object.links.size(), 4u);
}

TEST_F(FieldObjectsTest, TheListLooksObjectsUpByIdAndByAddress) {
  auto first = field_objects_test::Listed<CObject>();
  auto second = field_objects_test::Listed<CObject>();
  second->id = 7;
  EXPECT_EQ(FindFieldObjectById(7), second);
  // Being listed does not assign an id, so the first object still has the default 0. Zero is an
  // ordinary id to the look-up, not a sign for none.
  EXPECT_EQ(FindFieldObjectById(0), first);
  EXPECT_EQ(FindFieldObjectById(3), nullptr);
  EXPECT_EQ(FindFieldObject(second.get()), second);
  // The address is that of a live object, yet the look-up answers only for objects in the list.
  const CObject unlisted;
  EXPECT_EQ(FindFieldObject(&unlisted), nullptr);
  EXPECT_EQ(FindFieldObject(nullptr), nullptr);
}

TEST_F(FieldObjectsTest, UpdateRunsTheTrackOnlyForAPositiveStepOfAListedObject) {
  auto object = field_objects_test::Listed<CObject>();
  // The key moves x towards 10 over the first second of the track, so the position can be worked
  // out from the clock.
  field_objects_test::AddTrack(object, {field_objects_test::TweenKey(KEY_POSITION, 0.0, 1.0, 10.0f, 0.0f, 0.0f)});
  for (const double speed : {0.0, -1.0}) {
    object->SetSpeed(speed);
    object->Update(0.5);
    EXPECT_EQ(FieldTimeline::Find(object.get())->clock, 0.0) << speed;
  }
  // Drops FOBJ_UPDATE, so the track has to stand still even with a positive speed and step.
  object->flags = FOBJ_DRAW;
  object->SetSpeed(2.0);
  object->Update(0.25);
  EXPECT_EQ(FieldTimeline::Find(object.get())->clock, 0.0);
  object->flags |= FOBJ_UPDATE;
  object->Update(0.25);
  // The track's clock advances by step times speed: 0.25 * 2 = 0.5. That is halfway through the
  // one-second key, hence x = 5.
  EXPECT_EQ(FieldTimeline::Find(object.get())->clock, 0.5);
  EXPECT_FLOAT_EQ(object->GetPosition().x, 5.0f);

  // Not in the list: no track runs.
  auto unlisted = std::make_shared<CObject>();
  field_objects_test::AddTrack(unlisted, {field_objects_test::Key(KEY_END, 0.0)});
  unlisted->Update(1.0);
  // The end key is due at clock 0, so running this track would have ended it. Finding it still
  // there shows that Update left it alone.
  EXPECT_NE(FieldTimeline::Find(unlisted.get()), nullptr);
}

TEST_F(FieldObjectsTest, TheShadowQuadIsTheFourProjectedCornersOrNothingOutsideTheDepthRange) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  ShadowVertex quad[4];
  // The corners lie 0.25 to each side of x = 1.0 and z = 0.5. They come in triangle strip order,
  // with the two of larger z first and v = 0 on them.
  ASSERT_TRUE(BuildShadowQuad(identity, 0.0f, 1.0f, 1.0f, 0.5f, 0.25f, 0.5f, quad));
  const float expected[4][4] = {{0.75f, 0.75f, 0.0f, 0.0f}, {1.25f, 0.75f, 1.0f, 0.0f},
                                {0.75f, 0.25f, 0.0f, 1.0f}, {1.25f, 0.25f, 1.0f, 1.0f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(quad[i].x, expected[i][0]) << i;
    EXPECT_EQ(quad[i].y, 0.5f) << i;
    EXPECT_EQ(quad[i].z, expected[i][1]) << i;
    // The identity matrix leaves w at 1, so its reciprocal is 1 as well.
    EXPECT_EQ(quad[i].rhw, 1.0f) << i;
    EXPECT_EQ(quad[i].color, 0xFFFFFFFFu) << i;
    EXPECT_EQ(quad[i].u, expected[i][2]) << i;
    EXPECT_EQ(quad[i].v, expected[i][3]) << i;
  }
  // One corner beyond the far depth.
  EXPECT_FALSE(BuildShadowQuad(identity, 0.0f, 1.0f, 1.0f, 0.9f, 0.25f, 0.5f, quad));
  // Comparisons with NaN are false, so the depth check must accept only values shown to be in
  // range; one that merely rejected values outside it would let NaN through.
  EXPECT_FALSE(BuildShadowQuad(identity, 0.0f, 1.0f, 1.0f, 0.5f, std::numeric_limits<float>::quiet_NaN(), 0.5f, quad));
}

// Sets up a 64 by 64 device with a camera looking down at the origin, because DrawShadow needs a
// real projection to place its quad. FieldShadowTexture starts out null; each test makes its own
// texture.
class FieldShadowTest : public FieldObjectsTest {
 protected:
  void SetUp() override {
    FieldObjectsTest::SetUp();
    platform::test::ResetDirect3DControls();
    ASSERT_NE(test_support::OpenAppDevice({.width = 64, .height = 64}), nullptr);
    const D3DVIEWPORT9 viewport{0, 0, 64, 64, 0.0f, 1.0f};
    tovrane::D3D_SetViewport(&viewport);
    tovrane::D3D_SetPerspective(std::numbers::pi_v<float> / 4, 1.0f, 1.0f, 100.0f);
    const D3DXVECTOR3 eye(0.0f, 10.0f, -10.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    tovrane::D3D_SetCamera(&eye, &at, &up);
    // Comes after the viewport, perspective and camera, since the derived matrices are worked out
    // from all three.
    tovrane::UpdateDerivedCamera();
  }
  void TearDown() override {
    // The shadow texture is a device resource, so it is released before the application and its
    // device are destroyed. Clearing the pointer keeps the next test from finding a dead texture.
    if (FieldShadowTexture()) FieldShadowTexture()->Release();
    FieldShadowTexture() = nullptr;
    platform::test::RecordDraws(false);
    tovrane::D3DApplication::Destroy();
    platform::test::ResetDirect3DControls();
    FieldObjectsTest::TearDown();
  }
  // Picks shadow quads out of all recorded draws by their shape. The stride of 28 is ShadowVertex:
  // four floats of position, a four-byte colour and two texture coordinates, 16 + 4 + 8.
  static std::size_t StripsDrawn() {
    std::size_t strips = 0;
    for (const auto& draw : platform::test::RecordedDraws())
      if (draw.type == D3DPT_TRIANGLESTRIP && draw.primitive_count == 2 && draw.stride == 28 &&
          draw.fvf == (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1))
        ++strips;
    return strips;
  }
};

TEST_F(FieldShadowTest, TheShadowIsDrawnOnlyWithATextureAndAWidth) {
  CObject object;
  object.desc.width = 1.0f;
  tovrane::GetD3DDevice()->BeginScene();
  platform::test::RecordDraws(true);
  // The width is already set, so the missing texture alone stops this draw.
  object.DrawShadow();
  EXPECT_EQ(StripsDrawn(), 0u);

  tovrane::D3DTexture* texture = nullptr;
  ASSERT_EQ(tovrane::D3D_CreateTexture(&texture, 8, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), S_OK);
  // The shared pointer takes over the reference that creation gave, and TearDown releases it.
  FieldShadowTexture() = texture;
  object.desc.width = 0.0f;
  object.DrawShadow();
  EXPECT_EQ(StripsDrawn(), 0u);

  object.desc.width = 1.0f;
  object.DrawShadow();
  EXPECT_EQ(StripsDrawn(), 1u);
  EXPECT_EQ(platform::test::RecordedDraws().back().texture, texture->texture);

  // Behind the camera: outside the depth range, nothing is drawn.
  object.SetPosition(0.0f, 0.0f, -20.0f);
  // The view runs along (0, -10, 10), and the eye-to-object vector is (0, -10, -10). Their product
  // is 0, so the object lies level with the eye, short of the near plane at 1. Recorded draws add
  // up over the test, so a count still at 1 means no new one.
  object.DrawShadow();
  EXPECT_EQ(StripsDrawn(), 1u);
  tovrane::GetD3DDevice()->EndScene();
}

TEST_F(FieldShadowTest, AnObjectHoldingTheShadowTextureGivesItsReferenceBack) {
  tovrane::D3DTexture* texture = nullptr;
  ASSERT_EQ(tovrane::D3D_CreateTexture(&texture, 8, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), S_OK);
  FieldShadowTexture() = texture;
  {
    auto holder = std::make_unique<CObject>();
    holder->flags |= FOBJ_SHADOW_REF;
    // The flag only says that the object holds a reference, so the test has to add the reference
    // itself. The count goes from 1 to 2, and the holder's destructor brings it back to 1.
    ++texture->reference_count;
    // Dies without the flag, so it must leave the count alone.
    const CObject bystander;
  }
  EXPECT_EQ(FieldShadowTexture(), texture);
  EXPECT_EQ(texture->reference_count, 1);
  {
    CObject last;
    // No reference is added this time: the object gives back the last one. The count reaches 0,
    // and the shared pointer has to be cleared along with the texture.
    last.flags |= FOBJ_SHADOW_REF;
  }
  EXPECT_EQ(FieldShadowTexture(), nullptr);
}

}  // namespace

}  // namespace field_object_test
