// Tagged-value writer scopes as the game-state serialisers use them: a root stream of its own,
// an array opened inside a parent scope, a null, and the close (whose 0x80 the next tag
// absorbs). Thin names over tlib's writer.
#pragma once

#include "tlib/tagged/tagged_writer.h"

namespace tovrane::data {

value_writer tdl_writer_new_object();
value_writer tdl_writer_new_array();
value_writer tdl_writer_open_array(value_writer& parent);
void tdl_writer_null(value_writer& writer);
void tdl_writer_close(value_writer& writer);

}  // namespace tovrane::data
