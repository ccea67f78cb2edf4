// Copying, moving and deleting save slots from the slot menu: choosing the source, the question
// before a save is deleted or written over, the file operation, and the operation the menu
// returns to, with the sound that tells the player how it went.
#include <memory>

#include "core/sound/sound_effect.h"
#include "frontend/menus/menu_text.h"
#include "frontend/menus/message_box.h"
#include "frontend/menus/save_load_menu.h"
#include "script/save/save_image.h"
#include "script/save/slot_files.h"
#include "script/save/slot_operations.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/product_info.h"

namespace tovrane::frontend {
namespace {

// Runs copy, move and delete on save slots as a small state machine kept in the menu's operation
// and operation_source. A chosen slot enters at operate_on_slot: a source operation records it and
// turns to the matching destination operation, while a destination or delete operation acts at
// once or asks through a message box. The slots and the operation to return to travel by value in
// an answer_t, so the reply does not depend on what the menu's fields hold by then. The answer
// methods do the file work, set the next operation and play the sound for the result.
constexpr std::uint32_t kDeleteQuestion = 42, kCopyQuestion = 43;
constexpr std::size_t kQuestionUnits = 1024;
// Yes and No, without the box's own cancel sound.
constexpr unsigned kEditQuestionType = 0x10000004;
constexpr int kEditYes = 6;

void Accepted() { PlaySoundEffect(u"se001"); }
void Cancelled() { PlaySoundEffect(u"se002"); }
void Refused() { PlaySoundEffect(u"se003"); }

}  // namespace

void save_load_menu_t::operate_on_slot(const int slot, const int restore) {
  // Nothing may be chosen while a slot is being dragged; drop clears dragged_slot before it calls
  // here, so its own call gets through.
  if (dragged_slot >= 0) return Refused();
  // on_slot_decide passes -1, which leaves the next operation to the answer methods; a drop or the
  // Delete key names the one to return to.
  const bool keep = restore >= 0;
  save_slot_info_t info;
  switch (operation) {
    case kOperationCopySource:
    case kOperationMoveSource: {
      const int next = operation == kOperationCopySource ? kOperationCopyDestination : kOperationMoveDestination;
      // A refused switch returns before operation_source is written, so a slot becomes the source
      // only with its destination operation.
      if (!set_operation(next, false, slot)) return Refused();
      operation_source = slot;
      return Accepted();
    }
    case kOperationDelete: {
      if (!get_slot_info(slot, info) || !info.used) return Refused();
      Accepted();
      pending_slot = slot;
      const std::u16string title = script::save_header_title(info.header);
      ask(format_cut(kQuestionUnits, GetLocalizedFormatAt(SaveLoadTexts(), kDeleteQuestion, "iW"),
                     script::slot_file_number(slot), title.c_str()),
          {slot, -1, keep, restore}, &save_load_menu_t::answer_delete);
      return;
    }
    case kOperationCopyDestination:
    case kOperationMoveDestination: {
      const int source = operation_source;
      save_slot_info_t source_info;
      // The source case above does not test whether its slot holds a save; within this function an
      // empty source is turned away only here.
      if (!get_slot_info(source, source_info) || !source_info.used) return Refused();
      // Choosing the source a second time gives up the transfer and ends the operation, whatever
      // restore says.
      if (slot == source) {
        set_operation(kOperationNone, true, -1);
        return Cancelled();
      }
      // Slots from kManualSlotEnd on can be a source but not a destination.
      if (slot >= script::kManualSlotEnd) {
        set_operation(kOperationNone, true, -1);
        return Refused();
      }
      const answer_t answer{slot, source, keep, restore};
      // A move exchanges the two saves and loses nothing: it never asks.
      if (operation == kOperationMoveDestination) return answer_move(answer);
      // An empty destination loses nothing, so the copy takes the Yes path without a question.
      if (!get_slot_info(slot, info) || !info.used) return answer_copy(answer, kEditYes);
      Accepted();
      pending_slot = slot;
      const std::u16string source_title = script::save_header_title(source_info.header);
      const std::u16string title = script::save_header_title(info.header);
      // The arguments must follow the "iWiW" order: source number and title, then destination
      // number and title.
      ask(format_cut(kQuestionUnits, GetLocalizedFormatAt(SaveLoadTexts(), kCopyQuestion, "iWiW"),
                     script::slot_file_number(source), source_title.c_str(), script::slot_file_number(slot),
                     title.c_str()),
          answer, &save_load_menu_t::answer_copy);
      return;
    }
    default: return Refused();
  }
}

void save_load_menu_t::ask(const std::u16string& question, const answer_t& answer,
                           void (save_load_menu_t::*const respond)(const answer_t&, int)) {
  // The answer reaches the menu only while it lives.
  const auto reply = [weak = weak_from_this(), answer, respond](const int result) {
    // The menu may be gone when the player answers; lock then gives null and the answer is dropped
    // without touching any file.
    if (const auto self = std::dynamic_pointer_cast<save_load_menu_t>(weak.lock())) ((*self).*respond)(answer, result);
  };
  open_toplevel_menu(std::make_shared<messagebox_t>(family, question.c_str(), GetProductInfoString().c_str(),
                                                    kEditQuestionType, reply));
}

void save_load_menu_t::answer_delete(const answer_t& answer, const int result) {
  if (result != kEditYes) {
    // Declining an ordinary delete leaves the delete operation running for another slot; only a
    // drop or the Delete key returns to an earlier one.
    if (answer.keep_restore) set_operation(answer.restore_operation, true, -1);
    pending_slot = -1;
    return Cancelled();
  }
  // The file goes first, because the forced set_operation below rebuilds the pages from disk and
  // must find the slot's new state.
  const bool deleted = script::delete_save_slot(answer.slot);
  // Forced: the pages are made again from the save files on disk.
  set_operation(answer.keep_restore ? answer.restore_operation : kOperationDelete, true, -1);
  deleted ? Accepted() : Refused();
}

void save_load_menu_t::answer_copy(const answer_t& answer, const int result) {
  if (result != kEditYes) {
    if (answer.keep_restore) set_operation(answer.restore_operation, true, -1);
    pending_slot = -1;
    return Cancelled();
  }
  // The destination comes before the source in this call, as in the swap below.
  finish_transfer(answer, script::copy_save_slot(answer.slot, answer.source), kOperationCopySource);
}

void save_load_menu_t::answer_move(const answer_t& answer) {
  finish_transfer(answer, script::swap_save_slots(answer.slot, answer.source), kOperationMoveSource);
}

// After success the menu goes back to choosing a source, so a copy from slot 3 to slot 7 can be
// followed by another copy. An operation to restore takes precedence both on success and on
// failure.
void save_load_menu_t::finish_transfer(const answer_t& answer, const bool done, const int source_operation) {
  if (done) {
    set_operation(answer.keep_restore ? answer.restore_operation : source_operation, true, -1);
    return Accepted();
  }
  if (answer.keep_restore) {
    set_operation(answer.restore_operation, true, -1);
  } else {
    // The player may choose another destination for the same source.
    const int destination_operation =
        source_operation == kOperationCopySource ? kOperationCopyDestination : kOperationMoveDestination;
    set_operation(destination_operation, true, answer.source);
    operation_source = answer.source;
  }
  Refused();
}

}  // namespace tovrane::frontend
