// One answer a hit starts: a counter, an on-hit reaction, a retaliation or a unit coming to help.
// The resolver queues entries on the battle's `reaction_queue`; the NPC phase takes them one by
// one and carries each out as an action of its own. The units are held weakly, so a reactor that
// left the battle before its turn is skipped.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

namespace tovrane::info {
struct skillinf_t;
}
namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

struct reaction_entry_t {
  std::weak_ptr<unit::unit_t> reactor;  // the unit that acts
  std::weak_ptr<unit::unit_t> other;    // the unit aimed at or acted for (the reactor itself where stated)
  std::int32_t value = 0;
  const info::skillinf_t* skill = nullptr;  // null: the reactor's plain counter
  // The announcement of the queued action: 0 the derived line, -1 none, another value that text.
  std::int32_t announce = 0;
  // Set by the phase that carries the entry out: 1 ignores the reactor's inability and the
  // skill's usability checks; the text id of the announcing line.
  std::int32_t forced = 0;
  std::int32_t announce_text = 0;
};

// The battle's queue of answers, first in first out.
using reaction_queue_t = std::deque<std::unique_ptr<reaction_entry_t>>;

}  // namespace tovrane::battle::logic
