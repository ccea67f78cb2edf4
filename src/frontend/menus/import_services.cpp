// The import menu's questions to the import, answered by its entries.
#include "frontend/menus/import_services.h"

#include "script/import/import_probe.h"

namespace tovrane::frontend {

// Puts a table of callable entries between the import menu and the script engine's import. The
// questions all go through one instance made on first use, and each tests its entry before the
// call, because calling an empty std::function would throw.
import_services_t& import_services() {
  static import_services_t services;
  return services;
}

void install_import_services() {
  import_services_t& services = import_services();
  services.source_title = script::import_source_title;
  services.source_available = script::import_source_status;
  services.slot_usable = script::probe_import_slot;
}

std::u16string import_source_title() {
  const import_services_t& services = import_services();
  return services.source_title ? services.source_title() : std::u16string();
}

bool import_source_available(std::u16string& refusal) {
  // Cleared before anything else, so a refusal without a reason cannot carry a text left over from
  // the caller's earlier use.
  refusal.clear();
  const import_services_t& services = import_services();
  return services.source_available && services.source_available(refusal);
}

bool import_slot_usable(const int slot) {
  const import_services_t& services = import_services();
  return services.slot_usable && services.slot_usable(slot);
}

}  // namespace tovrane::frontend
