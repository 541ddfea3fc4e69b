// Shapes, compositing and text of the generator's drawing surface.
#include "tools/imggen/canvas.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "KIT/pix/pix-blit.h"
#include "KIT/pix/pix-font.h"
#include "KIT/pix/pix-rect.h"
#include "KIT/winl/winl-font.h"

namespace imggen {

// Each channel, alpha included, moves linearly from a toward b, and t is not clamped here. For
// example, a.r = 0, b.r = 200 and t = 0.25 give r = 50.
Rgba mix(Rgba a, Rgba b, float t) {
  return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The bitmap is cleared to the pixel value 0, which clear() also writes when its alpha rounds to
// zero.
Canvas::Canvas(int w, int h) : m_width(w), m_height(h), m_bitmap(new PIX_MemBitmap(w, h, 0)) {
  PIX_Clear(m_bitmap.get(), 0);
}

void Canvas::clear(Rgba c) {
  // Alpha is clamped to 0..1 and scaled, so 0.5 gives lround(127.5) = 128. The colour channels are
  // only rounded, not clamped. When alpha rounds to 0, the whole pixel is written as 0 and the
  // colour is dropped.
  const int alpha = int(std::lround(std::min(1.0f, std::max(0.0f, c.a)) * 255.0f));
  PIX_Clear(
      m_bitmap.get(),
      alpha ? PIX_MakePixel(int(std::lround(c.r)), int(std::lround(c.g)), int(std::lround(c.b)), alpha) : 0);
}

void Canvas::fillRows(int y0, int y1, Rgba (*colourOf)(float t), float t0, float t1) {
  for (int y = std::max(0, y0); y < std::min(m_height, y1); ++y) {
    // t is sampled at each row's centre and measured from the unclipped y0, so rows cut off by the
    // surface keep their colours. With y0 = 0, y1 = 4, t0 = 0 and t1 = 1, row 0 gets 0.125 and row
    // 3 gets 0.875.
    const float t = t0 + (t1 - t0) * (y + 0.5f - y0) / float(y1 - y0);
    const Rgba c = colourOf(t);
    for (int x = 0; x < m_width; ++x) blend(x, y, c, 1.0f);
  }
}

void Canvas::blend(int x, int y, Rgba c, float coverage) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  PIX_pixel* p = m_bitmap->getBits() + y * m_bitmap->getRowSpan() + x;
  const float sa = std::min(1.0f, std::max(0.0f, c.a * coverage));
  // Zero coverage leaves the pixel untouched, so oa below is never zero.
  if (sa <= 0.0f) return;
  // An opaque source simply replaces the pixel.
  if (sa >= 1.0f) {
    *p = PIX_MakePixel(int(std::lround(c.r)), int(std::lround(c.g)), int(std::lround(c.b)), 255);
    return;
  }
  const float da = PIX_Alpha(*p) / 255.0f;
  // This is straight-alpha "over": the result alpha is oa, and each channel is the weighted sum
  // divided by oa. With sa = 0.5 and da = 1, oa = 1 and the channel is half source, half
  // destination. Over a transparent pixel (da = 0), keep is 0, so the source colour is taken whole
  // with alpha sa.
  const float oa = sa + da * (1.0f - sa);
  const float keep = da * (1.0f - sa);
  auto channel = [&](float s, int d) {
    const float v = (s * sa + d * keep) / oa;
    return int(std::lround(std::min(255.0f, std::max(0.0f, v))));
  };
  *p = PIX_MakePixel(channel(c.r, PIX_Red(*p)), channel(c.g, PIX_Green(*p)), channel(c.b, PIX_Blue(*p)),
                     int(std::lround(oa * 255.0f)));
}

float roundRectDistance(float px, float py, float x, float y, float w, float h, float r) {
  // The radius is capped at half the shorter side so that opposite corners never overlap.
  r = std::min(r, std::min(w, h) * 0.5f);
  const float hx = w * 0.5f, hy = h * 0.5f;
  // The point is folded into one quadrant relative to the box shrunk by r. For the box 0,0,10,10
  // with r = 2, the point (5,5) gives qx = qy = -3 and distance -5. The point (12,5) gives qx = 4,
  // qy = -3 and distance 4 - 2 = 2.
  const float qx = std::fabs(px - (x + hx)) - (hx - r), qy = std::fabs(py - (y + hy)) - (hy - r);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float segmentDistance(float px, float py, float x0, float y0, float x1, float y1) {
  const float dx = x1 - x0, dy = y1 - y0;
  const float len2 = dx * dx + dy * dy;
  // The projection onto the segment is clamped to its ends, so points beyond them measure to the
  // nearer end point, which gives round caps. A zero-length segment measures to (x0, y0).
  float t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0.0f;
  t = std::min(1.0f, std::max(0.0f, t));
  const float ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

void Canvas::fillRoundRect(float x, float y, float w, float h, float r, Rgba c) {
  shade(
      x, y, x + w, y + h, [&](float px, float py) { return roundRectDistance(px, py, x, y, w, h, r); },
      [&](float, float) { return c; });
}

void Canvas::fillRoundRectV(float x, float y, float w, float h, float r, Rgba top, Rgba bottom) {
  shade(
      x, y, x + w, y + h, [&](float px, float py) { return roundRectDistance(px, py, x, y, w, h, r); },
      [&](float, float py) { return mix(top, bottom, std::min(1.0f, std::max(0.0f, (py - y) / h))); });
}

void Canvas::strokeRoundRect(float x, float y, float w, float h, float r, float width, Rgba c) {
  shade(
      x, y, x + w, y + h,
      [&](float px, float py) {
        const float outer = roundRectDistance(px, py, x, y, w, h, r);
        const float inner = roundRectDistance(px, py, x + width, y + width, w - 2 * width, h - 2 * width,
                                              std::max(0.0f, r - width));
        // The ring is the part inside the outer shape and outside the inner one. The inner box is
        // inset by width with a smaller radius, so w = h = 20, r = 6 and width 2 give an inner
        // 16x16 box with r = 4.
        return std::max(outer, -inner);
      },
      [&](float, float) { return c; });
}

void Canvas::fillCircle(float cx, float cy, float r, Rgba c) { fillCircleV(cx, cy, r, c, c); }

void Canvas::fillCircleV(float cx, float cy, float r, Rgba top, Rgba bottom) {
  shade(
      cx - r, cy - r, cx + r, cy + r, [&](float px, float py) { return std::hypot(px - cx, py - cy) - r; },
      [&](float, float py) {
        // t is 0 at the disc's top (cy - r) and 1 at its bottom (cy + r).
        return mix(top, bottom, std::min(1.0f, std::max(0.0f, (py - cy + r) / (2 * r))));
      });
}

void Canvas::strokeCircle(float cx, float cy, float r, float width, Rgba c) {
  const float outer = r + width * 0.5f;
  shade(
      cx - outer, cy - outer, cx + outer, cy + outer,
      [&](float px, float py) { return std::fabs(std::hypot(px - cx, py - cy) - r) - width * 0.5f; },
      [&](float, float) { return c; });
}

void Canvas::arc(float cx, float cy, float r, float width, float from, float to, Rgba c) {
  // The angles are ordered so that the test below only needs from <= a <= to.
  if (from > to) std::swap(from, to);
  const float half = width * 0.5f, outer = r + half;
  // These are the end points on the centre line; sin for x and -cos for y match the angle
  // convention below.
  const float ax = cx + r * std::sin(from), ay = cy - r * std::cos(from);
  const float bx = cx + r * std::sin(to), by = cy - r * std::cos(to);
  shade(
      cx - outer, cy - outer, cx + outer, cy + outer,
      [&](float px, float py) {
        const float angle = std::atan2(px - cx, -(py - cy));  // 0 at the top, clockwise
        bool inside = false;
        // atan2 gives -π..π. Also trying ±2π accepts ranges within -3π..3π. For example, with from
        // = 0 and to = 4, a pixel at -2.5 is tested as 3.78 and counts as inside.
        for (int turn = -1; turn <= 1; ++turn) {
          const float a = angle + turn * 2 * kPi;
          if (a >= from && a <= to) inside = true;
        }
        if (inside) return std::fabs(std::hypot(px - cx, py - cy) - r) - half;
        // Outside the angular range, only the discs around the two end points draw, which forms
        // the round ends.
        return std::min(std::hypot(px - ax, py - ay), std::hypot(px - bx, py - by)) - half;
      },
      [&](float, float) { return c; });
}

void Canvas::line(float x0, float y0, float x1, float y1, float width, Rgba c) {
  const float half = width * 0.5f;
  // The bounds are the segment's box widened by half the width on each side, room for the round
  // ends.
  shade(
      std::min(x0, x1) - half, std::min(y0, y1) - half, std::max(x0, x1) + half, std::max(y0, y1) + half,
      [&](float px, float py) { return segmentDistance(px, py, x0, y0, x1, y1) - half; },
      [&](float, float) { return c; });
}

// The coverage fades as (1 - d/r)², so a pixel at half the radius gets 0.25 of c. Pixels off the
// surface are discarded by blend.
void Canvas::glow(float cx, float cy, float r, Rgba c) {
  const int x0 = int(std::floor(cx - r)), y0 = int(std::floor(cy - r));
  const int x1 = int(std::ceil(cx + r)), y1 = int(std::ceil(cy + r));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
      if (d >= 1.0f) continue;
      const float t = 1.0f - d;
      blend(x, y, c, t * t);
    }
}

void Canvas::shadow(float x, float y, float w, float h, float r, float spread, Rgba c) {
  for (int py = int(std::floor(y - spread)); py <= int(std::ceil(y + h + spread)); ++py)
    for (int px = int(std::floor(x - spread)); px <= int(std::ceil(x + w + spread)); ++px) {
      const float d = roundRectDistance(px + 0.5f, py + 0.5f, x, y, w, h, r);
      if (d >= spread) continue;
      // Inside the rectangle the shadow is full strength; outside, it fades quadratically. With
      // spread 8, a pixel 4 pixels out gets 0.25.
      const float t = d <= 0 ? 1.0f : 1.0f - d / spread;
      blend(px, py, c, t * t);
    }
}

namespace {

// One cached font per face, size and weight, kept for the program's run.
PIX_CachedFont& fontFor(const FontStyle& style) {
  static std::map<std::tuple<std::string, int, bool>, std::unique_ptr<PIX_CachedFont>> fonts;
  // The face name is copied into the key, so the cache does not depend on the caller's pointer
  // staying alive.
  auto& slot = fonts[std::make_tuple(std::string(style.face), style.size, style.bold)];
  if (!slot) {
    slot.reset(new PIX_CachedFont);
    // A negative height asks for a character height of style.size pixels, and 700/400 are the bold
    // and normal weights.
    slot->SetFromHFont(
        CreateFont(-style.size, 0, 0, 0, style.bold ? 700 : 400, 0, 0, 0, 0, 0, 0, 4, 0, style.face),
        PIX_FONT_OWNS_HFONT);
    // Glyphs are drawn white so that text() can read their coverage from the red channel.
    slot->SetTextColor(PIX_MakePixel(255, 255, 255, 255));
    slot->SetCombineMode(0, 1.0f);
  }
  return *slot;
}

// DT_NOCLIP lets glyphs spill past their rectangle, which the padding in text() makes room for.
// DT_NOPREFIX keeps '&' literal.
const unsigned kTextFlags = DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;

int runWidth(PIX_CachedFont& font, const std::string& s) {
  RECT r = {0, 0, 0, 0};
  // DT_CALCRECT only measures, so no bitmap is passed.
  font.DrawText(nullptr, s.c_str(), int(s.size()), &r, kTextFlags | DT_CALCRECT);
  return r.right - r.left;
}

}  // namespace

namespace {

// The width of the text as the face draws it, before the style's width.
int drawnWidth(const std::string& s, const FontStyle& style, int tracking) {
  PIX_CachedFont& font = fontFor(style);
  // Without tracking the string is measured as one run. With tracking each byte is measured alone,
  // with tracking between them but none after the last. For "abc" with tracking 2, that is w(a) +
  // 2 + w(b) + 2 + w(c).
  if (tracking == 0) return runWidth(font, s);
  int w = 0;
  for (size_t i = 0; i < s.size(); ++i)
    w += runWidth(font, s.substr(i, 1)) + (i + 1 < s.size() ? tracking : 0);
  return w;
}

}  // namespace

int Canvas::textWidth(const std::string& s, const FontStyle& style, int tracking) {
  const int drawn = drawnWidth(s, style, tracking);
  // The width is rounded up, so drawn 101 at width 0.8 gives 81.
  return style.width == 1.0f ? drawn : int(std::ceil(drawn * style.width));
}

int Canvas::text(const std::string& s, float x, float y, float w, float h, const FontStyle& style, Rgba c,
                 Align align, int tracking) {
  PIX_CachedFont& font = fontFor(style);
  const int total = textWidth(s, style, tracking);
  // total is the width as placed; drawn is the unscaled width the scratch bitmap needs.
  const int drawn = drawnWidth(s, style, tracking);
  const int lineHeight = font.GetLineHeight();
  int left = int(x);
  // For example, x = 0, w = 100 and total = 40 put the text at left = 30.
  if (align == Align::Centre) left = int(std::lround(x + (w - total) * 0.5f));
  if (align == Align::Right) left = int(std::lround(x + w - total));
  // Vertical centring uses the font's line height, not the glyphs' own extent.
  const int top = int(std::lround(y + (h - lineHeight) * 0.5f));

  // The glyphs are drawn white on black into a scratch bitmap whose red
  // channel is then the coverage of the colour.
  const int pad = 4;
  PIX_MemBitmap scratch(drawn + 2 * pad, lineHeight + 2 * pad, 0);
  // The scratch is opaque black, so a red value of 0 means no coverage.
  PIX_Clear(&scratch, PIX_MakePixel(0, 0, 0, 255));
  int pen = pad;
  auto drawRun = [&](const std::string& run) {
    RECT r = {pen, pad, pen + runWidth(font, run) + 1, pad + lineHeight};
    font.DrawText(&scratch, run.c_str(), int(run.size()), &r, kTextFlags);
    // The pen advances as in drawnWidth, so each run lands where that measurement put it.
    pen += runWidth(font, run) + tracking;
  };
  if (tracking == 0)
    drawRun(s);
  else
    for (size_t i = 0; i < s.size(); ++i) drawRun(s.substr(i, 1));
  if (style.width == 1.0f) {
    for (int sy = 0; sy < scratch.getHeight(); ++sy)
      for (int sx = 0; sx < scratch.getWidth(); ++sx) {
        const int cover = PIX_Red(PIX_GetPixel(&scratch, sx, sy));
        // Scratch point (pad, pad) maps to (left, top).
        if (cover) blend(left - pad + sx, top - pad + sy, c, cover / 255.0f);
      }
    return total;
  }
  // Narrower letters: each scratch column lands on width of a pixel, its
  // coverage shared by the pixels it overlaps.
  const float k = style.width;
  // One extra column catches a source column that straddles the last target pixel.
  const int columns = int(std::ceil(scratch.getWidth() * k)) + 1;
  std::vector<float> row(size_t(columns), 0.0f);
  for (int sy = 0; sy < scratch.getHeight(); ++sy) {
    std::fill(row.begin(), row.end(), 0.0f);
    for (int sx = 0; sx < scratch.getWidth(); ++sx) {
      const float cover = PIX_Red(PIX_GetPixel(&scratch, sx, sy)) / 255.0f;
      if (cover == 0.0f) continue;
      const float x0 = sx * k, x1 = x0 + k;
      // Source column sx spans [sx·k, sx·k + k). With k = 0.8 and sx = 1, that is 0.8..1.6, so
      // target 0 gets 0.2·cover and target 1 gets 0.6·cover.
      for (int tx = int(std::floor(x0)); tx < columns && float(tx) < x1; ++tx)
        row[size_t(tx)] += cover * (std::min(x1, float(tx + 1)) - std::max(x0, float(tx)));
    }
    for (int tx = 0; tx < columns; ++tx)
      if (row[size_t(tx)] > 0.0f)
        blend(left - int(std::lround(pad * k)) + tx, top - pad + sy, c, std::min(1.0f, row[size_t(tx)]));
  }
  return total;
}

void Canvas::draw(Canvas& src, int x, int y) {
  for (int sy = 0; sy < src.height(); ++sy)
    for (int sx = 0; sx < src.width(); ++sx) {
      const PIX_pixel p = PIX_GetPixel(&src.bitmap(), sx, sy);
      // Fully transparent source pixels are skipped; each other pixel is blended with its own
      // alpha as coverage, and blend clips anything off this surface.
      if (PIX_Alpha(p) == 0) continue;
      blend(x + sx, y + sy, rgb(PIX_Red(p), PIX_Green(p), PIX_Blue(p), PIX_Alpha(p) / 255.0f), 1.0f);
    }
}

}  // namespace imggen
