/*
 * Connects a client's drawing and input to a backend window. Events from the backend, or posted by
 * a host, become the client's mouse, wheel, key and text-entry calls. Dirty areas are gathered
 * into one invalid rectangle, which Paint hands to the client's Draw, and the pixels come back
 * through PresentFrame. PopupMenu runs its own event loop, drawing each menu level into a bitmap
 * for the backend. A one-line field opened by OpenTextEntry takes keys and clicks until it commits
 * or cancels. Open must succeed before menus or text entry can start, and the view deletes itself
 * on the last Release.
 */
#include "platform/view/View.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KIT/pix/pix-sysbitmap.h"
#include "platform/view/ViewText.h"

namespace {

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The monotonic clock is used so changes to the wall clock do not move timer deadlines.
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The face of menus, a plain sans-serif one.
const char kMenuFace[] = "DejaVu Sans";

// The GUI's key code of a key; kViewKeyNone for keys it is not given.
int KeyCodeOf(const ViewEvent& event) {
  // Arrows and space map directly, and other special keys get no code. Without a special key, one
  // typed digit or letter maps, with lower case folded onto upper.
  switch (event.special) {
    case kViewSpecialLeft:
      return kViewKeyLeft;
    case kViewSpecialRight:
      return kViewKeyRight;
    case kViewSpecialDown:
      return kViewKeyDown;
    case kViewSpecialUp:
      return kViewKeyUp;
    case kViewSpecialSpace:
      return kViewKeySpace;
    case kViewSpecialNone:
      break;
    default:
      return kViewKeyNone;
  }
  if (event.textCharacters != 1) return kViewKeyNone;
  const char c = event.text[0];
  if (c >= '0' && c <= '9') return kViewKeyDigit0 + (c - '0');
  if (c >= 'A' && c <= 'Z') return kViewKeyLetterA + (c - 'A');
  if (c >= 'a' && c <= 'z') return kViewKeyLetterA + (c - 'a');
  return kViewKeyNone;
}

// Keys that stand for one character of their own (arrows, space, Return,
// Tab, Escape, the erasing and moving keys) or type exactly one.
bool IsSingleCharacterKey(const ViewEvent& event) {
  return event.special != kViewSpecialNone || event.textCharacters == 1;
}

}  // namespace

// An fps below 1 means 25, giving a period of 40 ms.
View::View(std::unique_ptr<ViewBackend> backend, int width, int height, int fps)
    : m_backend(std::move(backend)),
      m_width(width),
      m_height(height),
      m_periodMs(1000 / (fps < 1 ? 25 : fps)) {
  // An fps above 1000 gives a period of 0 by integer division, so it is raised to 1 ms.
  if (m_periodMs < 1) m_periodMs = 1;
}

View::~View() {
  // The entry goes before the main window it draws into.
  m_entry.reset();
  if (m_opened) m_backend->DestroyMainWindow();
}

void View::Release() {
  // The object deletes itself at zero, so nothing may touch it after that call.
  if (--m_references == 0) delete this;
}

// A second call does nothing. With parent 0 the host places the view later through AddToParent.
// The whole window is marked invalid, so the first Paint draws everything.
bool View::Open(unsigned long parent) {
  if (m_opened) return true;
  if (!m_backend->CreateMainWindow(parent, m_width, m_height)) return false;
  m_opened = true;
  m_placedByHost = parent == 0;
  if (parent) m_backend->Show(parent);
  Invalidate(ViewRect(0, 0, m_width, m_height));
  return true;
}

// ---- Redraw -------------------------------------------------------------------

void View::StartTimer() {
  m_timerRunning = true;
  // The first tick is due at once.
  m_nextTickMs = NowMs();
}

void View::KillTimer() { m_timerRunning = false; }

void View::Tick() {
  ViewRect dirty;
  if (!m_client || !m_client->IsDirty(&dirty)) return;
  // The client's dirty rectangle is treated as inclusive, so right and bottom are widened by one:
  // dirty (10,10,20,20) invalidates (10,10,21,21).
  Invalidate(ViewRect(dirty.L, dirty.T, dirty.R + 1, dirty.B + 1));
}

