// Copying, swapping and deleting save slots from the save and load menus, and bringing the
// interrupt save back at start-up. Copy and swap first back up what they overwrite (work files
// numbered 111 + base) and put it back when a step fails; a backup is deleted only once it is no
// longer needed, so no failure loses a save.
#pragma once

namespace tovrane::script {

// Copies a used manual or automatic slot (save and thumbnail, the thumbnail retagged) into a
// manual slot. True when copied, and for the same slot without touching anything.
bool copy_save_slot(int destination, int source);
// Exchanges two manual slots, at least one of them used. True when exchanged, and for the
// same slot without touching anything.
bool swap_save_slots(int a, int b);
// Deletes a manual slot's save (false when that fails) and its thumbnail.
bool delete_save_slot(int slot);
// When the interrupt slot has no save but its backup exists, the backup goes back into the slot
// (and the slot's old thumbnail goes). Runs once at start-up.
void restore_interrupt_backup();

}  // namespace tovrane::script
