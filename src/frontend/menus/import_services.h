// What the import menu asks of the import of earlier games' saves: the import source's title,
// whether it has a save to take (and why not), and whether one of its slots can be taken.
// `install_import_services` fills the entries with the story engine's import at start-up; an
// empty entry answers no source, not available without a reason, and not usable. Main thread
// only.
#pragma once

#include <functional>
#include <string>

namespace tovrane::frontend {

struct import_services_t {
  // The import source's name; empty when there is none.
  std::function<std::u16string()> source_title;
  // Whether the import source has a save; when not, `refusal` may hold the text that says why.
  std::function<bool(std::u16string& refusal)> source_available;
  // Whether the import source's save in the slot can be taken over.
  std::function<bool(int slot)> slot_usable;
};
import_services_t& import_services();
// Fills the entries with the story engine's import (`script/import`).
void install_import_services();

std::u16string import_source_title();
bool import_source_available(std::u16string& refusal);
bool import_slot_usable(int slot);

}  // namespace tovrane::frontend
