/*
 * Binds the GUI to a view opened inside a window handle supplied by the host. The constructor
 * creates the view with its input rules and makes this binding its client. It opens the view on
 * that handle and starts the redraw timer, and stores the view in mView only after both have
 * succeeded. Every later method returns early without mView, so a binding whose view failed to
 * open does nothing. Popup menus are converted from the IPopupMenu model into a ViewMenu tree and
 * run through the shared RunMenu. Text fields are described by a request and opened through the
 * shared OpenField, whose commit and close callbacks return through the binding.
 */
#include "KIT/IModule/IGraphicsCarbon.h"

#include <cstdint>

#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IGraphicsMac.h"
#include "KIT/IModule/IParam.h"
#include "KIT/IModule/IPopupMenu.h"

namespace {

// As on the factory road: deeper submenus are left out.
const int kMaxMenuDepth = 16;

// Returns null for a null model or one with no items, so an empty submenu leaves its entry without
// a submenu rather than with an empty one.
std::unique_ptr<ViewMenu> BuildCarbonMenu(IPopupMenu* model, int depth) {
  if (!model || model->GetNItems() == 0) return nullptr;
  std::unique_ptr<ViewMenu> menu(new ViewMenu);
  // The model is kept on each (sub)menu so that RunMenu can find which model held the chosen entry
  // and write the index back into it.
  menu->model = model;
  for (int i = 0; i < model->GetNItems(); ++i) {
    IPopupMenuItem* item = model->GetItem(i);
    ViewMenuItem entry;
    if (item->GetIsSeparator()) {
      entry.separator = true;
    } else {
      entry.title = IGraphicsViewBinding::MenuTitle(model, i);
      entry.enabled = item->GetEnabled();
      entry.header = item->GetIsTitle();
      entry.checked = item->GetChecked();
      // Depth starts at 0 for the top menu, so submenus are built down to 16 levels below it; past
      // that, the entry keeps its title and flags but gets no submenu.
      if (item->GetSubmenu() && depth < kMaxMenuDepth)
        entry.submenu = BuildCarbonMenu(item->GetSubmenu(), depth + 1);
    }
    menu->items.push_back(std::move(entry));
  }
  return menu;
}

}  // namespace

IGraphicsCarbon::IGraphicsCarbon(IGraphicsMac* graphics, void* window, void*, short, short)
    : IGraphicsViewBinding(graphics) {
  View* view = new View(MakeViewBackend(), graphics->Width(), graphics->Height(), graphics->FPS());
  ViewRules rules;
  rules.rightClickReportsLeft = true;
  rules.rightDoubleClicks = true;
  rules.keysAtLastMove = true;
  // Deactivating the window drops a text entry; only Return and Enter take it.
  rules.focusLossDropsEntry = true;
  rules.onlyReturnEndsEntry = true;
  view->SetRules(rules);
  view->SetClient(this);
  // The window pointer reaches Open as an integer through uintptr_t; if opening fails, the view is
  // released and never stored, so every later call sees no view.
  if (!view->Open(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window)))) {
    view->Release();
    return;
  }
  view->StartTimer();
  mView = view;
}

IGraphicsCarbon::~IGraphicsCarbon() {
  if (!mView) return;
  // The open entry is dropped uncommitted while this binding is still the view's client; the
  // client is cleared before Release so nothing later calls into a destroyed binding.
  mView->EndTextEntry(false);
  mView->KillTimer();
  mView->SetClient(nullptr);
  mView->Release();
}

bool IGraphicsCarbon::Resize(int w, int h) {
  if (!mView) return false;
  mView->Resize(w, h);
  return true;
}

std::unique_ptr<ViewMenu> IGraphicsCarbon::CreateMenu(IPopupMenu* model) { return BuildCarbonMenu(model, 0); }

// The built tree is freed on return, but the pointer returned is the model (or one of its
// submenus) that held the choice, or null when nothing was chosen.
IPopupMenu* IGraphicsCarbon::CreateIPopupMenu(IPopupMenu* menu, IRECT* r) {
  if (!mView || !r) return nullptr;
  std::unique_ptr<ViewMenu> built = CreateMenu(menu);
  if (!built) return nullptr;
  return RunMenu(mView, built.get(), r->L, r->B + 5);
}

void IGraphicsCarbon::EndUserInput(bool commit) {
  if (!mView) return;
  mView->EndTextEntry(commit);
  // Invalidates the whole view so the area the field covered is redrawn.
  mView->Invalidate(ViewRect(0, 0, mView->Width(), mView->Height()));
}

void IGraphicsCarbon::CreateTextEntry(IControl* control, IText* text, IRECT* r, const char* str,
                                      IParam* param) {
  // Does nothing while another entry is open.
  if (!mView || !control || !r || mView->TextEntry()) return;
  ViewTextEntryRequest request;
  // Uses r's edges as given, with no extra pixel on the right or bottom.
  request.rect = ViewRect(r->L, r->T, r->R, r->B);
  request.text = str ? str : "";
  if (text) {
    request.font = text->mFont;
    request.fontSize = text->mSize;
    request.bold = text->mStyle == IText::kStyleBold;
    // Alignment 0 and 2 pass through; every other value becomes 1, so an out-of-range 5 is drawn
    // as 1.
    request.align = text->mAlign == 0 ? 0 : text->mAlign == 2 ? 2 : 1;
    // The field looks like the display it opens over: the style's
    // text-entry colours, as on the view road.
    request.foreground = text->mTextEntryFGColor.ToPixel();
    request.background = text->mTextEntryBGColor.ToPixel();
    request.selection = SelectionColour(request.foreground, request.background);
  }
  // Only parameter kinds with a character set filter the field; for other kinds and for no
  // parameter, any character is accepted.
  if (const char* allowed = param ? CharactersForType(param->Type()) : nullptr) {
    request.filtered = true;
    request.allowed = allowed;
  }
  // The length limit applies even without a parameter and is counted in bytes, not characters.
  request.maxLength = control->GetTextEntryLength();
  request.lengthInBytes = true;
  request.capitals = control->GetTextEntryCapitals();
  OpenField(mView, request, control, param);
}

// Returns null for kinds outside the switch, which CreateTextEntry takes as no filter.
const char* IGraphicsCarbon::CharactersForType(int type) {
  switch (type) {
    case IParam::kTypeBool:
    case IParam::kTypeInt:
    case IParam::kTypeEnum:
      return "0123456789+-";
    case IParam::kTypeDouble:
      return "0123456789+-.";
    default:
      return nullptr;
  }
}
