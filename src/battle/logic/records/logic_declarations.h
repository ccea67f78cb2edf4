// The battle logic's classes that units and the battle system hold by pointer or hand on by
// reference without reading them, declared only; their definitions are in `battle/logic/`.
#pragma once

namespace tovrane::battle::logic {

class log_t;
class pc_t;
class ai_t;
class order_list_t;
class suborder_list_t;
class turn_context_t;
class action_context_t;
struct resolution_t;

}  // namespace tovrane::battle::logic
