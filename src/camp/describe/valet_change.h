// The report of what a camp menu changed on a valet: the menu takes a snapshot before the
// change, changes the data, collects the panel requests that animate it, and hands all to
// `report_valet_change`, which writes the rank, youkon and level messages, the bonus texts of
// the youkon points gained and the newly learned skills into one notice. The panel requests
// live until the notice's completion runs. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "tlib/text/basic_string.h"

namespace tovrane::Interface {
class notice_msgbox_t;
}

namespace tovrane::camp {

class system_t;

struct valet_skill_mark_t {
  std::int32_t skill_id = 0;
  bool learned = false;
};

struct valet_snapshot {
  std::int32_t level = 0;
  std::int32_t rank = 0;
  std::vector<valet_skill_mark_t> skills;
  std::array<std::int32_t, 4> youkon{};
};

struct valet_change {
  std::int32_t valet_id = 0;
  valet_snapshot before;
  std::vector<std::shared_ptr<void>> panels;
};

valet_snapshot take_valet_snapshot(std::int32_t valet_id);

// The report's text for the valet now against `before`: the messages with the valet's name, an
// empty line between them and the extra lines when both exist; nothing when nothing changed.
std::optional<wstring_t> valet_change_text(std::int32_t valet_id, const valet_snapshot& before);

// Shows the report in a notice at `placement` (halves of the screen width from the centre);
// with nothing to report releases the panel requests, runs the completion at once and answers
// an empty reference.
std::weak_ptr<Interface::notice_msgbox_t> report_valet_change(valet_change& change, float placement,
                                                              system_t& system, std::function<void()> completion);

}  // namespace tovrane::camp