void View::Invalidate(const ViewRect& area) {
  const ViewRect clipped = area.Clipped(ViewRect(0, 0, m_width, m_height));
  // Empty or fully off-window areas are skipped, so they cannot stretch the union.
  if (!clipped.Empty()) m_invalid = m_invalid.United(clipped);
}

void View::Paint() {
  // m_painting blocks re-entry from inside Draw and is what allows PresentFrame. The invalid area
  // is cleared before Draw, so areas marked during Draw are kept for the next Paint.
  if (m_invalid.Empty() || !m_client || m_painting) return;
  m_paintArea = m_invalid;
  m_invalid = ViewRect();
  m_painting = true;
  m_client->Draw(m_paintArea);
  m_painting = false;
}

bool View::PresentFrame(const uint32_t* pixels, int rowSpan, int width, int height) {
  // Valid only from inside Draw; the paint area becomes the backend's clip.
  if (!m_painting || !pixels) return false;
  m_backend->PutMain(pixels, rowSpan, width, height, m_paintArea);
  return true;
}

int View::MillisecondsToNextTick() {
  // Headless runs use no real time; their ticks come from scripted kTick events. An overdue tick
  // gives 0.
  if (!m_timerRunning || m_backend->IsHeadless()) return -1;
  return static_cast<int>(std::max<int64_t>(0, m_nextTickMs - NowMs()));
}

void View::FireTimerIfDue() {
  if (!m_timerRunning || m_backend->IsHeadless()) return;
  const int64_t now = NowMs();
  if (now < m_nextTickMs) return;
  // A late timer fires once and starts its period anew.
  m_nextTickMs += m_periodMs;
  if (m_nextTickMs <= now) m_nextTickMs = now + m_periodMs;
  Tick();
}

int View::NextInput(ViewEvent* event, int timeoutMs) {
  // Posted input is served before the backend's own events.
  if (!m_posted.empty()) {
    *event = m_posted.front();
    m_posted.pop_front();
    return 1;
  }
  return m_backend->NextEvent(event, timeoutMs);
}

// Drains the events without waiting, then paints once, so many events share one Draw.
void View::RunPending() {
  ViewEvent event;
  while (NextInput(&event, 0) == 1) HandleEvent(event);
  FireTimerIfDue();
  Paint();
}

void View::Synchronize() {
  // Flushing first brings in pending window-system events. The tick is run even with the timer
  // stopped or headless, and the last flush sends out what Paint drew.
  m_backend->Flush();
  ViewEvent event;
  while (NextInput(&event, 0) == 1) HandleEvent(event);
  Tick();
  Paint();
  m_backend->Flush();
}

// ---- Input ------------------------------------------------------------------------

ViewMouseMod View::ModifiersOf(const ViewEvent& event, bool rightButton) const {
  ViewMouseMod mod;
  // L is set for a left press, or for a right one when rightClickReportsLeft holds; R is set for a
  // right press or while Command is held.
  mod.L = !rightButton || m_rules.rightClickReportsLeft;
  mod.R = rightButton || (event.modifiers & kViewCommand);
  mod.S = event.modifiers & kViewShift;
  mod.C = event.modifiers & kViewControl;
  mod.A = event.modifiers & kViewOption;
  return mod;
}

void View::HandleEvent(const ViewEvent& event) {
  switch (event.kind) {
    case ViewEvent::kExpose:
      if (event.target == ViewEvent::kMainWindow)
        Invalidate(ViewRect(event.x, event.y, event.x + event.width, event.y + event.height));
      else if (event.target == ViewEvent::kTextField)
        PaintField();
      break;
    case ViewEvent::kTick:
      Tick();
      Paint();
      break;
    case ViewEvent::kFocusOut:
      // Losing focus commits the entry unless the focusLossDropsEntry rule is set.
      EndTextEntry(!m_rules.focusLossDropsEntry);
      break;
    case ViewEvent::kCloseRequest:
      m_closeRequested = true;
      break;
    case ViewEvent::kButtonPress:
      HandleButtonPress(event);
      break;
    case ViewEvent::kButtonRelease:
      HandleButtonRelease(event);
      break;
    case ViewEvent::kMotion:
      HandleMotion(event);
      break;
    case ViewEvent::kKeyPress:
      HandleKey(event);
      break;
    case ViewEvent::kDestroyed:
    case ViewEvent::kNone:
      break;
  }
}

