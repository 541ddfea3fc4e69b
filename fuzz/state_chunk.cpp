// Fuzzes the editor's state chunk, the one a project or the host's session
// keeps: the input is a chunk as the host hands it back. A chunk the editor
// accepts (reads to a position above 0) is written out again, and what the
// editor writes must read back whole, to its very end, twice over; written
// once more from a state read from its own chunk, it is the same bytes.
// (The first write may differ from the second: the first read can leave
// what the second corrects, a source bank's number past the library's end.)
//
// Building the editor costs far more than a read, so one editor, made from
// the built bundle with an empty library, serves every input; what a chunk
// leaves in it (a bank of kept edits) is a state the next one may meet.
#include <cstdint>
#include <cstdlib>

#include "KIT/IModule/IModuleStructs.h"
#include "tests/support/test_editor.h"

namespace {

using FuzzEditor = HostlessEditor<>;

FuzzEditor& sharedEditor() {
  static FuzzEditor* editor = new FuzzEditor();  // lives as long as the process
  return *editor;
}

// Writes the editor's state and reads it back; false when the read stops
// short of its end.
bool WrittenReadsBackWhole(FuzzEditor& editor, ByteChunk* written) {
  if (!editor.SerializeState(written)) return false;
  return editor.UnserializeState(written, 0) == written->Size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  FuzzEditor& editor = sharedEditor();
  ByteChunk chunk;
  chunk.PutBytes(data, static_cast<int>(size));
  if (editor.UnserializeState(&chunk, 0) <= 0) return 0;

  ByteChunk first, second, third;
  if (!WrittenReadsBackWhole(editor, &first) || !WrittenReadsBackWhole(editor, &second)) abort();
  if (!WrittenReadsBackWhole(editor, &third) || !third.IsEqual(second)) abort();
  return 0;
}
