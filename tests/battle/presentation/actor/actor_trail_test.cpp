// Trails begun by an actor's animation event: the event's own texture, named in the language's
// code page and stored on disk under its UTF-8 name, and the puppet's trail setting's texture
// when the event names none, drawn on a dressed floor.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "battle/presentation/actor/actor_fixture.h"
#include "presentation_rig/plays.h"
#include "puppet/attachments/trail.h"
#include "puppet/definitions/definition.h"
#include "puppet/definitions/events.h"
#include "support/ansi_code_page.h"
#include "support/golden_picture.h"
#include "support/picture_files.h"
#include "support/tagged_document.h"

namespace {

using test_support::TaggedDocument;
using tovrane::string_t;
using tovrane::wstring_t;

// "trail_°" as the definition file stores it (UTF-8), and as its wide name.
constexpr char kDegreeTextureUtf8[] = "trail_\xC2\xB0";
const std::u16string kDegreeTexture = u"trail_\u00B0";

// The lancer's points, its trail setting between the hand and the weapon's tip, and two slashes:
// A's trail event names the degree texture, B's names none.
TaggedDocument LancerDefinitions(const char* setting_texture) {
  TaggedDocument document = TaggedDocument::Object();
  document.Key("m").OpenObject().Key("ENEMY\\LANCER").OpenObject();
  document.Key(".l").OpenArray();
  for (const char* point : {"body", "head", "hand_R", "weapon_tip", "foot_L", "foot_R"}) document.String(point);
  document.Close();
  document.Key(".r").OpenArray().Signed(2).Signed(3).String(setting_texture).Signed(0).Double(1.0).Close();
  document.Key("STAND").OpenArray().OpenArray().Signed(8).String("STAND").Close().Close();
  for (const bool named : {true, false}) {
    document.Key(named ? "SLASH_A" : "SLASH_B").OpenObject();
    document.Key("_A").OpenArray().OpenArray().Signed(10).Signed(1).String("ATTACK01").Close()
        .OpenArray().Signed(8).String("STAND").Close().Close();
    document.Key("_E").OpenArray().OpenArray().Signed(7).Double(0.0).Signed(-1).Double(1.0).Unsigned(0xFF3060FFu)
        .Double(0.5).Signed(20).Double(0.3).Signed(20).Double(0.15).Double(1.2).Signed(60);
    if (named) document.String(kDegreeTextureUtf8).Signed(6).Double(2.0);
    document.Close().Close().Close();
  }
  return document;
}

// Bands across v: four rows of white and four of deep blue, opaque.
std::string BandedPng() {
  test_support::PngLayout layout;
  layout.width = 8;
  layout.height = 32;
  layout.color_type = 6;
  std::vector<std::uint16_t> samples;
  for (int y = 0; y < layout.height; ++y)
    for (int x = 0; x < layout.width; ++x) {
      const bool white = (y / 4) % 2 == 0;
      samples.insert(samples.end(), {static_cast<std::uint16_t>(white ? 255 : 20),
                                     static_cast<std::uint16_t>(white ? 255 : 30),
                                     static_cast<std::uint16_t>(white ? 255 : 90), 255});
    }
  const std::vector<std::uint8_t> png = test_support::MakePng(layout, samples);
  return std::string(png.begin(), png.end());
}

class ActorTrails : public actor_fixture::ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    const std::filesystem::path built = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
    const auto options = std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy(built / "mesh", program() / "mesh", options);
    std::filesystem::copy(built / "bmp", program() / "bmp", options);
    // The banded picture under its UTF-8 file name.
    std::ofstream(program() / "bmp" / std::filesystem::path(std::u8string(u8"trail_\u00B0.png")), std::ios::binary)
        << BandedPng();
  }

  // The definitions read from the document replace the shared table while `held` keeps it.
  std::shared_ptr<tovrane::puppet::implement_t::shared_t> Hold(TaggedDocument document) {
    auto held = tovrane::puppet::get_definitions();
    const std::string bytes = document.Bytes();
    *held = tovrane::puppet::read_puppet_definitions(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return held;
  }
};

