// The librarian page as the X server shows the editor's window, at each
// window size: each bank list's heading stands above its own list (nearer
// its first row than anything above it), and at the smallest size the
// program numbers down the first sub-column of the edited bank stand 8
// pixels high, and a long bank name stays inside its field; on the sound
// page a long menu value keeps clear of its field's edges, the octave
// lights are named and the panels' labels stand 8 pixels high.
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/librarian_fixture.h"

// After the test framework: Xlib defines names (None, Bool) it uses.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/e2e/x_server.h"

namespace e2e {
namespace {

// A rectangle of window pixels (right and bottom exclusive).
struct Box {
  int l = 0, t = 0, r = 0, b = 0;
  bool Empty() const { return r <= l || b <= t; }
  int H() const { return b - t; }
};

// The editor's window as the X server holds it: red, green, blue per pixel.
class WindowPixels {
 public:
  WindowPixels(Display* display, Window window) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a)) return;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!image) return;
    m_width = a.width, m_height = a.height;
    const auto channel = [](unsigned long pixel, unsigned long mask) {
      if (!mask) return 0;
      int shift = 0;
      while (!((mask >> shift) & 1)) ++shift;
      const unsigned long top = mask >> shift;
      return static_cast<int>(((pixel >> shift) & top) * 255 / top);
    };
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        m_rgb.push_back(
            {channel(p, image->red_mask), channel(p, image->green_mask), channel(p, image->blue_mask)});
      }
    XDestroyImage(image);
  }
  int Width() const { return m_width; }
  bool Empty() const { return m_rgb.empty(); }

  struct Rgb {
    int r, g, b;
  };
  Rgb At(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {0, 0, 0};
    return m_rgb[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
  }
  // The box of the pixels of the area that pass the test.
  Box Find(const Box& area, const std::function<bool(Rgb)>& test) const {
    Box found{area.r, area.b, area.l, area.t};
    for (int y = area.t; y < area.b; ++y)
      for (int x = area.l; x < area.r; ++x)
        if (test(At(x, y))) {
          found.l = std::min(found.l, x), found.r = std::max(found.r, x + 1);
          found.t = std::min(found.t, y), found.b = std::max(found.b, y + 1);
        }
    return found;
  }

 private:
  int m_width = 0, m_height = 0;
  std::vector<Rgb> m_rgb;
};

// The headings' colours (amber, blue) and the slots' light text.
bool Amber(WindowPixels::Rgb p) { return p.r > 180 && p.g > 100 && p.g < 210 && p.b < 90; }
bool Blue(WindowPixels::Rgb p) { return p.b > 180 && p.r < 90 && p.g > 100; }
bool Light(WindowPixels::Rgb p) { return std::min({p.r, p.g, p.b}) > 110; }
// A menu's value (amber, bright), and the grey of a field's edge and of the
// panel around it (the field's inside is darker).
bool Value(WindowPixels::Rgb p) { return p.r >= 100 && p.b < 80; }
bool Edge(WindowPixels::Rgb p) {
  const int lo = std::min({p.r, p.g, p.b});
  return lo >= 35 && std::max({p.r, p.g, p.b}) - lo <= 14;
}

class ReadableEndToEnd : public LibrarianPageEndToEnd {
 protected:
  void SetUp() override {
    m_display = m_x.display();
    if (!m_display) GTEST_SKIP() << "no X display";
    LibrarianPageEndToEnd::SetUp();
  }

  // The editor open on the display at size ("small", "normal", "large";
  // the first-run note done); null (with a failure) when it did not open
  // there.
  std::unique_ptr<Host> OpenAt(const char* size) {
    std::ofstream(DataFolder() + "/VivivI Editor UI.txt") << "normal\n" << size << "\nyes\n\n";
    auto host = std::make_unique<Host>(m_dir, EDITOR_BUNDLE, kWindowCommands, true);
    EXPECT_TRUE(host->Open());
    EXPECT_NE(host->EditorWindow(), 0u) << "the editor is not on the display";
    if (!host->Open() || host->EditorWindow() == 0) return nullptr;
    return host;
  }
  // The same with the librarian page shown.
  std::unique_ptr<Host> OpenLibrarianAt(const char* size) {
    std::unique_ptr<Host> host = OpenAt(size);
    if (host) ShowLibrarian(*host);
    return host;
  }

  XServer m_x;
  Display* m_display = nullptr;
};

