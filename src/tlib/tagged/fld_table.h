// A master-data table: one static object per record type, read from its FLD file on first
// use, sorted by the record's key and searched by binary search. Records are used in place in
// the file image, so a record type is a packed byte layout (alignment 1) whose `key()` reads its
// first field.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <type_traits>
#include <utility>

#include "tlib/tagged/fld_file.h"

namespace tovrane {

namespace fld_detail {
// In the order's place: no sort, file order. In the post-load step's place: nothing.
struct no_operate {
  template <class Record>
  void operator()(Record*, Record*) const {}
};
}  // namespace fld_detail

template <class Record, class Less = fld_detail::no_operate, class Operate = fld_detail::no_operate>
class fld_t;

// Reads the table's file (data-file kind, the table's name) and returns its records.
fld_records read_fld_file(const WCHAR* file_name, bool has_header, std::uint32_t record_size);

// What every table holds, whatever its record type.
template <>
class fld_t<void, fld_detail::no_operate, fld_detail::no_operate> {
 public:
  fld_t(const fld_t&) = delete;
  fld_t& operator=(const fld_t&) = delete;

  // Reads the records when they are pending: the flag is cleared before the load, so a file
  // that fails stays empty until the next reset.
  void ensure_loaded() {
    if (!load_pending_.load(std::memory_order_acquire)) return;
    std::lock_guard hold(mutex_);
    if (!load_pending_.load(std::memory_order_relaxed)) return;
    load_pending_.store(0, std::memory_order_release);
    load();
  }

  // Marks a loaded table for reloading and releases its image; a table never loaded is left.
  void reset() {
    std::lock_guard hold(mutex_);
    if (load_pending_.load(std::memory_order_relaxed)) return;
    load_pending_.store(1, std::memory_order_release);
    clear();
  }

  const WCHAR* file_name() const { return file_name_; }
  bool loaded() const { return load_pending_.load(std::memory_order_acquire) == 0; }

 protected:
  explicit fld_t(const WCHAR* file_name, bool has_header = true) : file_name_(file_name), has_header_(has_header) {}
  ~fld_t() = default;

  virtual void load() = 0;
  void clear() { records_ = {}; }

  const WCHAR* file_name_;
  std::mutex mutex_;
  std::uint8_t has_header_;
  std::atomic<std::uint8_t> load_pending_{1};
  fld_records records_;
};

using fld_base = fld_t<void, fld_detail::no_operate, fld_detail::no_operate>;

template <class Record, class Less, class Operate>
class fld_t : public fld_base {
  static_assert(alignof(Record) == 1 && std::is_trivially_copyable_v<Record>,
                "records are packed byte layouts used in place inside the file image");

 public:
  explicit fld_t(const WCHAR* file_name, bool has_header = true) : fld_base(file_name, has_header) {}

  // The records in key order (file order without an order).
  const Record* begin() {
    ensure_loaded();
    return reinterpret_cast<const Record*>(records_.first);
  }
  const Record* end() {
    ensure_loaded();
    return reinterpret_cast<const Record*>(records_.end);
  }
  std::size_t size() { return static_cast<std::size_t>(end() - begin()); }

  // The first record (in file order) whose key equals `key`, or null.
  template <class Key>
  const Record* find(Key key) {
    const Record* const last = end();
    const Record* const first = begin();
    const Record* found =
        std::lower_bound(first, last, key, [](const Record& record, Key wanted) { return record.key() < wanted; });
    return found != last && !(key < found->key()) ? found : nullptr;
  }

  // A record of this table's loaded image, writable for the one rule that rewrites records in
  // place; null for a pointer outside the image. A reset reads the file again.
  Record* for_change(const Record* record) {
    const std::less<const Record*> before;
    if (before(record, begin()) || !before(record, end())) return nullptr;
    return const_cast<Record*>(record);
  }

  // The run of records whose key equals `key`, in file order: [first, second).
  template <class Key>
  std::pair<const Record*, const Record*> equal_range(Key key) {
    const Record* const last = end();
    const Record* const first = begin();
    const Record* const low =
        std::lower_bound(first, last, key, [](const Record& record, Key wanted) { return record.key() < wanted; });
    const Record* const high =
        std::upper_bound(low, last, key, [](Key wanted, const Record& record) { return wanted < record.key(); });
    return {low, high};
  }

 protected:
  void load() override {
    fld_records loaded = read_fld_file(file_name_, has_header_ != 0, sizeof(Record));
    if (!loaded.first) {
      clear();
      return;
    }
    Record* const first = reinterpret_cast<Record*>(loaded.first);
    Record* const last = reinterpret_cast<Record*>(loaded.end);
    Operate{}(first, last);
    if constexpr (!std::is_same_v<Less, fld_detail::no_operate>) std::stable_sort(first, last, Less{});
    records_ = std::move(loaded);
  }
};

// The one table of a record type, which names its file (`file_name`), its order (`fld_less`,
// `fld_detail::no_operate` for file order) and its post-load step (`operate`).
template <class Record>
using master_table_t = fld_t<Record, typename Record::fld_less, typename Record::operate>;

template <class Record>
master_table_t<Record>& master_table() {
  static master_table_t<Record> table(Record::file_name);
  return table;
}

// Releases a loaded table so that its next access reads the file again.
inline void fld_t_unload(fld_base& table) { table.reset(); }

}  // namespace tovrane
