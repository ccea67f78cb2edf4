// The youkon pop-ups: one log line and one pop-up per cell where youkon were gained, shown in
// turn on the presentation's root chain while the input waits.
#include <algorithm>
#include <memory>
#include <string>

#include "battle/system/main.h"
#include "battle/system/system.h"
#include "data/state/tables/global_object.h"
#include "data/text/bt_text_markup.h"

namespace tovrane::battle {

namespace {

constexpr std::int32_t kOneYoukonText = 0xd4;
constexpr std::int32_t kSomeYoukonText = 0xd5;

// Each line of the message goes to the log on its own.
void WriteLog(presentation_services_t& presentation, const std::uint64_t sequence, const std::u16string& text) {
  std::size_t start = 0;
  bool first = true;
  while (true) {
    const std::size_t end = text.find(u'\n', start);
    presentation.log_line(sequence, text.substr(start, end == std::u16string::npos ? end : end - start), first);
    if (end == std::u16string::npos) break;
    start = end + 1;
    first = false;
  }
}

}  // namespace

bool main_t::popup_youkon() {
  std::deque<std::uint32_t>& cells = data::global_object().id_queue;
  if (cells.empty() || !system->presentation) return false;
  presentation_services_t& presentation = *system->presentation;
  const auto token = std::make_shared<int>(0);
  presentation.root(token);
  while (!cells.empty()) {
    const std::uint32_t cell = cells.front();
    const auto count = static_cast<std::int32_t>(std::erase(cells, cell));
    const std::uint64_t sequence = ++system->order_sequence;
    const std::int32_t at =
        cell < static_cast<std::uint32_t>(std::max(stratum::grid_cell_count, 0)) ? static_cast<std::int32_t>(cell) : -1;
    presentation.queue_entry(u"youkon", [&presentation, sequence, count, at] {
      const std::u16string text = count == 1 ? expand_bt_text_tags(kOneYoukonText, 0).text
                                             : expand_bt_text_tags(kSomeYoukonText, 0).replace_num_tag(count).text;
      WriteLog(presentation, sequence, text);
      presentation.popup_at(at);
    });
  }
  watch_list.push_back(token);
  return true;
}

}  // namespace tovrane::battle
