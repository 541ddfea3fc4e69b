/*
 * Implements the binding that links the view layer's client callbacks to the GUI, and the
 * factory-road view that is both a View and its own client. Each callback converts view rectangles
 * and modifier records into the GUI's types and forwards them, and does nothing once mGraphics has
 * been cleared. A text entry runs OpenField, which records the control and parameter; then a
 * commit marks the entry taken and hands its text on; then the close callback clears the record
 * and tells the plug-in when a parameter's entry closed untaken. Menus are built from a model into
 * a ViewMenu tree, run by RunMenu, and the choice is written into whichever model held the chosen
 * entry.
 */
#include "KIT/IModule/IGraphicsCocoa.h"

#include <cstdio>

#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IGraphicsMac.h"
#include "KIT/IModule/IModuleBase.h"
#include "KIT/IModule/IParam.h"
#include "KIT/IModule/IPopupMenu.h"
#include "KIT/pix/pix-sysbitmap.h"

namespace {

// Submenus nested deeper than this are left out: a model whose submenus
// lead back to itself would otherwise be built without end.
const int kMaxMenuDepth = 16;

IMouseMod ModOf(const ViewMouseMod& m) { return IMouseMod(m.L, m.R, m.S, m.C, m.A); }

// The model must not be null; an empty model gives an empty menu, not null.
std::unique_ptr<ViewMenu> BuildCocoaMenu(IPopupMenu* model, int depth) {
  std::unique_ptr<ViewMenu> menu(new ViewMenu);
  menu->model = model;
  for (int i = 0; i < model->GetNItems(); ++i) {
    IPopupMenuItem* item = model->GetItem(i);
    ViewMenuItem entry;
    // An entry with a submenu gets only its title, with no enabled or checked state; past the
    // depth limit it keeps the title alone.
    if (item->GetSubmenu()) {
      entry.title = IGraphicsCocoa_vVivivI_au::MenuTitle(model, i);
      if (depth < kMaxMenuDepth) entry.submenu = BuildCocoaMenu(item->GetSubmenu(), depth + 1);
    } else if (item->GetIsSeparator()) {
      entry.separator = true;
    } else {
      entry.title = IGraphicsCocoa_vVivivI_au::MenuTitle(model, i);
      // Title items are marked by an indent of 1 rather than by a header flag.
      entry.indent = item->GetIsTitle() ? 1 : 0;
      entry.checked = item->GetChecked();
      entry.enabled = item->GetEnabled();
    }
    menu->items.push_back(std::move(entry));
  }
  return menu;
}

}  // namespace

// ---- Shared by both roads --------------------------------------------------------

bool IGraphicsViewBinding::IsDirty(ViewRect* r) {
  IRECT dirty;
  // r is written only when the GUI reports a dirty area.
  if (!mGraphics || !mGraphics->IsDirty(&dirty)) return false;
  *r = ViewRect(dirty.L, dirty.T, dirty.R, dirty.B);
  return true;
}

void IGraphicsViewBinding::Draw(const ViewRect& r) {
  if (!mGraphics) return;
  IRECT area(r.L, r.T, r.R, r.B);
  mGraphics->Draw(&area);
}

// Each mouse callback converts the modifiers first and forwards them only while the GUI is
// attached.
void IGraphicsViewBinding::OnMouseDown(int x, int y, const ViewMouseMod& mod) {
  IMouseMod m = ModOf(mod);
  if (mGraphics) mGraphics->OnMouseDown(x, y, &m);
}

void IGraphicsViewBinding::OnMouseUp(int x, int y, const ViewMouseMod& mod) {
  IMouseMod m = ModOf(mod);
  if (mGraphics) mGraphics->OnMouseUp(x, y, &m);
}

void IGraphicsViewBinding::OnMouseDrag(int x, int y, const ViewMouseMod& mod) {
  IMouseMod m = ModOf(mod);
  if (mGraphics) mGraphics->OnMouseDrag(x, y, &m);
}

void IGraphicsViewBinding::OnMouseDblClick(int x, int y, const ViewMouseMod& mod) {
  IMouseMod m = ModOf(mod);
  if (mGraphics) mGraphics->OnMouseDblClick(x, y, &m);
}

void IGraphicsViewBinding::OnMouseOver(int x, int y, const ViewMouseMod& mod) {
  IMouseMod m = ModOf(mod);
  if (mGraphics) mGraphics->OnMouseOver(x, y, &m);
}

