// Solid brushes: a colour each, in one table under its own lock, keyed by the handle's address.
#include "platform/gdi/brushes.h"

#include <map>
#include <memory>
#include <mutex>

namespace platform::gdi {
namespace {

// Creates solid brushes and answers for their colours by handle. CreateSolidBrush uses the address
// of a new BrushObject as the handle and gives the object to the table, so a handle stays unique
// until DeleteBrushObject erases it. Lookups only compare the address and never read through it,
// so a foreign handle is simply not found.
struct BrushObject {
  COLORREF colour;
};

struct Brushes {
  std::mutex lock;
  std::map<const void*, std::unique_ptr<BrushObject>> table;
};

Brushes& TheBrushes() {
  static Brushes brushes;
  return brushes;
}

}  // namespace

bool BrushColour(HBRUSH brush, COLORREF& colour) {
  Brushes& brushes = TheBrushes();
  std::lock_guard guard(brushes.lock);
  const auto it = brushes.table.find(brush);
  if (it == brushes.table.end()) return false;
  colour = it->second->colour;
  return true;
}

bool DeleteBrushObject(HGDIOBJ object) {
  Brushes& brushes = TheBrushes();
  std::lock_guard guard(brushes.lock);
  return brushes.table.erase(object) != 0;
}

}  // namespace platform::gdi

HBRUSH CreateSolidBrush(COLORREF colour) {
  // Keeps the three colour bytes and clears the top one: 0xFF123456 is stored as 0x00123456.
  auto object = std::make_unique<platform::gdi::BrushObject>(platform::gdi::BrushObject{colour & 0x00FFFFFFu});
  const auto handle = reinterpret_cast<HBRUSH>(object.get());
  platform::gdi::Brushes& brushes = platform::gdi::TheBrushes();
  std::lock_guard guard(brushes.lock);
  brushes.table.emplace(handle, std::move(object));
  return handle;
}

namespace platform::test {
int LiveBrushCount() {
  platform::gdi::Brushes& brushes = platform::gdi::TheBrushes();
  std::lock_guard guard(brushes.lock);
  return static_cast<int>(brushes.table.size());
}
}  // namespace platform::test
