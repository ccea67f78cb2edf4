// Everything of windows, messages and input in one include.
#pragma once

#include "platform/input/keyboard.h"
#include "platform/input/raw_input.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/cursor.h"
#include "platform/windows/icons.h"
#include "platform/windows/imm.h"
#include "platform/windows/menus.h"
#include "platform/windows/message_box.h"
#include "platform/windows/messages.h"
#include "platform/windows/notify_icon.h"
#include "platform/windows/shell_execute.h"
#include "platform/windows/window.h"
#include "platform/windows/window_ansi.h"
#include "platform/windows/window_present.h"