void IGraphicsViewBinding::OnMouseWheel(int x, int y, const ViewMouseMod& mod, int delta) {
  IMouseMod m = ModOf(mod);
  if (mGraphics) mGraphics->OnMouseWheel(x, y, &m, delta);
}

bool IGraphicsViewBinding::OnKeyDown(int x, int y, int key) {
  // Returns false once detached, so the view treats the key as unhandled.
  return mGraphics && mGraphics->OnKeyDown(x, y, key);
}

void IGraphicsViewBinding::OnTextEntryCommit(const char* text) {
  // A commit with no recorded control, meaning no entry was opened through OpenField, is ignored.
  if (!mGraphics || !mEdControl) return;
  // Marks the entry taken before handing the text on, so the later close callback does not report
  // it as dropped.
  mEdTaken = true;
  if (mEdParam)
    mGraphics->SetFromStringAfterPrompt(mEdControl, mEdParam, text);
  else
    mEdControl->TextFromTextEntry(text);
}

void IGraphicsViewBinding::OnTextEntryClosed() {
  IControl* control = mEdControl;
  // Only an entry for a parameter that was never committed counts as dropped; an entry for a
  // control without a parameter is never reported.
  const bool dropped = !mEdTaken && mEdParam;
  // The record is cleared before the plug-in is told, so by then the binding is ready for a new
  // entry.
  mEdControl = nullptr;
  mEdParam = nullptr;
  mEdTaken = false;
  IModuleBase* plug = mGraphics ? mGraphics->GetPlug() : nullptr;
  if (dropped && control && plug) plug->OnTextEntryDropped(control->ParamIdx());
}

void IGraphicsViewBinding::OnTextEntryFull() {
  IModuleBase* plug = mGraphics ? mGraphics->GetPlug() : nullptr;
  // Reports the parameter index of the entry still open; with no entry recorded, nothing is sent.
  if (mEdControl && plug) plug->OnTextEntryFull(mEdControl->ParamIdx());
}

// Mixes each of the four 8-bit channels as two fifths foreground plus three fifths background,
// truncated. For example, foreground 255 over background 0 gives 510 / 5 = 102, and 0 over 255
// gives 153. The largest result is 255, so a channel never spills into the next.
PIX_pixel IGraphicsViewBinding::SelectionColour(PIX_pixel foreground, PIX_pixel background) {
  PIX_pixel mixed = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const unsigned f = (foreground >> shift) & 0xFF, b = (background >> shift) & 0xFF;
    mixed |= static_cast<PIX_pixel>((f * 2 + b * 3) / 5) << shift;
  }
  return mixed;
}

bool IGraphicsViewBinding::GetDrawBitmap(const uint32_t** pixels, int* rowSpan, int* width, int* height) {
  PIX_SysBitmap* bitmap = mGraphics ? mGraphics->GetDrawBitmap() : nullptr;
  // Without a bitmap or pixel memory it fails and leaves the outputs untouched.
  if (!bitmap || !bitmap->getBits()) return false;
  *pixels = bitmap->getBits();
  *rowSpan = bitmap->getRowSpan();
  *width = bitmap->getWidth();
  *height = bitmap->getHeight();
  return true;
}

void IGraphicsViewBinding::OpenField(View* view, const ViewTextEntryRequest& request, IControl* control,
                                     IParam* param) {
  // The control and parameter are recorded only after the view has actually opened the field; a
  // refused open records nothing.
  if (!control || view->TextEntry()) return;
  if (!view->OpenTextEntry(request)) return;
  mEdControl = control;
  mEdParam = param;
  mEdTaken = false;
}

IPopupMenu* IGraphicsViewBinding::RunMenu(View* view, const ViewMenu* menu, int x, int y) {
  const ViewMenu* chosen = nullptr;
  int index = -1;
  // chosen is set to the (sub)menu that held the picked entry, and index is counted within that
  // submenu. A cancelled popup, a menu without a model, or a negative index gives null.
  if (!menu || !view->PopupMenu(*menu, x, y, &chosen, &index) || !chosen || !chosen->model || index < 0)
    return nullptr;
  IPopupMenu* model = static_cast<IPopupMenu*>(chosen->model);
  model->SetChosenItemIdx(index);
  return model;
}

