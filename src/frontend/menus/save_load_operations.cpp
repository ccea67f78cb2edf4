// The save, load, restart and quit operations: each question is a message box whose answer
// function carries the request until the player answers (a box closed any other way drops it
// with no call), then the save image's call, the notice and the hooks' sounds.
#include "frontend/menus/save_load_operations.h"

#include <algorithm>
#include <memory>
#include <string>

#include "app/main_window_messages.h"
#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "core/sound/sound_effect.h"
#include "device/d3d/shell_globals.h"
#include "frontend/frame_services.h"
#include "frontend/menus/import_services.h"
#include "frontend/menus/menu_text.h"
#include "frontend/menus/message_box.h"
#include "frontend/menus/system_voice.h"
#include "frontend/menus/toplevel_menu.h"
#include "platform/gdi/gdi.h"
#include "platform/windows/menus.h"
#include "platform/windows/message_box.h"
#include "platform/windows/messages.h"
#include "platform/windows/window.h"
#include "script/save/load_game.h"
#include "script/save/save_game.h"
#include "script/save/slot_files.h"
#include "script/save/slot_table.h"
#include "script/scene/entry/entry_points.h"
#include "script/sound/story_voices.h"
#include "script/system_menus/system_menu_calls.h"
#include "tlib/language/localize.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/product_info.h"

