// Loading and reading the battle configuration. Its lines keep the source name the game's logs
// have always shown, "src\battle\btConfig".
#include "data/config/bt_config.h"

#include <atomic>
#include <charconv>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "tlib/rounding.h"
#include "tlib/sys/log_stream.h"
#include "tlib/tagged/data_file_errors.h"
#include "tlib/tagged/deserialize.h"
#include "tlib/tagged/tagged_dump.h"

namespace tovrane {
namespace {

using entry_list = std::vector<btconfig_entry>;

// Readers take only the atomic `entries`; the mutex orders loading and unloading against each
// other. `owned` keeps the list alive that `entries` points to, so the two must change together
// under the mutex.
struct config_store {
  std::mutex mutex;
  std::unique_ptr<const entry_list> owned;
  std::atomic<const entry_list*> entries{nullptr};
};

// The store is built on the first call, which the language makes thread-safe, so a read during
// static initialisation already finds it.
config_store& store() {
  static config_store instance;
  return instance;
}

// Line numbers of the messages, as the game's logs show them.
enum log_line : std::int32_t {
  line_checker_read_error = 105,
  line_checker_read_exception = 107,
  line_read_error = 120,
  line_read_exception = 122,
  line_unknown_type = 212,
  line_checker_mismatch = 239,
  line_checker_missing = 241,
};

// Starts a line and leaves it open: the caller appends its text and ends it with `LOG::endl`. The
// number is a `log_line` value and not this source's own line.
LOG::logstream& error_line(std::int32_t line) {
  return LOG::logstream::instance() << "src\\battle\\btConfig(" << line << "): error: ";
}

template <class Number>
std::string number_text(Number value) {
  // `to_chars` writes no terminating zero, so the string is cut at `result.ptr`. The shortest form
  // of a double takes at most 24 characters, well within the buffer.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string entry_text(const btconfig_entry& entry) {
  switch (btconfig_type_of(entry)) {
    case btconfig_type::int32: return number_text(std::get<std::int32_t>(entry));
    case btconfig_type::uint32: return number_text(std::get<std::uint32_t>(entry));
    case btconfig_type::float32: return number_text(std::get<float>(entry));
    case btconfig_type::float64: return number_text(std::get<double>(entry));
    case btconfig_type::boolean: return std::get<bool>(entry) ? "true" : "false";
    case btconfig_type::empty: break;
  }
  return "(empty)";
}

// One array element as an entry; an unsupported element is logged and stays empty.
btconfig_entry entry_from_value(const value_node& element, std::size_t index) {
  const auto view = element.scalar();
  // An element without a scalar, or one with no bytes left, goes to the unknown-type message
  // below.
  if (view.tag && view.tag < view.end) {
    const string_table* const table = element.table().get();
    switch (tdl::tag_type(*view.tag)) {
      // Unsigned values keep their own type so that large ones stay positive when read as a real:
      // 4276862703 would otherwise come out as -18104593.
      case tdl::type_unsigned: return value_to_u32(view.tag, view.end, table).value;
      case tdl::type_signed: return value_to_i32(view.tag, view.end, table).value;
      case tdl::type_real: {
        const double real = value_to_f64(view.tag, view.end, table).value;
        // A real that survives the trip through float is kept as float: 0.5 becomes a float32
        // entry, 0.1 stays a float64. NaN equals nothing, itself included, and stays a double.
        if (static_cast<double>(static_cast<float>(real)) == real) return static_cast<float>(real);
        return real;
      }
      case tdl::type_false: return false;
      case tdl::type_true: return true;
      default: break;
    }
  }
  std::u16string text;
  dump_value(element, text);
  error_line(line_unknown_type) << "unknown config type. " << static_cast<std::uint64_t>(index) << ":"
                                << std::u16string_view(text) << LOG::endl;
  // The empty entry still takes its place in the list; dropping it would shift the config id of
  // every later entry.
  return {};
}

// Answers the whole array or, after any exception, an empty list, with which every later read by
// id gives its caller's default.
entry_list read_entries() {
  entry_list entries;
  try {
    const deserialized_file file = deserialize_file(u"btConfig", false, false);
    const value_array* const elements = file.root.array();
    // Thrown inside the `try`, so a root of the wrong type is logged in the same way as a file
    // that cannot be read.
    if (!elements) throw std::runtime_error("not array");
    entries.reserve(elements->size());
    // `entries.size()` before the push is the element's own index, which the unknown-type message
    // prints.
    for (const value_node& element : *elements) entries.push_back(entry_from_value(element, entries.size()));
  } catch (const std::exception& error) {
    if (*error.what() != '\0') {
      log_deserialize_error(u"btConfig", error);
    } else {
      log_deserialize_error(u"btConfig", std::runtime_error("unknown."));
    }
    // Entries read before the exception go too, so that no half-filled list is used.
    entries.clear();
  } catch (...) {
    log_deserialize_error(u"btConfig", std::runtime_error("unknown."));
    entries.clear();
  }
  return entries;
}

// The stored 32 bits of an entry read as unsigned; throws for an empty entry.
std::uint32_t entry_as_u32(const btconfig_entry& entry) {
  // Signed values keep their bits, so -1 becomes 0xFFFFFFFF. Reals go through int32 first: 2.9
  // gives 2, and -1.5 gives -1 and so 0xFFFFFFFF.
  switch (btconfig_type_of(entry)) {
    case btconfig_type::int32: return static_cast<std::uint32_t>(std::get<std::int32_t>(entry));
    case btconfig_type::uint32: return std::get<std::uint32_t>(entry);
    case btconfig_type::float32: return static_cast<std::uint32_t>(truncate_to_int32(std::get<float>(entry)));
    case btconfig_type::float64: return static_cast<std::uint32_t>(truncate_to_int32(std::get<double>(entry)));
    case btconfig_type::boolean: return std::get<bool>(entry) ? 1 : 0;
    case btconfig_type::empty: break;
  }
  throw config::monostate_exception();
}

// Catches the exception of an empty entry itself and answers false, so an empty checker logs two
// lines: the read error here and the mismatch in `check_sections`.
bool checker_holds(const btconfig_entry& entry) {
  try {
    return entry_as_u32(entry) == btconfig_checker_value;
  } catch (const std::exception& error) {
    error_line(line_checker_read_error) << error.what() << LOG::endl;
  } catch (...) {
    error_line(line_checker_read_exception) << "exception." << LOG::endl;
  }
  return false;
}

// A shifted numbering shows at once: every section ends in a checker.
void check_sections(const entry_list& entries) {
  // The check only logs; the entries stay in use whatever it finds. After a failed read the list
  // is empty and all eighteen checkers are logged as missing.
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(btconfig_checker_ids)); ++i) {
    const std::int32_t id = btconfig_checker_ids[i];
    if (static_cast<std::size_t>(id) >= entries.size()) {
      error_line(line_checker_missing) << "mismatch config id. #" << id << " checker" << i << LOG::endl;
      continue;
    }
    const btconfig_entry& entry = entries[static_cast<std::size_t>(id)];
    if (!checker_holds(entry))
      error_line(line_checker_mismatch) << "mismatch config id. #" << id << " checker" << i << " is "
                                        << std::string_view(entry_text(entry)) << LOG::endl;
  }
}