void View::HandleButtonPress(const ViewEvent& event) {
  // Menu presses belong to the menu loop.
  if (!m_client || event.target == ViewEvent::kMenu) return;
  int x = event.x, y = event.y;
  if (event.target == ViewEvent::kTextField) {
    if (!m_entry) return;
    if (event.button != 4 && event.button != 5) {
      // The field keeps its own clicks: they place the caret.
      m_entry->ClickAt(event.x, *m_entryFont);
      PaintField();
      return;
    }
    // The wheel over the field acts as over the view.
    x += m_entry->Request().rect.L, y += m_entry->Request().rect.T;
  }
  // Focus is taken with the event's time.
  m_backend->TakeFocus(event.time);
  if (event.button == 4 || event.button == 5) {
    m_prevX = x, m_prevY = y;
    // The wheel ends an open entry without taking its text; button 4 scrolls by +1 and 5 by -1.
    EndTextEntry(false);
    if (m_client) m_client->OnMouseWheel(x, y, ModifiersOf(event, false), event.button == 4 ? 1 : -1);
    return;
  }
  // Other buttons, including horizontal wheel buttons 6 and 7, do nothing.
  if (event.button != 1 && event.button != 3) return;
  // A click outside the field ends the entry, taking its text.
  EndTextEntry(true);
  if (!m_client) return;
  const bool right = event.button == 3;
  // With keysAtLastMove set, the key position follows only motion with no button held.
  if (!m_rules.keysAtLastMove) m_prevX = x, m_prevY = y;
  const ViewMouseMod mod = ModifiersOf(event, right);
  if (right && !m_rules.rightDoubleClicks) {
    // Clearing the last button makes the next press start a new count.
    m_lastPressButton = 0;
    m_client->OnMouseDown(x, y, mod);
    return;
  }
  // Same button, within kDoubleClickMs and kDoubleClickDistance of the last press. The count keeps
  // growing, so a third quick press also reports a double click.
  const bool again = m_lastPressButton == event.button && event.time - m_lastPressTime <= kDoubleClickMs &&
                     std::abs(x - m_lastPressX) <= kDoubleClickDistance &&
                     std::abs(y - m_lastPressY) <= kDoubleClickDistance;
  m_clickCount = again ? m_clickCount + 1 : 1;
  m_lastPressButton = event.button;
  m_lastPressTime = event.time;
  m_lastPressX = x, m_lastPressY = y;
  if (m_clickCount >= 2)
    m_client->OnMouseDblClick(x, y, mod);
  else
    m_client->OnMouseDown(x, y, mod);
}

void View::HandleButtonRelease(const ViewEvent& event) {
  // Only releases on the main window reach the client, at the event's own coordinates.
  if (!m_client || event.target != ViewEvent::kMainWindow) return;
  if (event.button != 1 && event.button != 3) return;
  if (!m_rules.keysAtLastMove) m_prevX = event.x, m_prevY = event.y;
  m_client->OnMouseUp(event.x, event.y, ModifiersOf(event, event.button == 3));
}

void View::HandleMotion(const ViewEvent& event) {
  if (!m_client || event.target != ViewEvent::kMainWindow) return;
  const bool left = event.modifiers & kViewButton1Held, right = event.modifiers & kViewButton3Held;
  if (left || right) {
    if (!m_rules.keysAtLastMove) m_prevX = event.x, m_prevY = event.y;
    // Drags are not reported while a text entry is open. A drag with only the right button held
    // reports the right button.
    if (!m_entry) m_client->OnMouseDrag(event.x, event.y, ModifiersOf(event, right && !left));
    return;
  }
  // Motion with no button held always updates the key position, whatever the rule.
  m_prevX = event.x, m_prevY = event.y;
  m_client->OnMouseOver(event.x, event.y, ModifiersOf(event, false));
}

