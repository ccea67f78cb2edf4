// The registry of makers by name and compositions by id, filled with the factory's own on first use.
#include "effect/factory/effect_makers.h"

#include <map>
#include <set>
#include <string>

#include "core/scene3d/effect_runtime.h"
#include "effect/factory/factory_builtins.h"
#include "tlib/sys/log.h"

namespace tovrane::efEffect {
namespace {

// Keeps makers by name and compositions by id in one registry, which is built at the first call
// that needs it and fills itself with the factory's own entries. Registering under a key already
// in use overwrites the entry. The look-ups hand out plain function pointers, and SpawnNamed goes
// on to call the maker it finds with a fresh request and arguments.
struct Registry {
  Registry() { InstallBuiltIns(); }
  void InstallBuiltIns() {
    // The callbacks write straight into this object's maps. Going through RegisterEffectMaker
    // would call TheRegistry while its static is still being constructed.
    InstallFactoryMakers([this](std::string_view name, EffectMaker maker) { makers[std::string(name)] = maker; },
                         [this](std::int32_t id, EffectComposition composition) { compositions[id] = composition; });
  }
  // The transparent comparison lets find take a string_view without building a string.
  std::map<std::string, EffectMaker, std::less<>> makers;
  std::map<std::int32_t, EffectComposition> compositions;
  std::set<std::string, std::less<>> logged_missing;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void RegisterEffectMaker(const std::string_view name, const EffectMaker maker) {
  TheRegistry().makers[std::string(name)] = maker;
}

EffectMaker FindEffectMaker(const std::string_view name) {
  Registry& registry = TheRegistry();
  const auto found = registry.makers.find(name);
  if (found != registry.makers.end() && found->second != nullptr) return found->second;
  // insert reports true only for a name not yet in the set, which limits the log to one line per
  // name. A name registered with a null maker counts as missing too.
  if (registry.logged_missing.insert(std::string(name)).second) {
    LogPrintfA("FindEffectMaker: no maker named %s", std::string(name).c_str());
  }
  return nullptr;
}

bool SpawnNamedInGroup2(const std::string_view name, const D3DXVECTOR3& position, const float scale) {
  // Needs a name: an unnamed temporary would be destroyed before SpawnNamed runs.
  const core::join_group_2_scope_t group_2;
  return SpawnNamed(name, position, scale);
}

bool SpawnNamed(const std::string_view name, const D3DXVECTOR3& position, const float scale) {
  const EffectMaker maker = FindEffectMaker(name);
  if (maker == nullptr) return false;
  EffectRequest request;
  request.position = position;
  request.scale = scale;
  FactoryArgs args;
  args.position = position;
  args.scale = scale;
  // The result is dropped, so true means a maker was found and called, not that it made an effect.
  maker(request, args);
  return true;
}

bool HasEffectMaker(const std::string_view name) {
  const Registry& registry = TheRegistry();
  const auto found = registry.makers.find(name);
  return found != registry.makers.end() && found->second != nullptr;
}

void RegisterEffectComposition(const std::int32_t id, const EffectComposition composition) {
  TheRegistry().compositions[id] = composition;
}

EffectComposition FindEffectComposition(const std::int32_t id) {
  const Registry& registry = TheRegistry();
  const auto found = registry.compositions.find(id);
  return found != registry.compositions.end() ? found->second : nullptr;
}

namespace test {
void ResetEffectMakers() {
  Registry& registry = TheRegistry();
  // Installing only overwrites the keys it knows, so entries added from elsewhere have to be
  // cleared first.
  registry.makers.clear();
  registry.compositions.clear();
  registry.logged_missing.clear();
  registry.InstallBuiltIns();
  ResetLoggedPlaceholderIds();
}
}  // namespace test

}  // namespace tovrane::efEffect
