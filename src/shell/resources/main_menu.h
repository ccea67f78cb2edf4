// The main window's menu 151 and accelerator table 103, as the program's resources.
#pragma once

#include "platform/kernel/types.h"

namespace tovrane::shell {

inline constexpr WORD kMainMenuId = 151;
inline constexpr WORD kMainAcceleratorsId = 103;

// Menu commands of the main window.
enum MainCommand : UINT {
  kCmdLoadSlotFirst = 40200,  // 40200 + slot, slots 0 to 110
  kCmdLoadSlotLast = 40310,
  kCmdSaveSlotFirst = 40400,
  kCmdSaveSlotLast = 40510,
  kCmdQuickLoad = 41000,
  kCmdQuickSave = 41001,
  kCmdReturnToTitle = 41002,
  kCmdExit = 41003,
  kCmdScreenMode = 41004,
  kCmdSavePicture = 41005,
  kCmdPostPicture = 41006,
  kCmdFormatJpeg = 41007,
  kCmdFormatPng = 41008,
  kCmdFormatBmp = 41009,
  kCmdPictureFolder = 41010,
  kCmdSettingsFirstPage = 41011,  // to 41015
  kCmdSettingsLastPage = 41015,
  kCmdFpsOverlay = 41016,
  kCmdFastForward = 41017,
  kCmdAutoMode = 41018,
  kCmdBacklog = 41019,
  kCmdSystemMenu = 41020,
  kCmdHomePage = 41021,
  kCmdProductPage = 41022,
  kCmdAppendPage = 41023,
  kCmdRegistration = 41024,
  kCmdMailOrder = 41025,
  kCmdSupportMail = 41026,
  kCmdDisguise = 41027,
  kCmdManual = 41028,
  kCmdVersion = 41029,
  kCmdRestore = 41032,
  kCmdRestartStory = 41036,
  kCmdMailOrderList = 41037,
  kCmdDownloadStore = 41038,
  kCmdDownloadStore2 = 41039,
  kCmdOnlineShop = 41040,
  kCmdFullScreenMenu = 41041,
  kCmdCloseFullScreenMenu = 41042,
  kCmdSettings = 41050,
  kCmdSettingsOther = 41051,
  kCmdBattleUnitInfo = 1337,
};

// Positions in the first submenu that WM_INITMENUPOPUP sets by position.
inline constexpr int kPosLoad = 0, kPosSave = 1, kPosQuickLoad = 3, kPosQuickSave = 4, kPosReturnToTitle = 6,
                     kPosExit = 8;

// Menu 151 with the resource's own texts (not localised).
HMENU LoadMainMenu();
// Accelerator table 103.
HACCEL LoadMainAccelerators();

}  // namespace tovrane::shell