void View::HandleKey(const ViewEvent& event) {
  if (m_entry) {
    // With onlyReturnEndsEntry set, Tab is dropped.
    if (event.special == kViewSpecialTab && m_rules.onlyReturnEndsEntry) return;
    // A letter with Control (Command) types nothing: Control-A selects the
    // whole text.
    if ((event.modifiers & (kViewControl | kViewCommand)) && event.special == kViewSpecialNone) {
      if (event.textCharacters == 1 && (event.text[0] == 'a' || event.text[0] == 'A')) {
        m_entry->SelectAll();
        PaintField();
      }
      return;
    }
    switch (m_entry->Key(event.special, event.text)) {
      case ViewTextEntry::kCommit:
        EndTextEntry(true);
        break;
      case ViewTextEntry::kCancel:
        EndTextEntry(false);
        break;
      case ViewTextEntry::kEdited:
        PaintField();
        break;
      case ViewTextEntry::kFull:
        if (m_client) m_client->OnTextEntryFull();
        break;
      case ViewTextEntry::kRefused:
      case ViewTextEntry::kIgnored:
        break;
    }
    return;
  }
  // Without an entry, text of more than one character is ignored. Keys get the last pointer
  // position; keys the client does not take, or that have no code, go back to the backend.
  if (!m_client || !IsSingleCharacterKey(event)) return;
  const int code = KeyCodeOf(event);
  if (code != kViewKeyNone && m_client->OnKeyDown(m_prevX, m_prevY, code)) return;
  m_backend->ForwardKey(event);
}

// ---- Popup menus ------------------------------------------------------------------------

const ViewFont& View::MenuFont() {
  // Created on first use and reused for every menu.
  if (!m_menuFont) m_menuFont.reset(new ViewFont(kMenuFace, ViewMenuMetrics::kFontSize));
  return *m_menuFont;
}

void View::RepaintUnder(const ViewRect& screenArea) {
  if (screenArea.Empty()) return;
  int originX = 0, originY = 0;
  // The window origin turns a screen rectangle into window coordinates.
  m_backend->ToScreen(0, 0, &originX, &originY);
  Invalidate(ViewRect(screenArea.L - originX, screenArea.T - originY, screenArea.R - originX,
                      screenArea.B - originY));
}

// Levels deeper than the walk are hidden and their area repainted. A level whose frame moved
// repaints its old area and is shown at the new one. Every level is drawn and sent again on each
// call. Bitmaps are kept and reused, and their list never shrinks.
void View::ShowMenuLevels(const ViewMenuWalk& walk) {
  const int count = walk.LevelCount();
  for (int i = count; i < static_cast<int>(m_shownMenus.size()); ++i) {
    RepaintUnder(m_shownMenus[static_cast<size_t>(i)]);
    m_backend->HideMenu(i);
  }
  m_shownMenus.resize(static_cast<size_t>(count));
  while (static_cast<int>(m_menuBitmaps.size()) < count) m_menuBitmaps.emplace_back(new PIX_SysBitmap(0, 0));
  for (int i = 0; i < count; ++i) {
    const ViewMenuWalk::Level& level = walk.LevelAt(i);
    if (m_shownMenus[static_cast<size_t>(i)] != level.frame) {
      RepaintUnder(m_shownMenus[static_cast<size_t>(i)]);
      m_shownMenus[static_cast<size_t>(i)] = level.frame;
      m_backend->ShowMenu(i, level.frame);
    }
    PIX_SysBitmap* bm = m_menuBitmaps[static_cast<size_t>(i)].get();
    ViewPaintMenuLevel(level, MenuFont(), bm);
    m_backend->PutMenu(i, bm->getBits(), bm->getRowSpan(), bm->getWidth(), bm->getHeight());
  }
}

void View::HideMenuLevels() {
  for (int i = static_cast<int>(m_shownMenus.size()) - 1; i >= 0; --i) {
    RepaintUnder(m_shownMenus[static_cast<size_t>(i)]);
    m_backend->HideMenu(i);
  }
  m_shownMenus.clear();
}