// The acquire load pairs with the release store in `btconfig_load`, so a reader that sees the
// pointer also sees the filled list, without taking the mutex. The reference is good until
// `btconfig_unload`.
const entry_list& loaded_entries() {
  if (const entry_list* entries = store().entries.load(std::memory_order_acquire)) return *entries;
  btconfig_load();
  return *store().entries.load(std::memory_order_acquire);
}

// Runs a typed read; an exception (an empty entry) is logged and gives the default.
template <class Result, class Read>
Result guarded_read(const btconfig_entry& entry, Result fallback, Read read) {
  try {
    return read(entry);
  } catch (const std::exception& error) {
    // Only an exception with a text returns from here. One with an empty text, or one not derived
    // from `std::exception`, falls through to the common "exception." line.
    if (*error.what() != '\0') {
      error_line(line_read_error) << error.what() << LOG::endl;
      return fallback;
    }
  } catch (...) {
  }
  error_line(line_read_exception) << "exception." << LOG::endl;
  return fallback;
}

template <class Real>
Real entry_as_real(const btconfig_entry& entry) {
  // Each type converts from its own value, so the unsigned 4294967295 gives 4294967295.0 and not
  // -1. As float, large integers round: 16777217 reads as 16777216.
  switch (btconfig_type_of(entry)) {
    case btconfig_type::int32: return static_cast<Real>(std::get<std::int32_t>(entry));
    case btconfig_type::uint32: return static_cast<Real>(std::get<std::uint32_t>(entry));
    case btconfig_type::float32: return static_cast<Real>(std::get<float>(entry));
    case btconfig_type::float64: return static_cast<Real>(std::get<double>(entry));
    case btconfig_type::boolean: return std::get<bool>(entry) ? Real{1} : Real{0};
    case btconfig_type::empty: break;
  }
  throw config::monostate_exception();
}

}  // namespace

