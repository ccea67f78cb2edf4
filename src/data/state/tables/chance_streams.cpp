// The stored chance streams and their stored form.
#include "data/state/tables/chance_streams.h"

#include "data/tagged_numbers.h"

namespace tovrane::data {

namespace {

// Not parsed, with both generators seeded from the system random source.
rdrp_holder SeededHolder() {
  rdrp_holder holder;
  stored_form<rdrp_chances_t>::reset(holder.table);
  return holder;
}

}  // namespace

rdrp_holder& rdrp_holder_global() {
  // As a function-local static the holder is seeded at the first call, even if another file's
  // start-up code asks for it before kSeededAtStart is set.
  static rdrp_holder holder = SeededHolder();
  return holder;
}

namespace {
// The generators are seeded before the program starts.
[[maybe_unused]] const rdrp_holder& kSeededAtStart = rdrp_holder_global();
}  // namespace

rdrp_chances_t& rdrp_chances() { return lazy_access(rdrp_holder_global()); }

void stored_form<rdrp_chances_t>::reset(rdrp_chances_t& table) {
  for (chance_stream_t& stream : table) stream = {Xorshift::xorshift_t<64>::seeded(), false, 0};
}

// One running index serves both streams, and an element that does not convert still uses up its
// position, so later ones stay aligned. A short array ends the reading: with 4 elements the first
// stream is complete and the second gets just `last`.
void stored_form<rdrp_chances_t>::read(rdrp_chances_t& table, const value_array& root) {
  std::size_t next = 0;
  for (chance_stream_t& stream : table) {
    if (next >= root.size()) return;
    const value_node& flag = root[next++];
    if (flag.is_scalar()) {
      const auto view = flag.scalar();
      const value_read<bool> read = value_to_bool(view.tag, view.end, flag.table().get());
      if (read.ok) stream.last = read.value;
    }
    if (next >= root.size()) return;
    stream.streak = value_to_int(root[next++], stream.streak);
    if (next >= root.size()) return;
    const value_node& state = root[next++];
    if (state.is_scalar()) {
      const auto view = state.scalar();
      const value_read<std::uint64_t> read = value_to_u64(view.tag, view.end, state.table().get());
      if (read.ok) stream.generator.set_state(read.value);
    }
  }
}

// The order must match the reading: elements 0 to 2 are the first stream's flag, streak and state,
// 3 to 5 the second's. The generator state is written in full, so a loaded stream goes on where it
// stopped.
void stored_form<rdrp_chances_t>::write(rdrp_chances_t& table, value_writer& root) {
  for (const chance_stream_t& stream : table) {
    value_writer_put_tag(root, stream.last ? tdl::type_true : tdl::type_false, 0);
    tdl_write_signed(root, stream.streak);
    tdl_write_unsigned64(root, stream.generator.state());
  }
}

}  // namespace tovrane::data
