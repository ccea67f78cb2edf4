// Recording doubles of the presentation, battle logic and battle-system lists that the data
// bridge and the turn operations call through `system_t`.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "battle/system/services.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"

namespace battle_test {

using namespace tovrane::battle;

class RecordingPresentation : public presentation_services_t {
 public:
  struct arrow_t {
    D3DXVECTOR3 start{}, end{};
    float width = 0.0f, arc = 0.0f, size = 0.0f;
  };

  tovrane::core::has_3d_t* scene_3d() override { return scene; }
  std::int32_t radar_mode() override { return mode; }
  std::shared_ptr<int> shared_counter_setup() override {
    ++counter_setups;
    std::shared_ptr<int> live = counter.lock();
    if (!live) counter = live = std::make_shared<int>(0);
    return live;
  }
  void rebuild_radar(std::int32_t new_mode) override {
    rebuilds.push_back(new_mode);
    mode = new_mode;
  }
  bool is_actor_fading(std::int32_t unit_id) override { return fading.contains(unit_id); }
  std::shared_ptr<void const> make_arrow(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float width, float arc,
                                         float size) override {
    arrows.push_back({start, end, width, arc, size});
    auto arrow = std::make_shared<int>(static_cast<int>(arrows.size()));
    last_arrow = arrow;
    return arrow;
  }

  tovrane::core::has_3d_t* scene = nullptr;
  std::int32_t mode = 1;  // 1: no radar widget
  std::vector<std::int32_t> rebuilds;
  std::weak_ptr<int> counter;
  int counter_setups = 0;
  std::set<std::int32_t> fading;
  std::vector<arrow_t> arrows;
  std::weak_ptr<int> last_arrow;
};

class RecordingLogic : public logic_services_t {
 public:
  // What one evaluation was asked.
  struct query_t {
    bool attack = false;
    std::int32_t skill = 0;  // the skill record's id, 0 for the attack
    std::int32_t facing = 0;
    bool flag = false;
    tovrane::battle::logic::xorshift64_init_t seed;
  };

  explicit RecordingLogic(system_t& system) : system_(system) {}

  target_evaluation_t evaluate_targets(tovrane::battle::unit::unit_t&, const target_query_t& query) override {
    queries.push_back({query.attack != nullptr, query.skill != nullptr ? query.skill->id() : 0, query.facing,
                       query.flag, query.seed});
    Seen();
    if (query.skill != nullptr) {
      const auto found = by_skill.find(query.skill->id());
      return found != by_skill.end() ? found->second : target_evaluation_t{};
    }
    return targets;
  }
  target_evaluation_t evaluate_throw_reach(tovrane::battle::unit::unit_t&, std::int32_t facing,
                                           const tovrane::info::skillinf_t*) override {
    throw_facings.push_back(facing);
    Seen();
    return throw_reach;
  }
  bool is_in_view(tovrane::battle::unit::unit_t&, std::int32_t room, std::int32_t sight_value, bool sight_flag,
                  const tovrane::battle::unit::unit_t& target) override {
    views.push_back({room, sight_value, sight_flag ? 1 : 0});
    return !out_of_view.contains(target.id);
  }
  bool extra_cells_of_skill(const tovrane::info::skillinf_t&, cell_set& out) override {
    out = extra;
    return !extra.empty();
  }

  target_evaluation_t targets;      // answered for the attack
  target_evaluation_t throw_reach;  // answered for a throw
  std::map<std::int32_t, target_evaluation_t> by_skill;
  std::set<std::int32_t> out_of_view;  // unit ids
  cell_set extra;
  bool throws = false;  // every evaluation throws after recording
  std::vector<query_t> queries;
  std::vector<std::int32_t> throw_facings;
  std::vector<std::array<std::int32_t, 3>> views;
  // The rectangle of every unit while the last evaluation ran, by unit id.
  std::map<std::int32_t, tovrane::h_rect_t<int>> areas_seen;

 private:
  void Seen() {
    areas_seen.clear();
    for (const auto& [id, unit] : system_.units) areas_seen[id] = unit->area();
    if (throws) throw std::runtime_error("evaluation failed");
  }
  system_t& system_;
};

class RecordingLists : public system_services_t {
 public:
  std::vector<tovrane::data::skill_slot_t> devil_list() override { return rows; }
  std::vector<tovrane::data::skill_slot_t> rows;
};

}  // namespace battle_test