void btconfig_load() {
  config_store& config = store();
  std::lock_guard hold(config.mutex);
  // Looked at again under the mutex, since another thread may have finished loading while this one
  // waited. The mutex already gives the ordering, so a relaxed load is enough.
  if (config.entries.load(std::memory_order_relaxed)) return;
  auto entries = std::make_unique<const entry_list>(read_entries());
  check_sections(*entries);
  // Published only once read and checked. A failed read publishes its empty list as well, so the
  // file is not tried again until `btconfig_unload`. Moving the `unique_ptr` afterwards leaves the
  // list at the same address.
  config.entries.store(entries.get(), std::memory_order_release);
  config.owned = std::move(entries);
}

void btconfig_unload() {
  config_store& config = store();
  std::lock_guard hold(config.mutex);
  // Cleared before the list is freed, so that a later reader loads anew. Pointers handed out by
  // `btconfig_find` are dead after this call.
  config.entries.store(nullptr, std::memory_order_release);
  config.owned.reset();
}

const btconfig_entry* btconfig_find(std::int32_t id) {
  const entry_list& entries = loaded_entries();
  // As unsigned, a negative id becomes huge (-1 is 4294967295), so one comparison refuses both
  // ends.
  return static_cast<std::uint32_t>(id) < entries.size() ? &entries[static_cast<std::uint32_t>(id)] : nullptr;
}

std::int32_t btconfig_as_int(const btconfig_entry& entry, std::int32_t fallback) {
  return guarded_read(entry, fallback, [](const btconfig_entry& e) {
    // Unsigned entries above 2147483647 keep their bits and come out negative: 0xFEEBBEEF reads as
    // -18104593.
    return static_cast<std::int32_t>(entry_as_u32(e));
  });
}

double btconfig_as_double(const btconfig_entry& entry, double fallback) {
  return guarded_read(entry, fallback, entry_as_real<double>);
}

float btconfig_as_float(const btconfig_entry& entry, float fallback) {
  return guarded_read(entry, fallback, entry_as_real<float>);
}

std::int32_t btconfig_int(std::int32_t id, std::int32_t fallback) {
  const btconfig_entry* const entry = btconfig_find(id);
  return entry ? btconfig_as_int(*entry, fallback) : fallback;
}

double btconfig_double(std::int32_t id, double fallback) {
  const btconfig_entry* const entry = btconfig_find(id);
  return entry ? btconfig_as_double(*entry, fallback) : fallback;
}

float btconfig_float(std::int32_t id, float fallback) {
  const btconfig_entry* const entry = btconfig_find(id);
  return entry ? btconfig_as_float(*entry, fallback) : fallback;
}

}  // namespace tovrane
