// The writer scopes over tlib's value writer.
#include "data/state/tree/writer_scopes.h"

#include "tlib/tagged/tagged_value.h"

namespace tovrane::data {

// The functions hold no state and forward one call each to tlib's writer; order matters only to
// the stream, and a null is a tag of width class 0, so no payload follows it.
value_writer tdl_writer_new_object() { return value_writer::make_root(tdl::type_object, false); }
value_writer tdl_writer_new_array() { return value_writer::make_root(tdl::type_array, false); }
value_writer tdl_writer_open_array(value_writer& parent) { return value_writer::make_child(parent, tdl::type_array); }
void tdl_writer_null(value_writer& writer) { value_writer_put_tag(writer, tdl::type_null, 0); }
void tdl_writer_close(value_writer& writer) { writer.close(); }

}  // namespace tovrane::data