namespace tovrane::frontend {
namespace {

// Texts of the save and load table.
constexpr std::uint32_t kOverwriteQuestion = 1, kSavedNotice = 2, kSaveFailedNotice = 3;
constexpr std::uint32_t kLoadQuestion = 31, kLoadedNotice = 32, kLoadFailedNotice = 33, kImportQuestion = 60;
// Texts of the system table.
constexpr std::uint32_t kRestartQuestion = 7, kQuitQuestion = 8, kWarningCaption = 236;
constexpr std::uint32_t kOperationInformationCaption = 238;

// Box types: yes and no without the cancel sound (save and load), yes and no, OK only.
constexpr unsigned kSlotQuestionType = kMessageBoxSilent | 4;
constexpr unsigned kQuestionType = 4;
// The questions that throw away play (quitting, going back to the title) start on No wherever they
// are asked (the title, the story, a battle), so that a stray Enter never ends the game.
constexpr unsigned kDiscardQuestionType = kQuestionType | MB_DEFBUTTON2;
constexpr unsigned kOperationNoticeType = 0;
constexpr int kYes = 6;

constexpr std::size_t kSaveQuestionUnits = 4096, kLoadQuestionUnits = 1024;

// The main window's command that starts the story again.
constexpr UINT kRestartStoryCommand = 41036;

HWND MainWindow() { return ShellGlobals().MainWindow; }

const char16_t* OperationText(const std::uint32_t number) { return GetLocalizedTextAt(SaveLoadTexts(), number); }
const char16_t* OperationSystemText(const std::uint32_t number) { return GetLocalizedTextAt(SystemTexts(), number); }
const char16_t* Product() { return GetProductInfoString().c_str(); }

void OpenBox(const bool family, const std::u16string& text, const char16_t* caption, const unsigned type,
             messagebox_t::callback_t answer) {
  open_toplevel_menu(std::make_shared<messagebox_t>(family, text.c_str(), caption, type, std::move(answer)));
}

void Notice(const bool family, const std::uint32_t text, const std::uint32_t caption,
            messagebox_t::callback_t answer = nullptr) {
  OpenBox(family, OperationText(text), OperationSystemText(caption), kOperationNoticeType, std::move(answer));
}

void Report(const saveload_callback_t& callback, const int result) {
  if (callback) callback(static_cast<SAVELOAD_RESULT>(result));
}

// What a save or load keeps until its question is answered.
struct request_t {
  int slot;
  int target;
  bool family;
  int notify;
  saveload_callback_t callback;
  bool from_file = false;
};

// The target of a request: its own, else the slot's command from `first`.
UINT TargetOf(const request_t& request, const UINT first) {
  if (request.target != 0) return static_cast<UINT>(request.target);
  if (request.slot < 0 || request.slot >= script::kSlotCount) return 0;
  return first + static_cast<UINT>(request.slot);
}

void AnswerSave(const request_t& request, const int answer) {
  if (answer != kYes) {
    Report(request.callback, kSaveLoadDeclined);
    PlaySoundEffect(u"se002");
    return;
  }
  const int result = script::SaveGameData(TargetOf(request, script::kSaveSlotId), true);
  Report(request.callback, result);
  if (result == script::kSaveOk) {
    play_system_voice("post_save", u"se001");
    if (request.notify >= 0) Notice(request.family, kSavedNotice, kOperationInformationCaption);
    return;
  }
  PlaySoundEffect(u"se003");
  Notice(request.family, kSaveFailedNotice, kWarningCaption);
}

using load_function_t = int (*)(UINT id, bool alternative, int mode);
load_function_t& LoadFunction() {
  static load_function_t load = script::LoadGameData;
  return load;
}

void RestartStory() { PostMessageW(MainWindow(), WM_COMMAND, kRestartStoryCommand, 0); }

void AnswerLoad(const request_t& request, const int answer) {
  if (answer != kYes) {
    Report(request.callback, kSaveLoadDeclined);
    PlaySoundEffect(u"se002");
    return;
  }
  const int result = LoadFunction()(TargetOf(request, script::kLoadSlotId), request.from_file, script::kFullLoad);
  if (result == script::kSaveOk || result == kLoadFailedAfterReset) mark_final_close();
  Report(request.callback, result);
  if (result == script::kSaveOk) {
    play_system_voice("post_load", nullptr);
    if (request.notify >= 1) Notice(request.family, kLoadedNotice, kOperationInformationCaption);
    return;
  }
  PlaySoundEffect(u"se003");
  // Only a load that failed after the running game was discarded leaves nothing to go on with:
  // the story starts again once the notice is answered. Other failures kept the game.
  messagebox_t::callback_t restart;
  if (result == kLoadFailedAfterReset) restart = [](int) { RestartStory(); };
  Notice(request.family, kLoadFailedNotice, kWarningCaption, std::move(restart));
}

bool SlotUsed(const int slot) {
  if (slot < 0 || slot >= script::kSlotCount) return false;
  script::refresh_slot_table(false);
  return script::save_slots()[static_cast<std::size_t>(slot)].used;
}

std::u16string LoadQuestion(const int slot, const load_and_notify_t& options) {
  if (options.from_file) {
    const std::u16string source = import_source_title();
    return format_cut(kLoadQuestionUnits, GetLocalizedFormatAt(SaveLoadTexts(), kImportQuestion, "W"), source.c_str());
  }
  const std::u16string path = slot >= 0 && slot < script::kSlotCount ? script::slot_save_path(slot) : std::u16string();
  const script::SaveSlotInfo record = script::read_slot_record(path.c_str(), options.code);
  const std::u16string title = record.used ? script::save_header_title(record.header) : std::u16string();
  return format_cut(kLoadQuestionUnits, GetLocalizedFormatAt(SaveLoadTexts(), kLoadQuestion, "iW"), slot + 1,
                   title.c_str());
}

// The window menu's close item, greyed while the quit question is open.
void EnableWindowClose(const bool enable) {
  if (const HMENU menu = GetSystemMenu(MainWindow(), FALSE))
    EnableMenuItem(menu, static_cast<UINT>(SC_CLOSE), MF_BYCOMMAND | (enable ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
}

// Held by the quit question: the close item is grey while it lives and comes back however the
// question goes, answered or closed with its family or with every menu.
struct close_item_hold_t {
  close_item_hold_t() { EnableWindowClose(false); }
  ~close_item_hold_t() { EnableWindowClose(true); }
  close_item_hold_t(const close_item_hold_t&) = delete;
  close_item_hold_t& operator=(const close_item_hold_t&) = delete;
};

// The window goes see-through while the last voice ends: a region of one pixel.
void HideWindowForVoice() {
  const HRGN region = CreateRectRgn(0, 0, 1, 1);
  if (region && !SetWindowRgn(MainWindow(), region, TRUE)) DeleteObject(region);
}

void AnswerQuit(const int answer) {
  EnableWindowClose(true);
  if (answer != kYes) return;
  if (play_system_voice("post_quit", u"se001")) {
    const double seconds = script::voice_time(nullptr);
    if (ShellState().windowed) HideWindowForVoice();
    // Truncated; a time that is no positive number waits not at all.
    const double milliseconds = seconds > 0.0 ? std::min(seconds * 1000.0, 4294967295.0) : 0.0;
    PostMessageW(MainWindow(), kWaitMessage, static_cast<WPARAM>(static_cast<std::uint32_t>(milliseconds)), 1);
  }
  mark_final_close();
  PostMessageW(MainWindow(), kQuitMessage, 0, 0);
}

void AnswerRestart(const int answer) {
  if (answer != kYes) return;
  mark_final_close();
  script::restart_script();
  play_system_voice("post_restart", u"se001");
}

bool QuickSave() {
  command_save_load(static_cast<int>(script::kSaveSlotId), -1, -1);
  return true;
}

bool QuickLoad() { return command_save_load(static_cast<int>(script::kLoadSlotId), 1, -1); }

}  // namespace

void SaveAndNotify(const int slot, const int target, const bool family, const int ask, const int notify,
                   [[maybe_unused]] const bool sixth, const saveload_callback_t& callback) {
  const request_t request{slot, target, family, notify, callback};
  if (ask < 0 || slot >= script::kManualSlotEnd || !SlotUsed(slot)) {
    play_system_voice("pre_save_no_ask", nullptr);
    AnswerSave(request, kYes);
    return;
  }
  play_system_voice("pre_save", nullptr);
  PlaySoundEffect(u"se001");
  const std::u16string current = script::save_header_title(script::global_save_image(script::kRegularImage).header);
  const std::u16string stored = script::save_header_title(script::save_slots()[static_cast<std::size_t>(slot)].header);
  const std::u16string text =
      format_cut(kSaveQuestionUnits, GetLocalizedFormatAt(SaveLoadTexts(), kOverwriteQuestion, "WiW"), current.c_str(),
                script::slot_file_number(slot), stored.c_str());
  OpenBox(family, text, Product(), kSlotQuestionType, [request](const int answer) { AnswerSave(request, answer); });
}

void LoadAndNotify(const int slot, const int target, const bool family, const int ask, const int notify,
                   [[maybe_unused]] const bool sixth, const saveload_callback_t& callback,
                   const load_and_notify_t& options) {
  request_t request{slot, target, family, notify, callback};
  request.from_file = options.from_file;
  const bool kept_slot = script::is_auto_slot(slot) || slot == script::kInterruptSlot;
  if (ask < 0 || (slot >= script::kManualSlotEnd && (options.from_file || !kept_slot))) {
    play_system_voice("pre_load_no_ask", nullptr);
    AnswerLoad(request, kYes);
    return;
  }
  const std::u16string text = LoadQuestion(slot, options);
  play_system_voice("pre_load", nullptr);
  PlaySoundEffect(u"se001");
  OpenBox(family, text, Product(), kSlotQuestionType, [request](const int answer) { AnswerLoad(request, answer); });
}

bool command_save_load(const int command, const int ask, const int notify) {
  const UINT id = static_cast<UINT>(command);
  if (const int slot = script::slot_of_save_id(id); slot >= 0) {
    SaveAndNotify(slot, command, false, ask, notify, true, nullptr);
    return false;
  }
  if (const int slot = script::slot_of_load_id(id); slot >= 0) {
    LoadAndNotify(slot, command, false, ask, notify, true, nullptr, {get_localize_info().codepage, false});
    return true;
  }
  PlaySoundEffect(u"se003");
  return false;
}

void restart_with_confirmation() {
  play_system_voice("pre_restart", nullptr);
  PlaySoundEffect(u"se001");
  OpenBox(system_family_open(), OperationSystemText(kRestartQuestion), Product(), kDiscardQuestionType, AnswerRestart);
}

void quit_with_confirmation() {
  if (quit_box_open()) return;
  play_system_voice("pre_quit", u"se001");
  auto question = std::make_shared<end_messagebox_t>(system_family_open(), OperationSystemText(kQuitQuestion),
                                                     Product(), kDiscardQuestionType, nullptr);
  const auto hold = std::make_shared<close_item_hold_t>();
  question->callback = [hold](const int answer) { AnswerQuit(answer); };
  open_toplevel_menu(std::move(question));
}

void mark_final_close() {
  if (const std::shared_ptr<toplevel_menu_t::caller_t> caller = current_caller()) caller->final = true;
}

bool disguise_available() {
  if (DisguiseActive()) return true;
  return (ShellState().windowed ? Settings().WindowDisguiseType : Settings().FullScreenDisguiseType) != 0;
}

void install_save_load_calls() {
  script::SystemMenuCalls& calls = script::system_menu_calls();
  calls.quick_save = QuickSave;
  calls.quick_load = QuickLoad;
}

namespace test {
void SetLoadGameData(const load_function_t load) { LoadFunction() = load ? load : script::LoadGameData; }
}  // namespace test

}  // namespace tovrane::frontend