// The window sizes of the settings file.
constexpr struct {
  const char* size;
  double scale;
} kWindowSizes[] = {{"small", 0.75}, {"normal", 1.0}, {"large", 1.25}};

TEST_F(ReadableEndToEnd, EachBankListsHeadingStandsAboveItsListAndItsNumbersReadAtEachSize) {
  for (const auto& s : kWindowSizes) {
    SCOPED_TRACE(s.size);
    const std::unique_ptr<Host> opened = OpenLibrarianAt(s.size);
    ASSERT_TRUE(opened);
    Host& host = *opened;

    // The list's picture lies at (16, 96) of the window at 1.0, 864 wide;
    // its left part, from the page's top to the bottom of the window.
    const auto at = [&](double v) { return static_cast<int>(v * s.scale); };
    const Box left{at(16), at(90), at(16 + 200), at(660)};
    // Until the X server shows the page with both headings.
    Box edited, source;
    WindowPixels shown(m_display, host.EditorWindow());
    for (const auto deadline = steady_clock::now() + kDeadline; steady_clock::now() < deadline;) {
      EXPECT_EQ(host.Command("sync"), "synced");
      shown = WindowPixels(m_display, host.EditorWindow());
      edited = shown.Find(left, Amber);
      source = shown.Find(left, Blue);
      if (!edited.Empty() && !source.Empty()) break;
      host.Command("wait 100");
    }
    ASSERT_FALSE(edited.Empty()) << "no EDITED BANK heading";
    ASSERT_FALSE(source.Empty()) << "no SOURCE heading";
    ASSERT_LT(edited.b, source.t) << "the edited bank's heading comes first";

    // The slot text nearest above and below each heading, in the headings'
    // columns: a heading belongs to the list it is nearer to, the one below.
    const Box columns{left.l, left.t, edited.r, left.b};
    const auto lightBetween = [&](int top, int bottom) {
      return shown.Find({columns.l, top, columns.r, bottom}, Light);
    };
    const Box editedList = lightBetween(edited.b, source.t);
    const Box sourceList = lightBetween(source.b, left.b);
    ASSERT_FALSE(editedList.Empty()) << "no slots under EDITED BANK";
    ASSERT_FALSE(sourceList.Empty()) << "no slots under SOURCE";
    EXPECT_TRUE(lightBetween(left.t, edited.t).Empty()) << "slots above the EDITED BANK heading";
    // Below each heading its list begins within a row's height.
    EXPECT_LE(editedList.t - edited.b, at(16)) << "EDITED BANK stands apart from its list";
    EXPECT_LE(sourceList.t - source.b, at(16)) << "SOURCE stands apart from its list";
    // SOURCE is nearer the source list below it than the edited list above.
    EXPECT_LT(sourceList.t - source.b, source.t - editedList.b) << "SOURCE sits nearer the edited list";

    // The program numbers down the first sub-column of the edited bank: each
    // row's glyphs, taken as the runs of rows holding light pixels in the
    // numbers' columns (where the headings start), 8 pixels high or more.
    const Box numbers{edited.l - at(2), edited.b, edited.l + at(8), source.t};
    std::vector<int> heights;
    int run = 0;
    for (int y = numbers.t; y <= numbers.b; ++y) {
      const bool ink = y < numbers.b && !shown.Find({numbers.l, y, numbers.r, y + 1}, Light).Empty();
      if (ink) {
        ++run;
      } else if (run > 0) {
        heights.push_back(run);
        run = 0;
      }
    }
    EXPECT_EQ(heights.size(), 16u) << "one run per row of the sub-column";
    for (size_t i = 0; i < heights.size(); ++i) EXPECT_GE(heights[i], 8) << "row " << i + 1;
    EXPECT_EQ(host.Quit(), 0);
  }
}

