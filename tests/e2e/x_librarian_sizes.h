// The librarian page at each of the window's sizes: the sizes as the
// settings file names them, points and the slot list's rows at a size, the
// ink of what is written in an area of the window, and the editor opened
// at a size with its librarian page shown by a real click.
//
// Include after the other headers, like tests/e2e/x_server.h.
#pragma once

#include <algorithm>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/x_librarian.h"

namespace e2e {

// ---- Sizes -----------------------------------------------------------------------
struct Size {
  const char* name;
  double scale;
};
inline constexpr Size kSizes[] = {{"small", 0.75}, {"normal", 1.0}, {"large", 1.25}};
inline void PrintTo(const Size& size, std::ostream* out) { *out << size.name; }
inline std::string SizeName(const ::testing::TestParamInfo<Size>& info) { return info.param.name; }

// A value at the scale, truncated as the window's points are.
inline int At(double scale, int v) { return static_cast<int>(v * scale); }
inline Box At(double scale, const Box& box) {
  return {At(scale, box.l), At(scale, box.t), At(scale, box.r), At(scale, box.b)};
}

// The place of a slot's row at the scale, as the list lays its rows on its
// picture: sub-columns of 16 rows. Past row 99 the places of the last
// sub-column that hold no row.
inline Box RowAt(double scale, int column, int row) {
  const auto scaled = [scale](int v) { return static_cast<int>(v * scale + 0.5); };
  const int x = At(scale, 16), y = At(scale, 96);
  const int left = 2 + (row / 16) * 124, top = (column == 0 ? 25 : 303) + (row % 16) * 16;
  return {x + scaled(left), y + scaled(top), x + scaled(left + 116), y + scaled(top + 16)};
}
inline int MiddleX(const Box& box) { return (box.l + box.r) / 2; }
inline int MiddleY(const Box& box) { return (box.t + box.b) / 2; }

// ---- Ink -------------------------------------------------------------------------
// A pixel of text on the dark of the list or a field.
inline bool Ink(PIX_pixel p) { return std::max({PIX_Red(p), PIX_Green(p), PIX_Blue(p)}) >= 100; }

// The box of the ink inside box; empty (r <= l) when there is none.
inline Box InkBox(const Picture& picture, const Box& box) {
  Box ink{box.r, box.b, box.l, box.t};
  for (int y = box.t; y < box.b; ++y)
    for (int x = box.l; x < box.r; ++x)
      if (Ink(picture.At(x, y))) {
        ink.l = std::min(ink.l, x), ink.r = std::max(ink.r, x + 1);
        ink.t = std::min(ink.t, y), ink.b = std::max(ink.b, y + 1);
      }
  return ink;
}
inline bool Empty(const Box& box) { return box.r <= box.l; }

// ---- The page at a size ----------------------------------------------------------
class XLibrarianAtSize : public XLibrarianEndToEnd {
 protected:
  // The host with the editor in its window at size (the welcome note
  // already seen), its librarian page shown by a real click on LIBRARIAN.
  std::unique_ptr<Host> OpenAt(const Size& size, bool keepSession = false) {
    std::ofstream(DataFolder() + "/VivivI Editor UI.txt") << "normal\n" << size.name << "\nyes\n\n";
    auto host = std::make_unique<Host>(m_dir, EDITOR_BUNDLE, kWindowCommands, true,
                                       std::vector<std::string>{}, keepSession);
    EXPECT_TRUE(host->Open());
    m_window = host->EditorWindow();
    EXPECT_NE(m_window, 0u) << host->OpenLine();
    m_scale = size.scale;
    ShowPage(*host);
    return host;
  }

  void ShowPage(Host& host) {
    EXPECT_TRUE(ClickUntilParam(host, At(m_scale, kLibrarianKeyByHand.x), At(m_scale, kLibrarianKeyByHand.y),
                                kMainTab, 1))
        << "LIBRARIAN did not open the page";
  }

  // A real click on the magnifier until the search is as asked.
  void SearchSwitch(Host& host, int on) {
    ASSERT_TRUE(
        ClickUntilParam(host, At(m_scale, kSearchSwitch.x), At(m_scale, kSearchSwitch.y), kPatchSearch, on));
  }

  // A menu opened by a real click at the design point and walked by hand.
  bool ChooseAt(Host& host, const Point& at, const std::vector<std::string>& path) {
    return ChooseByHand(host, At(m_scale, at.x), At(m_scale, at.y), path);
  }

  double m_scale = 1.0;
};

}  // namespace e2e
