// Taking the import over: the queued source saves loaded and collected one by one, then the
// collection applied to the new game (items into the bag, builds to the valets, the storage
// expansions), and the items the new game refused to take. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace tovrane::script {

// `_ApplyImportData`: loads each queued source's save (data only, from the save-source folder)
// and collects from it as its flags say. False for an empty queue, or at the first save that
// does not load (it and the sources after it stay queued); true once the queue is empty.
bool apply_import_data();

// `BTL_ApplyImported`: applies and empties the collection. True when at least one item went
// into the bag.
bool apply_imported();

// `BTL_GetCannotImportItems`: the ids of the items refused as not importable, in the order of
// their master records (ids without one last, equal orders by id).
std::vector<std::int32_t> cannot_import_items();
// `BTL_ResetCannotImportItems`.
void reset_cannot_import_items();

}  // namespace tovrane::script