bool View::PopupMenu(const ViewMenu& menu, int x, int y, const ViewMenu** chosen, int* index) {
  // Refuses a nested popup or an unopened view. m_walk points to the local walk only until the
  // loop ends, so the menu queries below answer only during a popup.
  if (m_walk || !m_opened) return false;
  ViewMenuWalk walk(MenuFont());
  int screenX = 0, screenY = 0, screenW = 0, screenH = 0, originX = 0, originY = 0;
  m_backend->ToScreen(x, y, &screenX, &screenY);
  m_backend->ToScreen(0, 0, &originX, &originY);
  m_backend->ScreenSize(&screenW, &screenH);
  // The levels keep inside the window where they fit there.
  walk.Open(&menu, screenX, screenY, screenW, screenH,
            ViewRect(originX, originY, originX + m_width, originY + m_height));
  m_walk = &walk;
  ShowMenuLevels(walk);
  while (walk.IsOpen()) {
    ViewEvent event;
    int got = 0;
    // Waiting goes to the next timer tick; headless gives -1, which waits however NextEvent treats
    // it.
    if (!m_posted.empty() || !m_inputHook) {
      got = NextInput(&event, MillisecondsToNextTick());
    } else {
      // The host posts the input: the window system's events are only looked
      // at in passing, and an empty headless script does not end the menu.
      got = m_backend->NextEvent(&event, 0);
      // With the hook, true keeps the menu open with no event this round, and false dismisses it.
      if (got != 1) got = m_inputHook(m_inputHookContext) ? 0 : -1;
    }
    if (got < 0) {
      walk.Dismiss();
      break;
    }
    bool changed = false;
    if (got == 1) {
      // What is not the menu's goes on to the view first: its own exposes,
      // the timer, the window's close (which then dismisses the menu too).
      const bool viewsToo = (event.kind == ViewEvent::kExpose && event.target != ViewEvent::kMenu) ||
                            event.kind == ViewEvent::kTick || event.kind == ViewEvent::kCloseRequest ||
                            event.kind == ViewEvent::kDestroyed;
      if (viewsToo) HandleEvent(event);
      // Every event also goes to the walk; a change redraws the shown levels.
      changed = walk.TakeEvent(event);
    }
    if (changed && walk.IsOpen()) ShowMenuLevels(walk);
    // The timer and Paint run every round, so the window keeps updating under the menu.
    FireTimerIfDue();
    Paint();
  }
  HideMenuLevels();
  m_walk = nullptr;
  // The presses the menu took came between: the next press on the window is
  // a click of its own, not the second of a double click.
  m_lastPressButton = 0;
  // What the menu covered is the window's again before the choice is acted
  // on: a dialog it opens, or a long job, must not find the menu's picture
  // still standing on the window.
  Paint();
  return walk.Chosen(chosen, index);
}

// ---- Input from the host -------------------------------------------------------------

void View::PostInput(const ViewEvent& event) {
  ViewEvent posted = event;
  // Only main-window events get root coordinates from the backend; other targets keep the ones
  // given.
  if (posted.target == ViewEvent::kMainWindow)
    m_backend->ToScreen(posted.x, posted.y, &posted.rootX, &posted.rootY);
  m_posted.push_back(posted);
}

void View::SetInputHook(bool (*hook)(void* context), void* context) {
  m_inputHook = hook;
  m_inputHookContext = context;
}

// Outside a popup there are no levels.
int View::MenuLevelCount() { return m_walk ? m_walk->LevelCount() : 0; }

int View::MenuItemCount(int level) {
  if (level < 0 || level >= MenuLevelCount()) return 0;
  return static_cast<int>(m_walk->LevelAt(level).menu->items.size());
}

bool View::MenuItemAt(int level, int index, ViewPaneMenuItem* item) {
  if (!item || index < 0 || index >= MenuItemCount(level)) return false;
  const ViewMenuItem& entry = m_walk->LevelAt(level).menu->items[static_cast<size_t>(index)];
  // Titles longer than the buffer are cut short by snprintf.
  snprintf(item->title, sizeof item->title, "%s", entry.title.c_str());
  item->choosable = entry.Choosable();
  item->hasSubmenu = entry.submenu != nullptr;
  item->screen = m_walk->ItemRect(level, index);
  return true;
}

// ---- Text entry -------------------------------------------------------------------------

bool View::OpenTextEntry(const ViewTextEntryRequest& request) {
  // One entry at a time. The font is made for each entry, and the field bitmap is reused across
  // entries.
  if (m_entry || !m_opened) return false;
  m_entry.reset(new ViewTextEntry(request));
  m_entryFont.reset(new ViewFont(request.font.c_str(), request.fontSize, request.bold));
  if (!m_fieldBitmap) m_fieldBitmap.reset(new PIX_SysBitmap(0, 0));
  m_backend->ShowField(request.rect);
  m_backend->TakeFocus(0);
  PaintField();
  return true;
}

