// The title's modes and pages.
#include "frontend/title/title_pages.h"

#include "frontend/title/title_bytes.h"
#include "frontend/title/title_files.h"
#include "tlib/sys/log.h"

namespace tovrane::frontend {
namespace {

// The entry of the current mode, the list grown with 0 to hold it; null while the mode is < 0
// or past the last mode a list may hold.
std::int32_t* ModeEntry(std::vector<std::int32_t>& list) {
  const std::int32_t mode = title_pages().mode;
  if (mode < 0) return nullptr;
  if (mode > kTitleModeLimit) {
    LogPrintfA("Title: mode %d is past the last mode %d.", mode, static_cast<int>(kTitleModeLimit));
    return nullptr;
  }
  // Mode 3 with a list of one entry grows it to four, the new ones 0. A later resize may move the
  // entries, so the returned pointer is for immediate use.
  if (list.size() <= static_cast<std::size_t>(mode)) list.resize(static_cast<std::size_t>(mode) + 1, 0);
  return &list[static_cast<std::size_t>(mode)];
}

}  // namespace

TitlePageState& title_pages() {
  static TitlePageState state;
  return state;
}

bool load_title_pages(const std::u16string& path) {
  const TitleFile file = load_title_file(path);
  if (!file.block || file.size < 4) return false;
  TitlePageState& state = title_pages();
  // Counts whole 32-bit values: 10 bytes give 2, and the 2 bytes left over are ignored.
  const std::size_t count = file.size / 4;
  // The list grows but does not shrink, so modes beyond the end of a shorter file keep their
  // earlier counts.
  if (state.page_max.size() < count) state.page_max.resize(count);
  for (std::size_t i = 0; i < count; ++i) state.page_max[i] = title_bytes::I32(file.block.get() + 4 * i);
  state.mode = -1;
  return true;
}

void set_title_page_max(const std::int32_t value) {
  if (std::int32_t* entry = ModeEntry(title_pages().page_max)) *entry = value;
}

void set_title_page(const std::int32_t value) {
  if (std::int32_t* entry = ModeEntry(title_pages().page)) *entry = value;
}

// Reads without growing the list, so asking for a page does not create one.
std::int32_t title_page() {
  const TitlePageState& state = title_pages();
  if (state.mode < 0 || static_cast<std::size_t>(state.mode) >= state.page.size()) return -1;
  return state.page[static_cast<std::size_t>(state.mode)];
}

void step_title_page(const std::int32_t delta) {
  const TitlePageState& state = title_pages();
  if (state.mode < 0 || static_cast<std::size_t>(state.mode) >= state.page_max.size()) return;
  const std::int32_t page_max = state.page_max[static_cast<std::size_t>(state.mode)];
  if (page_max == -1) return;
  // Added in 64 bits so that a large delta cannot overflow.
  const std::int64_t next = std::int64_t{title_page()} + delta;
  // With 5 pages, 5 + 1 goes to 1 and 1 - 1 goes to 5. A step past the end lands on the first page
  // however far it overshoots: 4 + 3 also gives 1. A mode without a page starts from -1, so a step
  // of +1 reaches the last page.
  set_title_page(next <= 0 ? page_max : (next > page_max ? 1 : static_cast<std::int32_t>(next)));
}

}  // namespace tovrane::frontend
