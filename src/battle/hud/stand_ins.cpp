// The least forms of the cockpit's later work: the log, radar and guide calls, all recorded.
#include "battle/hud/stand_ins.h"

#include <string>

#include "battle/hud/cockpit.h"

namespace tovrane::Interface {
namespace {

std::string stand_in_text(const wstring_t& text) {
  const u8string_t utf8 = wstring_to_u8string(text);
  return utf8.empty() ? std::string() : std::string(reinterpret_cast<const char*>(utf8.c_str()));
}

}  // namespace

void cockpit_t::log(const std::int32_t first, const std::int32_t second, const wstring_t& text,
                    const std::weak_ptr<const void>& /*hold*/) {
  record_cockpit_call("log " + std::to_string(first) + " " + std::to_string(second) + " " + stand_in_text(text));
}

void cockpit_t::open_log_window() { record_cockpit_call("open_log_window"); }

void cockpit_t::open_operation_guide() { record_cockpit_call("open_operation_guide"); }

void cockpit_t::rebuild_radar(const std::int32_t mode) {
  record_cockpit_call("rebuild_radar " + std::to_string(mode));
  if (!radar) radar = std::make_shared<radar_t>();
  radar->rebuild(mode);
}

}  // namespace tovrane::Interface
