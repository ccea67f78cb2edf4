// The parts the cockpit holds whose own work comes later: the scrolling log is only declared.
// Main thread only.
#pragma once

namespace tovrane::Interface {

class dynamic_log_t;

}  // namespace tovrane::Interface