std::string IGraphicsViewBinding::MenuTitle(IPopupMenu* model, int index) {
  static const char* const kFormats[] = {"", "%1d: ", "%02d: ", "%03d: "};
  const int prefix = model->GetPrefix();
  char number[32] = {0};
  // Numbering is 1-based, and the digit count is a minimum width: prefix 2 at index 4 gives "05:
  // ", and prefix 1 at index 12 gives "13: ". Any other prefix adds nothing.
  if (prefix >= 1 && prefix <= 3) snprintf(number, sizeof number, kFormats[prefix], index + 1);
  return std::string(number) + model->GetItemText(index);
}

// ---- The factory road's view ----------------------------------------------------------

IGraphicsCocoa_vVivivI_au::IGraphicsCocoa_vVivivI_au(IGraphicsMac* graphics)
    : View(MakeViewBackend(), graphics->Width(), graphics->Height(), graphics->FPS()),
      IGraphicsViewBinding(graphics) {
  // The view is its own client, so its callbacks reach the binding half of this object.
  SetClient(this);
  // The timer starts only for an opened view; IsOpen exposes the result to the creator.
  mOpen = Open(0);
  if (mOpen) StartTimer();
}

void IGraphicsCocoa_vVivivI_au::removeFromSuperview() {
  // Drops the open entry while still attached, so the close callback can still reach the plug-in.
  if (TextEntry()) endUserInput();
  if (IGraphicsMac* graphics = mGraphics) {
    // mGraphics is cleared before CloseWindow, so anything that reaches this binding during or
    // after the close finds it detached and does nothing.
    mGraphics = nullptr;
    graphics->CloseWindow();
  }
}

IPopupMenu* IGraphicsCocoa_vVivivI_au::createIPopupMenu(IPopupMenu* menu, const IRECT& r) {
  // BuildMenu is never given a null model because of this check.
  if (!menu) return nullptr;
  std::unique_ptr<ViewMenu> built = BuildMenu(menu);
  // The rectangle in the view's bottom-up coordinates is (L, H - 1 - B,
  // R - L + 1, B - T + 1); the menu's top left sits 4 below its bottom edge,
  // which is row B + 5 from the top.
  return RunMenu(this, built.get(), r.L, r.B + 5);
}

void IGraphicsCocoa_vVivivI_au::createTextEntry(IControl* control, IParam* param, IText* text,
                                                const char* str, const IRECT& r) {
  // Unlike the host-window road, this road needs a text style and opens nothing without one.
  if (!control || TextEntry() || !text) return;
  ViewTextEntryRequest request;
  request.rect = ViewRect(r.L, r.T, r.R + 1, r.B + 1);
  request.text = str ? str : "";
  request.font = "Monaco";
  // The size is truncated: 12 becomes 10 (10.8).
  request.fontSize = static_cast<int>(text->mSize * 0.9);
  // An alignment outside 0 to 2 leaves the request's default in place.
  if (text->mAlign >= 0 && text->mAlign <= 2) request.align = text->mAlign;
  // Without a parameter, the field has no filter and no length limit. With one, the field is
  // always filtered, and for kinds outside the switch the allowed set is empty.
  if (param) {
    request.filtered = true;
    request.allowed = CharactersForType(param->Type());
    request.maxLength = control->GetTextEntryLength();
  }
  request.capitals = control->GetTextEntryCapitals();
  request.foreground = text->mTextEntryFGColor.ToPixel();
  request.background = text->mTextEntryBGColor.ToPixel();
  request.selection = SelectionColour(request.foreground, request.background);
  OpenField(this, request, control, param);
}

// Drops the entry rather than committing it.
void IGraphicsCocoa_vVivivI_au::endUserInput() { EndTextEntry(false); }

std::unique_ptr<ViewMenu> IGraphicsCocoa_vVivivI_au::BuildMenu(IPopupMenu* model) {
  return BuildCocoaMenu(model, 0);
}

const char* IGraphicsCocoa_vVivivI_au::CharactersForType(int type) {
  switch (type) {
    case IParam::kTypeBool:
    case IParam::kTypeInt:
    case IParam::kTypeEnum:
      return "0123456789-+";
    case IParam::kTypeDouble:
      return "0123456789.-+";
    case IParam::kTypeText:
      return "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 \"!#$%&'()*+,-./[]";
    default:
      return "";
  }
}
