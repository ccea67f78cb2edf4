// The sprite object on the shipped walker: its creation, the direction variant and mirror it
// picks against the camera, where a motion starts, its placement and its drawing.
#include <gtest/gtest.h>

#include <limits>
#include <numbers>

#include "core/sprite/sprite.h"
#include "field/objects/model_object.h"
#include "field/objects/sprite_object.h"
#include "shipped_objects_fixture.h"

namespace sprite_object_test {

using namespace tovrane::dunsoke;

namespace {

using field_objects_test::ShippedObjectsTest;
using tovrane::CurrentFieldSetting;
using tovrane::ISprite;

constexpr float kPi = std::numbers::pi_v<float>;

// Tests make a walker with a chosen number of directions, set a motion and then call Update, which
// is where the object picks its variant and passes its channels to the sprite. Results are read
// from the sprite itself.
class SpriteObjectTest : public ShippedObjectsTest {
 protected:
  // The direction count goes in after creation, before a motion is requested. A failed load comes
  // back null for the test's assert.
  std::shared_ptr<CSpriteObj> Walker(const int directions) {
    auto object = std::dynamic_pointer_cast<CSpriteObj>(CreateFieldObject(FOBJ_KIND_SPRITE, u"walker"));
    if (object) object->desc.directions = directions;
    return object;
  }
  static bool Mirrored(const CSpriteObj& object) { return (object.sprite()->flags & tovrane::SPRITE_MIRROR_X) != 0; }
  // Turns the walker to `degrees` from the camera and lets a frame pass.
  static void Face(CSpriteObj& object, const float degrees) {
    object.SetAngle(degrees * kPi / 180.0f);
    // SetAngle only stores the heading; the variant and mirror are picked again in Update.
    object.Update(1.0 / 60.0);
  }
};

TEST_F(SpriteObjectTest, CreateListsALoadedSpriteOfTheFieldsLayer) {
  const auto walker = Walker(8);
  ASSERT_NE(walker, nullptr);
  ASSERT_EQ(FieldObjectList().size(), 1u);
  EXPECT_EQ(FieldObjectList()[0], walker);
  EXPECT_EQ(walker->desc.kind, FOBJ_KIND_SPRITE);
  ASSERT_NE(walker->sprite(), nullptr);
  EXPECT_EQ(walker->sprite()->layer, 1);
  EXPECT_EQ(walker->sprite()->pixels_per_unit, 40.0f);
  EXPECT_TRUE(walker->HasMotion("STAND_4"));
  // The sprite's motions carry their variant in the name, so the bare name without a number is not
  // one of them.
  EXPECT_FALSE(walker->HasMotion("STAND"));
  EXPECT_DOUBLE_EQ(walker->GetMotionLength("RUN_0"), walker->GetMotionLength("RUN_3"));
  // An unknown motion has length 0 here, where the model object answers with its current set's
  // length.
  EXPECT_EQ(walker->GetMotionLength("NONE"), 0.0);
}

TEST_F(SpriteObjectTest, OnlySpriteAndModelKindsAreMadeAndAFailedLoadListsNothing) {
  // The name would load as a sprite, so it is the kind that is refused.
  EXPECT_EQ(CreateFieldObject(FOBJ_KIND_FIELD, u"walker"), nullptr);
  EXPECT_EQ(CreateFieldObject(FOBJ_KIND_CAMERA, u"walker"), nullptr);
  EXPECT_EQ(CreateFieldObject(FOBJ_KIND_SPRITE, u"no_such_sprite"), nullptr);
  EXPECT_TRUE(FieldObjectList().empty());
}

TEST_F(SpriteObjectTest, EightDirectionsPickTheVariantAndMirrorFromTheAngleToTheCamera) {
  const auto walker = Walker(8);
  ASSERT_NE(walker, nullptr);
  // The %d stands for the variant, which the object fills in. With no turn the walker faces 0
  // degrees and gets variant 4 at once.
  walker->SetMotion("STAND_%d", true, 0.0);
  EXPECT_EQ(walker->current_motion(), "STAND_4");
  EXPECT_FALSE(Mirrored(*walker));
  // Variants count in 45-degree steps away from 180: 135 is one step and gives 1, 90 is two and
  // gives 2, 0 is four and gives 4. Angles below 180 use the mirrored picture, so 90 and 270 share
  // variant 2.
  const struct {
    float degrees;
    const char* motion;
    bool mirrored;
  } cases[] = {{90.0f, "STAND_2", true}, {270.0f, "STAND_2", false}, {180.0f, "STAND_0", false},
               {0.0f, "STAND_4", false}, {135.0f, "STAND_1", true}};
  for (const auto& c : cases) {
    Face(*walker, c.degrees);
    EXPECT_EQ(walker->current_motion(), c.motion) << c.degrees;
    EXPECT_EQ(walker->sprite()->animation_name, c.motion) << c.degrees;
    EXPECT_EQ(Mirrored(*walker), c.mirrored) << c.degrees;
  }
  // The camera's axis counts, not the heading alone.
  CurrentFieldSetting().camera.axis = kPi / 2;
  Face(*walker, 90.0f);
  EXPECT_EQ(walker->current_motion(), "STAND_4");
}

TEST_F(SpriteObjectTest, AHeadingThatIsNotFiniteFacesTheCamerasWay) {
  const auto walker = Walker(8);
  ASSERT_NE(walker, nullptr);
  walker->SetMotion("STAND_%d", true, 0.0);
  for (const float heading : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    walker->SetAngle(heading);
    walker->Update(1.0 / 60.0);
    EXPECT_EQ(walker->current_motion(), "STAND_4") << heading;
  }
  walker->SetAngle(1e30f);  // far off, but a heading all the same
  walker->Update(1.0 / 60.0);
  // So large a heading has no meaningful remainder to predict, so only a filled-in variant and a
  // view angle within one turn are asked for.
  EXPECT_EQ(walker->current_motion().substr(0, 6), "STAND_");
  EXPECT_GE(walker->view_angle(), 0.0f);
  EXPECT_LT(walker->view_angle(), 6.2831855f);
}

TEST_F(SpriteObjectTest, TwoDirectionsKeepTheSideTheyCameFromNearTheViewLine) {
  const auto walker = Walker(2);
  ASSERT_NE(walker, nullptr);
  walker->SetMotion("STAND_%d", true, 0.0);
  // 90 degrees settles the walker on the mirrored side. The steps to 179 and 181 then stay close
  // to the view line at 180, where flipping on each crossing would make the picture flicker.
  Face(*walker, 90.0f);
  Face(*walker, 179.0f);
  EXPECT_EQ(walker->current_motion(), "STAND_1");
  EXPECT_TRUE(Mirrored(*walker));
  Face(*walker, 181.0f);  // still on the side it came from
  EXPECT_TRUE(Mirrored(*walker));
  Face(*walker, 270.0f);
  Face(*walker, 179.0f);
  EXPECT_FALSE(Mirrored(*walker));
  // 3.159046 is 181 degrees: coming from 270, the heading of 179 is reported as if still on the
  // far side of the line.
  EXPECT_FLOAT_EQ(walker->view_angle(), 3.159046f);
}

TEST_F(SpriteObjectTest, AVariantChangeKeepsThePlayTimeAndAMotionChangeStartsAtItsTime) {
  const auto walker = Walker(8);
  ASSERT_NE(walker, nullptr);
  walker->SetMotion("RUN_%d", true, 0.0);
  walker->Update(0.1);
  const double played = walker->sprite()->elapsed;
  EXPECT_NEAR(played, 0.1, 1e-9);
  walker->SetAngle(kPi / 2);
  // The quarter turn changes RUN's variant in the middle of playing. The new one goes on from 0.1
  // and takes this step, 0.15 in all, so the run does not start over.
  walker->Update(0.05);
  EXPECT_EQ(walker->current_motion(), "RUN_2");
  EXPECT_NEAR(walker->sprite()->elapsed, 0.15, 1e-9);
  walker->SetMotion("STAND_%d", false, 0.25);
  EXPECT_EQ(walker->current_motion(), "STAND_2");
  // The new motion starts at the requested 0.25 and not at the 0.15 played before, while the
  // heading still picks variant 2.
  EXPECT_NEAR(walker->sprite()->elapsed, 0.25, 1e-9);
  EXPECT_EQ(walker->sprite()->flags & tovrane::SPRITE_LOOP, 0u);
  // ClearMotion restarts the same motion from the start time the next request gives.
  walker->ClearMotion();
  walker->Update(-0.125);
  // From the start time 0.25 the negative step takes 0.125 back.
  EXPECT_NEAR(walker->sprite()->elapsed, 0.125, 1e-9);
}

TEST_F(SpriteObjectTest, ALongMotionNameIsCutAndAPatternAskingForMoreIsKeptAsItStands) {
  const auto walker = Walker(8);
  ASSERT_NE(walker, nullptr);
  walker->SetMotion(std::string(40, 'X').append("_%d").c_str(), true, 0.0);
  // The name is cut to 31 characters, which also drops the _%d, so no variant is filled in.
  EXPECT_EQ(walker->current_motion(), std::string(31, 'X'));
  // As a printf format this would read and write through arguments nobody passed. Such a pattern
  // must not reach the formatter, so even its %d stays as text.
  walker->SetMotion("%s%s%n%d", true, 0.0);
  EXPECT_EQ(walker->current_motion(), "%s%s%n%d");
}

TEST_F(SpriteObjectTest, TheSpriteIsPlacedScaledAndColouredFromTheChannels) {
  const auto walker = Walker(1);
  ASSERT_NE(walker, nullptr);
  walker->desc.y_offset = 0.5f;
  walker->desc.scale = 2.0f;
  walker->SetPosition(1.0f, 2.0f, 3.0f);
  walker->SetOffset(0.5f, 0.0f, -1.0f);
  walker->SetScale(1.5f, 0.5f, 9.0f);
  walker->SetColor(1.5f, 0.5f, -1.0f, 0.25f);
  walker->SetRotation(0.0f, 0.0f, 0.75f);
  walker->Update(0.0);
  const ISprite& sprite = *walker->sprite();
  // x is 1 + 0.5, y is 2 + 0 plus the descriptor's 0.5, and z is 3 - 1.
  EXPECT_EQ(sprite.position_3d, D3DXVECTOR3(1.5f, 2.5f, 2.0f));
  // The descriptor's scale of 2 multiplies 1.5 and 0.5; the z scale of 9 has no place in a flat
  // sprite.
  EXPECT_EQ(sprite.scale, D3DXVECTOR2(3.0f, 1.0f));
  // Channels are clamped to 0 to 1, then rounded to bytes as ARGB: alpha 0.25 is 63.75 and gives
  // 0x40, red 1.5 gives 0xFF, green 0.5 gives 0x80 and blue -1 gives 0.
  EXPECT_EQ(sprite.colour, 0x40FF8000u);
  EXPECT_EQ(sprite.rotation, 0.75f);
}

TEST_F(SpriteObjectTest, ATranslucentSpriteDrawsNothingInPassZeroAndBothSubPassesInPassOne) {
  LookAlongZ();
  const auto walker = Walker(1);
  ASSERT_NE(walker, nullptr);
  walker->SetMotion("STAND_1", true, 0.0);
  walker->SetPosition(0.0f, -1.0f, 10.0f);
  // The record keeps growing through the test, so the difference in size is what this one Draw
  // added.
  const auto draws = [&](const int pass, const int layer) {
    const std::size_t before = platform::test::RecordedDraws().size();
    walker->Draw(pass, layer);
    return platform::test::RecordedDraws().size() - before;
  };
  device_->BeginScene();
  platform::test::RecordDraws(true);
  walker->Update(0.0);
  EXPECT_GT(draws(0, 1), 0u);  // opaque: drawn in its own pass
  EXPECT_EQ(draws(0, 0), 0u);  // another layer
  // Leaves out FOBJ_DRAW, which has to stop the sprite even in the pass that just drew it.
  walker->flags = FOBJ_UPDATE;
  EXPECT_EQ(draws(0, 1), 0u);
  walker->flags |= FOBJ_DRAW;
  walker->SetColor(1.0f, 1.0f, 1.0f, 0.5f);
  // The half alpha reaches the sprite only through an update; without it the draws below would
  // still see an opaque sprite.
  walker->Update(0.0);
  // The walker's parts fall in the blend category its blend names: each sub-pass draws its own.
  for (const int blend : {0, 1}) {
    walker->sprite()->blend = blend;
    EXPECT_EQ(draws(0, 1), 0u) << blend;
    EXPECT_GT(draws(1, 1), 0u) << blend;
  }
  platform::test::RecordDraws(false);
  device_->EndScene();
}

TEST_F(SpriteObjectTest, TheFrameLoopsLateDrawLeavesLayerOneSpritesAlone) {
  std::unique_ptr<ISprite> plain(ISprite::create(u"walker", 1));
  std::unique_ptr<ISprite> field(ISprite::create(u"walker", 1));
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(field, nullptr);
  for (ISprite* const sprite : {plain.get(), field.get()}) {
    sprite->play("STAND_1", tovrane::SPRITE_PLAYING | 1u, 0.0);
    // Marks both sprites as not yet drawn, the state the late draw looks for. Only the layer set
    // below then tells them apart.
    sprite->drawn = 0;
  }
  field->layer = 1;
  tovrane::DrawUndrawnSprites();
  EXPECT_EQ(plain->drawn, 1);
  EXPECT_EQ(field->drawn, 0);
}

}  // namespace

}  // namespace sprite_object_test
