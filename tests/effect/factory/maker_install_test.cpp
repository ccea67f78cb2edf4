// The maker installation: no family adds a maker name or a composition id that the factory or
// another family added already, so none silently replaces another; and the spawners' makers are
// there after the factory's own.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "effect/factory/effect_makers.h"
#include "effect/factory/factory_builtins.h"

namespace maker_install_test {

using tovrane::efEffect::AddEffectComposition;
using tovrane::efEffect::AddEffectMaker;

// The names and ids an install function adds more than once.
std::vector<std::string> Duplicates(const std::function<void(const AddEffectMaker&, const AddEffectComposition&)>& install) {
  std::map<std::string, int> names;
  std::map<std::int32_t, int> ids;
  install([&](const std::string_view name, tovrane::efEffect::EffectMaker) { ++names[std::string(name)]; },
          [&](const std::int32_t id, tovrane::efEffect::EffectComposition) { ++ids[id]; });
  std::vector<std::string> twice;
  for (const auto& [name, count] : names) {
    if (count > 1) twice.push_back(name);
  }
  for (const auto& [id, count] : ids) {
    if (count > 1) twice.push_back("composition " + std::to_string(id));
  }
  return twice;
}

tovrane::CEffect* NoEffect(const tovrane::EffectRequest&, const tovrane::efEffect::FactoryArgs&) { return nullptr; }
bool NoComposition(const tovrane::EffectRequest&, tovrane::CEffect**) { return false; }

TEST(MakerInstall, EveryMakerNameAndCompositionIdIsAddedOnce) {
  EXPECT_EQ(Duplicates(tovrane::efEffect::InstallFactoryMakers), std::vector<std::string>{});
}

TEST(MakerInstall, TheCheckFindsANameOrAnIdAddedTwice) {
  const auto twice = [](const AddEffectMaker& add_maker, const AddEffectComposition& add_composition) {
    tovrane::efEffect::InstallFactoryMakers(add_maker, add_composition);
    add_maker("efEffect::SpawnBillboard", NoEffect);  // a family overriding another's maker
    add_composition(6, NoComposition);                // and a built-in composition
  };
  EXPECT_EQ(Duplicates(twice), (std::vector<std::string>{"efEffect::SpawnBillboard", "composition 6"}));
}

TEST(MakerInstall, TheSpawnersMakersFollowTheFactorysOwn) {
  std::vector<std::string> order;
  tovrane::efEffect::InstallFactoryMakers([&](const std::string_view name, auto) { order.emplace_back(name); },
                                          [](std::int32_t, auto) {});
  const auto at = [&](const std::string& name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
  for (const char* name : {"efEffect::SpawnBillboard", "efEffect::SpawnGlow", "efEffect::SpawnBallRing",
                           "efEffect::SpawnEffect06Model"}) {
    ASSERT_LT(static_cast<std::size_t>(at(name)), order.size()) << name;
    EXPECT_GT(at(name), at("efEffect::CreateSmokeTest")) << name;
    EXPECT_TRUE(tovrane::efEffect::HasEffectMaker(name)) << name;
  }
}

}  // namespace maker_install_test
