// Everything of windows, messages and input in one include.
#pragma once

#include "platform/clipboard.h"
#include "platform/cursor.h"
#include "platform/keyboard.h"
#include "platform/menus.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/raw_input.h"
#include "platform/shell_execute.h"
#include "platform/window.h"
#include "platform/window_ansi.h"
#include "platform/window_present.h"
