// The battle HUD's root object as the presentation holds it: the facade makes it with a
// reference to itself and hands it its weak self-reference. The HUD builds its panels on it;
// here it takes the calls the presentation makes when an actor joins or a unit's panel goes.
// Tests read those calls through `test::RecordCockpitCalls`; nothing is recorded otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/gameid.h"

namespace tovrane::Interface {

class implement_t;
class actor_t;

// The cockpit's radar: the display mode it shows and its rebuild in another mode. The HUD
// builds the radar widget; here a rebuild changes the mode and is recorded.
class radar_t {
 public:
  std::int32_t mode() const { return mode_; }
  void rebuild(std::int32_t mode);

 private:
  std::int32_t mode_ = 1;
};

class cockpit_t {
 public:
  explicit cockpit_t(implement_t& owner);
  ~cockpit_t();
  cockpit_t(const cockpit_t&) = delete;
  cockpit_t& operator=(const cockpit_t&) = delete;

  // Brings a joining actor's inversion in line with the HUD's time-stop state.
  void join_the_world(const std::shared_ptr<actor_t>& actor);
  // Drops the panel of an ally whose actor was erased (not at once).
  void remove_valet_panel(gameid::UNIT_ID unit);
  // The radar, or null while the HUD shows none.
  radar_t* radar() { return radar_.get(); }

  implement_t& owner;
  std::weak_ptr<cockpit_t> self;

 private:
  std::unique_ptr<radar_t> radar_ = std::make_unique<radar_t>();
};

namespace test {

// While one lives, the cockpit's calls are written to `calls` ("made", "join_the_world",
// "remove_valet_panel 7", "radar rebuild 1", "gone").
class RecordCockpitCalls {
 public:
  RecordCockpitCalls();
  ~RecordCockpitCalls();
  RecordCockpitCalls(const RecordCockpitCalls&) = delete;
  RecordCockpitCalls& operator=(const RecordCockpitCalls&) = delete;

  std::vector<std::string> calls;
};

}  // namespace test
}  // namespace tovrane::Interface
