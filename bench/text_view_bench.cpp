// A key typed into a field of several lines whose one line is a single long
// word (1 KB, 100 KB, 200 KB), at the word's end and in its middle: the
// line wrapped again as the field shows it after the key. Reports keys per
// second; a key should cost about the same whatever the line's length.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/window/WindowModel.h"

namespace {

void BM_KeyInALongLine(benchmark::State& state) {
  const size_t length = static_cast<size_t>(state.range(0));
  const bool middle = state.range(1) != 0;
  auto* scroll = new WmScrollView(WmRect{0, 0, 300, 100});
  scroll->clip()->SetFlipped(true);
  scroll->hasVerticalScroller = true;
  auto* notes = new WmTextView(WmRect{0, 0, 300, 100});
  scroll->SetDocumentView(notes);
  notes->text = std::string(length, 'w');
  notes->SizeToText();
  WmKeyEvent key;
  key.characters = key.charactersIgnoringModifiers = U"b";
  WmKeyEvent erase;
  erase.keyCode = 51;  // Backspace
  const size_t at = middle ? length / 2 : length;
  for (auto _ : state) {
    notes->selectionStart = at;
    notes->selectionLength = 0;
    notes->KeyEvent(key);  // wraps the line again to keep the caret in view
    notes->KeyEvent(erase);
    benchmark::DoNotOptimize(notes->CaretRect());
  }
  state.SetItemsProcessed(state.iterations() * 2);
  delete scroll;  // with its views
}
BENCHMARK(BM_KeyInALongLine)
    ->ArgNames({"bytes", "middle"})
    ->Args({1000, 0})
    ->Args({100000, 0})
    ->Args({200000, 0})
    ->Args({1000, 1})
    ->Args({100000, 1})
    ->Args({200000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
