// Voice lines of the battle: when a unit's line may be heard. Kinds 1 and 3 to 14 interrupt and
// are heard at once; kind 2, kinds above 14 and negative kinds wait while their unit still
// talks (its busy time) and queue behind its earlier lines. A line may make another unit reply.
// The queues are worked off frame by frame by one speaker node in the scene core. Main thread
// only; the busy times and the speaker are process-wide.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/gameid.h"
#include "core/node/advancer.h"
#include "core/node/suicider.h"
#include "core/sound/voice_table.h"

namespace tovrane::core {
class core_t;
}

namespace tovrane::Interface {

// When a line of `kind` has been heard, `unit` answers with `reply_kind`.
struct voice_reply_t {
  std::int32_t kind = 0;
  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  std::int32_t reply_kind = 0;
};

struct voice_reply_order_t {
  bool operator()(const voice_reply_t& a, const voice_reply_t& b) const { return a.kind < b.kind; }
};

// One reply per kind.
using voice_replies_t = std::set<voice_reply_t, voice_reply_order_t>;

// Whether a line of the kind is heard at once, even while its unit talks.
bool is_immediate_voice(std::int32_t kind);

// The time (seconds of `GetHighResolutionTime`) before which the unit still talks; 0 for a unit
// never heard.
double& voice_busy_time(gameid::UNIT_ID unit);

// The node that plays queued lines once their units are free; it leaves the core when no queue
// is left.
class speak_t : public advancer::node_t, public suicider::node_t {
 public:
  struct entry_t {
    std::vector<sound::voice_t> candidates;  // one of them is heard
    voice_replies_t replies;
  };

  explicit speak_t(core::core_t& core) : advancer::node_t(0), core(&core) {}

  void advance(const advancer::state_t& state) override;

  std::map<gameid::UNIT_ID, std::deque<entry_t>> queues;
  core::core_t* core;
};

// The speaker: the living one while a core holds it, else a new one registered with `core`.
speak_t& speaker(core::core_t& core);

// One line: heard at once when immediate or when its unit is free and has no queue, else queued.
void speak(core::core_t& core, const sound::voice_t& request, const voice_replies_t& replies);
// One of several lines: the immediate ones are chosen among at once; the others per unit, at
// once or queued as one entry.
void speak_any(core::core_t& core, std::vector<sound::voice_t> requests, const voice_replies_t& replies);
// Plays the line now when voices are on and the table has it.
void speak_now(core::core_t& core, const sound::voice_t& request, const voice_replies_t& replies);
// The bookkeeping of a line heard: the unit's busy time, the sound of kinds 33 and 34, the reply.
void voice_played(core::core_t& core, gameid::UNIT_ID unit, std::int32_t kind, const voice_replies_t& replies);

}  // namespace tovrane::Interface
