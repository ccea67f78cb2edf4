// The cockpit's calls and their test recorder.
#include "battle/presentation/facade/cockpit.h"

namespace tovrane::Interface {
namespace {

// Not owned: a recorder registers itself here and takes itself out; while this is null, `record`
// drops its text.
test::RecordCockpitCalls* recorder = nullptr;

void record(std::string call) {
  if (recorder) recorder->calls.push_back(std::move(call));
}

}  // namespace

cockpit_t::cockpit_t(implement_t& owner) : owner(owner) { record("made"); }

cockpit_t::~cockpit_t() { record("gone"); }

void cockpit_t::join_the_world(const std::shared_ptr<actor_t>& /*actor*/) { record("join_the_world"); }

void cockpit_t::remove_valet_panel(const gameid::UNIT_ID unit) {
  record("remove_valet_panel " + std::to_string(static_cast<std::int32_t>(unit)));
}

void radar_t::rebuild(const std::int32_t mode) {
  mode_ = mode;
  record("radar rebuild " + std::to_string(mode));
}

namespace test {

RecordCockpitCalls::RecordCockpitCalls() { recorder = this; }
RecordCockpitCalls::~RecordCockpitCalls() {
  // Only the current recorder clears the pointer: with A made, then B, destroying A leaves B
  // recording, while destroying B first leaves none, and A is not put back.
  if (recorder == this) recorder = nullptr;
}

}  // namespace test
}  // namespace tovrane::Interface