void View::EndTextEntry(bool commit) {
  if (!m_entry) return;
  // The text is copied before the entry goes, and the entry is gone before the callbacks, so they
  // may open a new one. Commit comes before Closed, and Closed follows either ending.
  const std::string text = m_entry->Text();
  m_entry.reset();
  m_backend->HideField();
  // What the field covered is painted again.
  Invalidate(ViewRect(0, 0, m_width, m_height));
  if (commit && m_client) m_client->OnTextEntryCommit(text.c_str());
  if (m_client) m_client->OnTextEntryClosed();
}

void View::PaintField() {
  if (!m_entry) return;
  m_entry->Paint(m_fieldBitmap.get(), *m_entryFont);
  m_backend->PutField(m_fieldBitmap->getBits(), m_fieldBitmap->getRowSpan(), m_fieldBitmap->getWidth(),
                      m_fieldBitmap->getHeight());
}

// ---- Window ---------------------------------------------------------------------------------

void View::Resize(int width, int height) {
  // An unchanged size does nothing. Pending invalid areas are dropped, since the whole window is
  // invalidated anyway.
  if (width == m_width && height == m_height) return;
  m_width = width;
  m_height = height;
  m_backend->Resize(width, height);
  m_invalid = ViewRect();
  Invalidate(ViewRect(0, 0, width, height));
}

bool View::ReadWindow(uint32_t* pixels, int rowSpan) {
  // rowSpan must cover the window width.
  if (!pixels || rowSpan < m_width || !m_backend->ReadMain(pixels, rowSpan, m_width, m_height)) return false;
  if (m_shownMenus.empty()) return true;
  // An open menu lies over the window: it is part of what the user sees.
  int originX = 0, originY = 0;
  m_backend->ToScreen(0, 0, &originX, &originY);
  for (size_t level = 0; level < m_shownMenus.size() && level < m_menuBitmaps.size(); ++level) {
    PIX_SysBitmap* bm = m_menuBitmaps[level].get();
    const ViewRect& frame = m_shownMenus[level];
    const uint32_t* bits = bm->getBits();
    if (!bits) continue;
    for (int y = 0; y < bm->getHeight(); ++y) {
      // Menu bitmaps sit at screen positions, so the window origin is taken off, and rows and
      // columns outside the window are skipped.
      const int wy = frame.T - originY + y;
      if (wy < 0 || wy >= m_height) continue;
      for (int x = 0; x < bm->getWidth(); ++x) {
        const int wx = frame.L - originX + x;
        if (wx >= 0 && wx < m_width)
          pixels[static_cast<size_t>(wy) * rowSpan + wx] =
              bits[static_cast<size_t>(y) * bm->getRowSpan() + x] | 0xffu;
      }
    }
  }
  return true;
}

// The client's bitmap is copied as it is, with no 0xff, and any part of the window beyond it is
// zero.
bool View::ReadDrawBitmap(uint32_t* pixels, int rowSpan) {
  const uint32_t* bits = nullptr;
  int span = 0, width = 0, height = 0;
  if (!pixels || rowSpan < m_width || !m_client || !m_client->GetDrawBitmap(&bits, &span, &width, &height) ||
      !bits)
    return false;
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x)
      pixels[static_cast<size_t>(y) * rowSpan + x] =
          x < width && y < height ? bits[static_cast<size_t>(y) * span + x] : 0;
  return true;
}

void View::AddToParent(unsigned long parentWindow) {
  // Only views opened without a parent, and only once. The parent's reference is taken here.
  if (!m_placedByHost || m_inParent) return;
  m_inParent = true;
  Retain();
  m_backend->Show(parentWindow);
  Invalidate(ViewRect(0, 0, m_width, m_height));
}

void View::RemoveFromParent() {
  if (!m_inParent) return;
  m_inParent = false;
  // Held while the client lets go, which may release the client's reference.
  Retain();
  EndTextEntry(false);
  if (m_client) m_client->OnRemovedFromParent();
  m_backend->Detach();
  // The first Release drops the reference taken in AddToParent. The second drops the guard and may
  // delete the view, so nothing after it may touch members.
  Release();  // the parent's
  Release();
}