// A bank name too long for its field is shortened to it at every size: on
// the screen the names in EDITED BANK and SOURCE stay inside their fields,
// clear of the labels beside them.
TEST_F(ReadableEndToEnd, ALongBankNameStaysInsideItsFieldAtEachSize) {
  const std::string name = "Strings and pads from the old studio computer backup.vrn";
  WriteLibraryBank(DataFolder() + "/Patches/" + name, 4);
  for (const auto& s : kWindowSizes) {
    SCOPED_TRACE(s.size);
    const std::unique_ptr<Host> host = OpenLibrarianAt(s.size);
    ASSERT_TRUE(host);
    const auto at = [scale = s.scale](double v) { return static_cast<int>(v * scale); };
    // The fields at (1016, 132) and (1016, 172), 288 x 22 at 1.0, with
    // their menus over them.
    const struct {
      const char* what;
      int y, list;
    } kFields[] = {{"EDITED BANK", 132, kPatchSelectionListUpper}, {"SOURCE", 172, kPatchSelectionListLower}};
    for (const auto& f : kFields) {
      SCOPED_TRACE(f.what);
      ASSERT_TRUE(host->ChooseFromMenuAt(at(1160), at(f.y + 11), name));
      EXPECT_NE(host->ParamText(f.list), "");
      // The name's amber ink in the field's rows, from the labels at the
      // page's middle to the window's edge.
      const Box rows{at(900), at(f.y) + 2, at(1500) - 1, at(f.y + 22) - 2};
      Box ink;
      for (const auto deadline = steady_clock::now() + kDeadline; steady_clock::now() < deadline;) {
        EXPECT_EQ(host->Command("sync"), "synced");
        ink = WindowPixels(m_display, host->EditorWindow()).Find(rows, Value);
        if (!ink.Empty() && ink.r - ink.l > at(150)) break;
        host->Command("wait 100");
      }
      ASSERT_FALSE(ink.Empty()) << "no name in the field";
      EXPECT_GT(ink.r - ink.l, at(150)) << "the name is not shown";
      EXPECT_GE(ink.l, at(1016)) << "the name runs over the field's label";
      EXPECT_LE(ink.r, at(1016 + 288)) << "the name runs past the field";
    }
    EXPECT_EQ(host->Quit(), 0);
  }
}

// The panels' labels, a choice beside its lights, a panel's title and a
// header label: their capitals stand 8 pixels high or more at every size,
// read as the rows of the label's box that hold light ink.
TEST_F(ReadableEndToEnd, PanelLabelsStandEightPixelsHighAtEachSize) {
  // Boxes around one label each, at 1.0: clear of the knobs, lights and
  // fields around them.
  const struct {
    const char* label;
    Box box;
  } kLabels[] = {
      {"SEMITONE", {16, 181, 90, 203}},
      {"SAW", {96, 237, 130, 254}},
      {"OSCILLATOR 1", {16, 98, 130, 119}},
      {"BANK", {178, 36, 218, 52}},
  };
  const auto lightInk = [](WindowPixels::Rgb p) { return std::min({p.r, p.g, p.b}) > 100; };
  for (const auto& s : kWindowSizes) {
    SCOPED_TRACE(s.size);
    const std::unique_ptr<Host> host = OpenAt(s.size);
    ASSERT_TRUE(host);
    ASSERT_TRUE(
        host->ChooseFromMenuAt(static_cast<int>(160 * s.scale), static_cast<int>(66 * s.scale), "EDIT"));
    const auto at = [scale = s.scale](double v) { return static_cast<int>(v * scale); };
    // Until the X server shows every label.
    std::vector<Box> inks;
    for (const auto deadline = steady_clock::now() + kDeadline; steady_clock::now() < deadline;) {
      EXPECT_EQ(host->Command("sync"), "synced");
      const WindowPixels shown(m_display, host->EditorWindow());
      inks.clear();
      for (const auto& l : kLabels)
        inks.push_back(shown.Find({at(l.box.l), at(l.box.t), at(l.box.r), at(l.box.b)}, lightInk));
      if (std::none_of(inks.begin(), inks.end(), [](const Box& b) { return b.Empty(); })) break;
      host->Command("wait 100");
    }
    for (size_t i = 0; i < inks.size(); ++i) {
      SCOPED_TRACE(kLabels[i].label);
      ASSERT_FALSE(inks[i].Empty()) << "not on the screen";
      EXPECT_GE(inks[i].H(), 8) << "capitals lower than 8 pixels";
    }
    EXPECT_EQ(host->Quit(), 0);
  }
}

