// The current language's locale applied to the run-time libraries at start-up, and the
// locale object the number formatters keep.
#pragma once

#include "platform/kernel/crt_locale.h"

// The C run-time locale of the language's "%s.UTF8" name, made once; null when the host
// has no such locale (the formatters then use the current one).
_locale_t number_locale();
// Makes number_locale; the first caller of get_localize_info at start-up.
void create_language_locale();
// Applies the language's locale to the thread, the code-page layer and the standard
// libraries. A locale the host refuses is reported on the debug output and the classic
// locale is kept; nothing here throws.
void ApplyLanguageLocale();
// Runs both start-up steps once, in order.
void InitializeLanguageLocale();
