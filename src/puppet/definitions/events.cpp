#include "puppet/definitions/events.h"

namespace tovrane::puppet {

// The player that fires events, and what each does, come with the puppet's faces and
// attachments; until then an event changes nothing.
void event_t::fire(puppet_t*, implement_t&) const {}

}  // namespace tovrane::puppet
