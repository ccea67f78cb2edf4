// The action builder's entry. Its body (the start, the tracks, the camera, the motion, the
// reactions, the suborders, the deaths and the gates) comes with the action playback; until
// then an action pushes nothing and changes nothing in the batch.
#include "battle/act/action.h"

namespace tovrane::battle::act {

Interface::node_handle_t build_action(action_t& /*action*/, act_batch_t& /*batch*/) { return nullptr; }

}  // namespace tovrane::battle::act
