// The lancer's attack with its attachments, drawn over the test field: its shadow between its
// feet, the spear shown in its hand by the attack's first event, the weapon trail behind the
// swing and the fierce face the attack asks for; beside it the walker with its shadow.
#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "field/model/model.h"
#include "puppet/attachments/accessory.h"
#include "puppet/attachments/shadow.h"
#include "puppet/attachments/trail.h"
#include "puppet/definitions/definition.h"
#include "puppet/face/face_table.h"
#include "puppet/holders/model_holder.h"
#include "puppet_field_fixture.h"

namespace puppet_attachments_test {

using namespace tovrane;
using namespace tovrane::puppet;

namespace {

using PuppetAttachments = test::PuppetFieldTest;
using test::scene_3d_t;

constexpr std::int32_t kFierce = 1;

TEST_F(PuppetAttachments, TheLancerSwingsItsSpearWithItsShadowTrailAndFace) {
  scene_3d_t scene;
  ASSERT_TRUE(LoadTestField(scene));
  const auto core = pre_shared::make<core::core_t>(static_cast<core::has_3d_t*>(&scene), nullptr);
  test_process_t battle("Battle");
  core->advance(&battle, false, 1.0 / 60.0);  // a new core lets its first frame pass without time
  {
    puppet_t lancer(core.get(), 'M', wstring_t(u"lancer"), 1.0f, false);
    puppet_t walker(core.get(), 'S', wstring_t(u"walker"), 8.0f, false);
    ASSERT_TRUE(lancer);
    ASSERT_TRUE(walker);
    EXPECT_FALSE(lancer.clone()) << "a model holder has no copy";
    lancer.get()->base_position = D3DXVECTOR3(-3.0f, 0.0f, 6.0f);
    walker.get()->base_position = D3DXVECTOR3(5.0f, 0.0f, 6.0f);
    // Between the walker and the camera, so that its face shows.
    lancer.get()->holder()->facing = 0.75f * std::numbers::pi_v<float>;
    lancer.get()->make_shadow(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 4.0f, 100.0f);
    walker.get()->make_shadow(D3DXVECTOR3(0.0f, 0.0f, 0.0f), 0.4f, 100.0f);
    lancer.set_accessory(0, wstring_t(u"spear"), false);
    ASSERT_NE(lancer.get()->accessory(0), nullptr);
    ASSERT_TRUE(lancer.get()->accessory(0)->model);
    const auto& definition = *lancer.get()->definition();
    ASSERT_TRUE(definition.face_table);
    CModel* const model = static_cast<model_t*>(lancer.get()->holder())->model();
    lancer.get()->set_face_table(std::make_unique<implement_t::face_t>(wstring_t(), *definition.face_table,
                                                                       model->object(), nullptr));
    ASSERT_NE(lancer.get()->face_table(), nullptr);
    EXPECT_EQ(lancer.get()->face_table()->current_face(), 5);
    walker.set_anime(string_t("RUN"), 10, true, false);
    Draw(*core, battle);  // a model shows from the frame after its first placing
    ASSERT_TRUE(lancer.play(string_t("ATTACK01"), kFierce).first);
    EXPECT_EQ(lancer.get()->face_table()->current_face(), kFierce);
    double at = 0.0;
    for (const double shot_at : {0.3, 0.5}) {
      core->advance(&battle, false, shot_at - at);
      at = shot_at;
      const std::string name = "puppet_attachments_" + std::to_string(shot_at == 0.3 ? 0 : 1) + ".png";
      EXPECT_TRUE(test_support::MatchesGolden(Draw(*core, battle), name, 8, 1.0 / 200)) << name;
    }
    ASSERT_TRUE(lancer.get()->trails());
    EXPECT_EQ(lancer.get()->trails()->list.size(), 1u);
    core->advance(&battle, false, 0.3);
    Draw(*core, battle);
    EXPECT_FALSE(lancer.get()->accessory(0)->shown) << "put away at 0.7 s";
    std::vector<texture_ptr_t> textures;
    lancer.get()->collect_textures(textures);
    EXPECT_EQ(textures.size(), 5u);
  }
}

}  // namespace

}  // namespace puppet_attachments_test