const tovrane::puppet::definition_t& Lancer(const tovrane::puppet::implement_t::shared_t& table) {
  return table.at('M').at(wstring_t(u"ENEMY\\LANCER"));
}

TEST_F(ActorTrails, ASettingsTextureNamedInTheCodePageLoadsFromItsUtf8File) {
  const test_support::AnsiCodePage western(1252);
  ASSERT_TRUE(western.ok());
  Facade(presentation_rig::rig_t::form_t::full);  // textures load with a device
  const auto held = Hold(LancerDefinitions(kDegreeTextureUtf8));
  const tovrane::puppet::trail_t& setting = *Lancer(*held).trail;
  EXPECT_EQ(std::u16string(setting.texture.c_str()), kDegreeTexture);
  EXPECT_TRUE(tovrane::puppet::load_trail_texture(setting.texture));
}

TEST_F(ActorTrails, TheEventsTextureAndTheSettingsTextureDrawBesideEachOther) {
  const test_support::AnsiCodePage western(1252);
  ASSERT_TRUE(western.ok());
  WriteLooks();
  rig_ = std::make_unique<presentation_rig::rig_t>(presentation_rig::rig_t::form_t::full);
  const auto held = Hold(LancerDefinitions("trail_slash"));
  const auto& events = Lancer(*held).animations.at(string_t("SLASH_A"))->events;
  ASSERT_EQ(events.size(), 1u);
  const auto& params = *dynamic_cast<const tovrane::puppet::begin_locus_t&>(*events.begin()->second).params;
  EXPECT_EQ(std::u16string(params.texture.c_str()), kDegreeTexture);
  EXPECT_EQ(params.colour, 0x803060FFu);
  EXPECT_EQ(params.uv_mode, 2u);
  EXPECT_EQ(params.uv_repeat, 2.0f);

  ASSERT_TRUE(rig_->build_floor(1, xorshift128_t{1, 2, 3, 4}));
  Facade();
  D3DXVECTOR3 middle;
  ASSERT_TRUE(presentation_rig::look_at_largest_room(*rig_, middle));
  const tovrane::h_rect_t<int>& room = *presentation_rig::largest_room(*rig_);
  const auto [x, y] = presentation_rig::middle_cell(room);
  const auto named = Add(1, 1, x - 1, y, 4, 1, 2.0f);
  const auto unnamed = Add(2, 1, x + 1, y, 4, 1, 2.0f);
  ASSERT_TRUE(named && named->puppet && unnamed && unnamed->puppet);
  auto light = std::make_shared<int>(0);
  rig_->make_interface().impl->light(light, presentation_rig::room_light(middle), 0.0, 0.0);
  rig_->picture();  // the models take their places before the slashes begin
  ASSERT_TRUE(named->puppet->play(string_t("SLASH_A")).first);
  ASSERT_TRUE(unnamed->puppet->play(string_t("SLASH_B")).first);
  // Drawn every step, as the game does: a model takes its place as it is drawn, and the
  // trail samples the points of the placed model.
  for (int step = 0; step < 24; ++step) {  // 0.4 s
    rig_->step(1.0 / 60.0);
    rig_->picture();
  }

  const auto* const a = named->puppet->get()->trails();
  const auto* const b = unnamed->puppet->get()->trails();
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->list.size(), 1u);
  ASSERT_EQ(b->list.size(), 1u);
  ASSERT_TRUE(a->list.front()->texture) << "the degree texture loaded";
  ASSERT_TRUE(b->list.front()->texture) << "the setting's texture loaded";
  EXPECT_NE(a->list.front()->texture, b->list.front()->texture);

  EXPECT_TRUE(test_support::MatchesGolden(SavedFrame(), "actor_trail_event.png", 8, 1.0 / 200));
}

}  // namespace
