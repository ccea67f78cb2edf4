// Slot copy, swap and delete with their backups, and the interrupt backup.
#include "script/save/slot_operations.h"

#include <initializer_list>
#include <string>

#include "platform/files/files.h"
#include "script/save/file_retry.h"
#include "script/save/slot_table.h"
#include "script/save/slot_thumbnail.h"
#include "tlib/sys/log.h"

namespace tovrane::script {
namespace {

// One file copy: `to` becomes a copy of `from` (or goes, when `from` does not exist).
struct FileCopy {
  // Both members are references, so the path strings must outlive the list they are put in;
  // callers pass named locals, not temporaries.
  const std::u16string& to;
  const std::u16string& from;
};

bool Copy(const FileCopy& copy) { return copy_file_retry(copy.to.c_str(), copy.from.c_str()); }

// Stops at the first failure and leaves the copies already made in place; undoing them is the
// caller's job.
bool CopyAll(const std::initializer_list<FileCopy> copies) {
  for (const FileCopy& copy : copies)
    if (!Copy(copy)) return false;
  return true;
}

void DeleteAll(const std::initializer_list<const std::u16string*> paths) {
  for (const std::u16string* path : paths) delete_file_retry(path->c_str());
}

// The path builders return an empty string when they can't build a path, so this check must come
// before the first file is touched.
bool AnyEmpty(const std::initializer_list<const std::u16string*> paths) {
  for (const std::u16string* path : paths)
    if (path->empty()) return true;
  return false;
}

// Puts each slot file back from its backup and deletes the backups that did their work. A
// backup whose restore failed stays on disk (it may be the only copy of that save), the table
// is re-read from the disk at its next refresh, and one line is logged.
void RestoreFromBackups(const std::initializer_list<FileCopy> restores, const char* operation) {
  // A failed restore does not end the loop: each remaining file still gets its chance to be put
  // back.
  bool all_restored = true;
  for (const FileCopy& restore : restores) {
    if (Copy(restore)) delete_file_retry(restore.from.c_str());
    else all_restored = false;
  }
  if (all_restored) return;
  // The files may now be a mix of old and new, so the records in memory can't be relied on.
  slot_table_valid() = false;
  LogPrintfA("%s:%s: error. restore from backup failed, the backup files are kept.", "saveload", operation);
}

bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

// Works in three stages: back up the destination, prepare the retagged thumbnail in a work file,
// then overwrite the destination. The table is refreshed first because the used check depends on
// it.
bool copy_save_slot(const int destination, const int source) {
  refresh_slot_table(false);
  slot_table_t& table = save_slots();
  if (!(is_manual_slot(source) || is_auto_slot(source)) || !is_manual_slot(destination) || !table[source].used)
    return false;
  if (destination == source) return true;
  const std::u16string target_save = slot_save_path(destination), target_thumb = slot_thumbnail_path(destination);
  const std::u16string source_save = slot_save_path(source), source_thumb = slot_thumbnail_path(source);
  // The work files take the number of slot 111, past the last real slot. With a base of 1 that is
  // 112, while the interrupt save has 111.
  const std::u16string body_bak = slot_work_path(u".body.bak"), snap_bak = slot_work_path(u".snap.bak");
  const std::u16string snap_wrk = slot_work_path(u".snap.wrk");
  if (AnyEmpty({&target_save, &target_thumb, &source_save, &source_thumb, &body_bak, &snap_bak, &snap_wrk}))
    return false;

  // Nothing in the destination has changed yet, so if a backup fails the partial backups can
  // simply be deleted.
  if (!CopyAll({{body_bak, target_save}, {snap_bak, target_thumb}})) {
    DeleteAll({&body_bak, &snap_bak});
    return false;
  }
  // The order matters: the thumbnail is copied and retagged before the destination is written, so
  // a thumbnail that isn't the source's stops the copy early. A source without a thumbnail still
  // works: the work file is then absent, retag_thumbnail accepts that, and the last copy removes
  // the destination's old picture.
  const bool copied = Copy({snap_wrk, source_thumb}) &&
                      retag_thumbnail(snap_wrk.c_str(), destination, source) &&
                      CopyAll({{target_save, source_save}, {target_thumb, snap_wrk}});
  delete_file_retry(snap_wrk.c_str());
  if (copied) {
    // The record is copied in memory, which keeps the table in step without reading all the slots
    // again.
    table[destination] = table[source];
    DeleteAll({&body_bak, &snap_bak});
    return true;
  }
  RestoreFromBackups({{target_save, body_bak}, {target_thumb, snap_bak}}, "copy_save_slot");
  return false;
}

// Both slots are backed up in full, then each is written from the other's backup. One of the two
// may be empty; its missing files then travel as deletions, so the used slot moves and leaves an
// empty one behind.
bool swap_save_slots(const int a, const int b) {
  refresh_slot_table(false);
  slot_table_t& table = save_slots();
  if (!is_manual_slot(a) || !is_manual_slot(b) || !(table[a].used || table[b].used)) return false;
  if (a == b) return true;
  const std::u16string a_save = slot_save_path(a), a_thumb = slot_thumbnail_path(a);
  const std::u16string b_save = slot_save_path(b), b_thumb = slot_thumbnail_path(b);
  const std::u16string a_body_bak = slot_work_path(u".a.body.bak"), a_snap_bak = slot_work_path(u".a.snap.bak");
  const std::u16string b_body_bak = slot_work_path(u".b.body.bak"), b_snap_bak = slot_work_path(u".b.snap.bak");
  const std::u16string a_snap_wrk = slot_work_path(u".a.snap.wrk"), b_snap_wrk = slot_work_path(u".b.snap.wrk");
  if (AnyEmpty({&a_save, &a_thumb, &b_save, &b_thumb, &a_body_bak, &a_snap_bak, &b_body_bak, &b_snap_bak,
                &a_snap_wrk, &b_snap_wrk}))
    return false;

  // Up to the end of this step only work and backup files are written. For slots 3 and 7 the work
  // copy of 3's thumbnail is retagged to 7 and that of 7's to 3.
  const bool prepared =
      CopyAll({{b_body_bak, b_save}, {a_body_bak, a_save}, {b_snap_bak, b_thumb}, {a_snap_bak, a_thumb}}) &&
      Copy({a_snap_wrk, a_snap_bak}) && retag_thumbnail(a_snap_wrk.c_str(), b, a) &&
      Copy({b_snap_wrk, b_snap_bak}) && retag_thumbnail(b_snap_wrk.c_str(), a, b);
  if (!prepared) {
    DeleteAll({&a_body_bak, &a_snap_bak, &b_body_bak, &b_snap_bak});
    return false;
  }
  // The sources are the backups and work files, not the slots: the first copy overwrites b's save,
  // so reading it from the slot afterwards would give a's save back to a.
  if (CopyAll({{b_save, a_body_bak}, {a_save, b_body_bak}, {b_thumb, a_snap_wrk}, {a_thumb, b_snap_wrk}})) {
    std::swap(table[a], table[b]);
    DeleteAll({&a_body_bak, &a_snap_bak, &b_body_bak, &b_snap_bak});
    return true;
  }
  // Any of the four slot files may have been overwritten by now, so all four are put back, each
  // from its own backup.
  RestoreFromBackups({{a_save, a_body_bak}, {b_save, b_body_bak}, {a_thumb, a_snap_bak}, {b_thumb, b_snap_bak}},
                     "swap_save_slots");
  return false;
}

bool delete_save_slot(const int slot) {
  if (!is_manual_slot(slot)) return false;
  const std::u16string save = slot_save_path(slot);
  // The save goes first, and if that fails the thumbnail and the record stay as they were. The
  // result of deleting the thumbnail is ignored, since the slot is free without its save.
  if (save.empty() || delete_file_retry(save.c_str()) != 0) return false;
  delete_slot_thumbnail(slot);
  save_slots()[slot].used = false;
  return true;
}

void restore_interrupt_backup() {
  const std::u16string save = slot_save_path(kInterruptSlot);
  const std::u16string backup = interrupt_backup_path();
  // A save already in the slot wins over the backup. With a base of 1 the slot's file has number
  // 111 and the backup 311.
  if (save.empty() || backup.empty() || Exists(save) || !Exists(backup)) return;
  if (!copy_file_retry(save.c_str(), backup.c_str())) {
    // The slot had no save before: a half-written copy goes, the backup stays for the next run.
    delete_file_retry(save.c_str());
    LogPrintfA("%s:%s: error. interrupt backup copy failed.", "saveload", "restore_interrupt_backup");
    return;
  }
  // The backup is deleted only after the copy succeeded. The table is then re-read by force,
  // because a valid table would still show the slot as it was before.
  delete_file_retry(backup.c_str());
  delete_slot_thumbnail(kInterruptSlot);
  refresh_slot_table(true);
}

}  // namespace tovrane::script
