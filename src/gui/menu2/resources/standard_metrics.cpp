// Reading "mainFrame.dat" once.
#include "gui/menu2/resources/standard_metrics.h"

#include <mutex>
#include <optional>

#include "gui/menu2/test_controls.h"
#include "platform/kernel/local_memory.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"
#include "tlib/files/stored_fields.h"
#include "tlib/sys/log.h"

namespace menu2 {
namespace {

// Loads a small data file into a record of layout numbers and keeps it for the process. The getter
// fills the store on first use under its mutex, so threads that arrive together wait for one read.
// The outcome is stored even when loading or parsing fails, so zeros are then served without
// another attempt.
constexpr int kDataKind = 4;

struct metrics_store_t {
  std::mutex lock;
  std::optional<standard_metrics_t> record;
};

metrics_store_t& Store() {
  static metrics_store_t store;
  return store;
}

standard_metrics_t ReadStandardMetrics() {
  standard_metrics_t record{};
  DWORD size = 0;
  BYTE* const bytes = LoadDataFile(CreateFileName(ResourceFileNames, kDataKind, u"mainFrame"), &size, 0);
  if (!bytes) return record;
  if (!ParseStandardMetrics(bytes, size, record))
    LogPrintfA("error: mainFrame size error. %d != %d", static_cast<int>(kStandardMetricsSize), static_cast<int>(size));
  LocalFree(bytes);
  return record;
}

}  // namespace

bool ParseStandardMetrics(const std::uint8_t* const bytes, const std::size_t size, standard_metrics_t& out) {
  out = {};
  if (!bytes || size != kStandardMetricsSize) return false;
  // The order of this list is the file's layout: entry i is read from byte 4 * i, so right, at
  // index 4, comes from bytes 16 to 19. Moving an entry changes which field gets which number.
  std::int32_t* const fields[] = {&out.corner_width, &out.corner_height, &out.left, &out.top, &out.right, &out.bottom,
                                  &out.bar_across, &out.bar_along, &out.up_x, &out.up_y, &out.down_x, &out.down_y,
                                  &out.left_x, &out.left_y, &out.right_x, &out.right_y};
  static_assert(sizeof fields / sizeof fields[0] * 4 == kStandardMetricsSize);
  for (std::size_t i = 0; i < 16; ++i) *fields[i] = static_cast<std::int32_t>(stored::GetU32(bytes + 4 * i));
  return true;
}

const standard_metrics_t& GetStandardMetrics() {
  metrics_store_t& store = Store();
  const std::lock_guard<std::mutex> hold(store.lock);
  if (!store.record) store.record = ReadStandardMetrics();
  // The reference is used after the mutex is released, which works because the record is not
  // rewritten once filled; it must not be kept across ResetStandardMetrics.
  return *store.record;
}

namespace test {
void ResetStandardMetrics() {
  metrics_store_t& store = Store();
  const std::lock_guard<std::mutex> hold(store.lock);
  store.record.reset();
}
}  // namespace test

}  // namespace menu2