// A slot's name shows whole at every size: two names that differ only in
// their last letter look different in the list, two equal names alike.
TEST_F(ReadableEndToEnd, SlotNamesShowWholeAtEachSize) {
  const std::vector<std::string> names = {
      "", "", "WINTER FLUTE A", "", "WINTER FLUTE B", "", "WINTER FLUTE A"};
  WriteLibraryBank(DataFolder() + "/Patches/Names.vrn", 2, names);
  for (const auto& s : kWindowSizes) {
    SCOPED_TRACE(s.size);
    const std::unique_ptr<Host> host = OpenLibrarianAt(s.size);
    ASSERT_TRUE(host);
    const auto at = [scale = s.scale](double v) { return static_cast<int>(v * scale); };
    ASSERT_TRUE(host->ChooseFromMenuAt(at(1160), at(143), "Names.vrn"));
    EXPECT_EQ(host->Command("sync"), "synced");
    // The right half of a row of the edited bank, where a name ends.
    const auto nameEnd = [&](const WindowPixels& shown, int row) {
      const SlotRow r = ListRow(0, row);
      std::vector<int> light;
      for (int y = at(r.T) + 1; y < at(r.B) - 1; ++y)
        for (int x = at(r.L + 58); x < at(r.R); ++x) light.push_back(Light(shown.At(x, y)));
      return light;
    };
    bool apart = false;
    for (const auto deadline = steady_clock::now() + kDeadline; !apart && steady_clock::now() < deadline;) {
      host->Command("wait 100");
      const WindowPixels shown(m_display, host->EditorWindow());
      apart = nameEnd(shown, 2) != nameEnd(shown, 4) && nameEnd(shown, 2) == nameEnd(shown, 6);
    }
    EXPECT_TRUE(apart) << "WINTER FLUTE A and WINTER FLUTE B look alike: their ends are cut";
    EXPECT_EQ(host->Quit(), 0);
  }
}

// On the sound page at every size, a long value chosen in a menu keeps
// clear of its field's edges (3 pixels of the field's dark or more on each
// side), and the octave light beside each oscillator's semitone knob has
// its name written at its right.
TEST_F(ReadableEndToEnd, AValueKeepsClearOfItsFieldAndTheOctaveLightIsNamedAtEachSize) {
  for (const auto& s : kWindowSizes) {
    SCOPED_TRACE(s.size);
    const std::unique_ptr<Host> host = OpenAt(s.size);
    ASSERT_TRUE(host);
    const auto at = [scale = s.scale](double v) { return static_cast<int>(v * scale); };
    // The page menu, then SOURCE 1 of the modulation units, as a user
    // chooses in them.
    ASSERT_TRUE(host->ChooseFromMenuAt(at(160), at(66), "EDIT"));
    ASSERT_TRUE(host->ChooseFromMenuAt(at(1016), at(409), "AFTERTOUCH"));
    EXPECT_EQ(host->ParamText(kModUnit1Source), "AFTERTOUCH");

    // SOURCE 1's field (964, 398) - (1068, 418) at 1.0; the middle rows of
    // its value.
    const Box field{at(964), at(398), at(1068), at(418)};
    const auto clearBeside = [&](const WindowPixels& shown, const Box& ink, int step) {
      int clear = 0;
      for (int x = step > 0 ? ink.r : ink.l - 1; x >= 0 && x < shown.Width(); x += step, ++clear) {
        bool edge = true;
        for (int y = ink.t; y < ink.b; ++y)
          edge =
              edge && Edge(shown.At(x, y)) && Edge(shown.At(x + step, y)) && Edge(shown.At(x + 2 * step, y));
        if (edge) break;
      }
      return clear;
    };
    // Until the X server shows the value as wide as AFTERTOUCH is.
    Box ink;
    WindowPixels shown(m_display, host->EditorWindow());
    for (const auto deadline = steady_clock::now() + kDeadline; steady_clock::now() < deadline;) {
      EXPECT_EQ(host->Command("sync"), "synced");
      shown = WindowPixels(m_display, host->EditorWindow());
      ink = shown.Find(field, Value);
      if (!ink.Empty() && ink.r - ink.l >= at(60)) break;
      host->Command("wait 100");
    }
    ASSERT_FALSE(ink.Empty()) << "no value in SOURCE 1";
    EXPECT_GE(ink.r - ink.l, at(60)) << "AFTERTOUCH does not show whole";
    EXPECT_GE(clearBeside(shown, ink, -1), 3) << "the value touches its field's left edge";
    EXPECT_GE(clearBeside(shown, ink, 1), 3) << "the value touches its field's right edge";

    // Oscillator 1's octave light lies at (24, 204), 16 x 16 at 1.0: its
    // name begins a few pixels right of it, in its rows.
    const Box name = shown.Find({at(40), at(204), at(100), at(220)}, Light);
    ASSERT_FALSE(name.Empty()) << "the octave light has no name";
    EXPECT_LE(name.l - at(40), at(8)) << "the name stands apart from its light";
    EXPECT_GE(name.r - name.l, at(24)) << "the name is not OCTAVE";
    EXPECT_EQ(host->Quit(), 0);
  }
}

}  // namespace
}  // namespace e2e
