// The header's three lines as the editor itself draws texts given: an editor
// of the test's own, made in this process from the built bundle and shown
// headless at scale 1.0, writes the texts into its lines. A journey compares
// the X server's pixels in each line's box with its drawing: the same pixels
// are the same words. Link with test_editor.
#pragma once

#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "KIT/IModule/IGraphics.h"
#include "platform/view/ViewPane.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/support/test_editor.h"

namespace e2e {

class DrawnLines {
 public:
  DrawnLines() {
    // Its ports are the process's own in-memory ones: it never meets the
    // JACK server the journey's programs use (which get their own choice).
    setenv("VIVIVI_MIDI_API", "loopback", 1);
    m_editor = std::make_unique<HostlessEditor<>>();
    if (IGraphics* gui = m_editor->GetGUI()) m_pane = static_cast<ViewPane*>(gui->OpenWindow(nullptr));
    if (m_pane) m_pane->AddToParent(0);
  }
  ~DrawnLines() {
    if (m_pane) m_pane->RemoveFromParent();
  }
  DrawnLines(const DrawnLines&) = delete;
  DrawnLines& operator=(const DrawnLines&) = delete;

  // The window with the three lines holding the texts; an empty picture
  // when the editor has no window.
  Picture Draw(const std::string& status, const std::string& value, const std::string& cc) {
    if (!m_pane) return Picture();
    m_editor->showActionLines(status, value, cc);
    m_pane->Synchronize();
    const int w = m_pane->Width(), h = m_pane->Height();
    std::vector<uint32_t> words(static_cast<size_t>(w) * static_cast<size_t>(h));
    if (!m_pane->ReadWindow(words.data(), w)) return Picture();
    std::unique_ptr<PIX_IBitmap> bitmap(new PIX_MemBitmap(w, h, 0));
    PIX_pixel* bits = bitmap->getBits();
    const int span = bitmap->getRowSpan();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t p = words[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        bits[static_cast<size_t>(y) * span + x] =
            PIX_MakePixel(static_cast<int>((p >> 8) & 0xFF), static_cast<int>((p >> 16) & 0xFF),
                          static_cast<int>((p >> 24) & 0xFF), 255);
      }
    return Picture(std::move(bitmap));
  }

 private:
  std::unique_ptr<HostlessEditor<>> m_editor;
  ViewPane* m_pane = nullptr;
};

}  // namespace e2e
