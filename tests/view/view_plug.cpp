/*
 * Builds a test plug-in whose editor shows a switch, two knobs, a menu and a note field over a
 * panel background. All five controls share ShadeControl's drawing, which fills the control's
 * rectangle with its colour brightened by the control's value. The constructor first sets every
 * automated parameter to its default. It then creates the Mac graphics object, attaches the
 * background and controls to it, and only then hands it to the plug. NoteText reads the note
 * field's text back through the pointer kept in m_note.
 */
#include "tests/view/view_plug.h"

#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IGraphicsMac.h"

namespace {

// A control that fills its rectangle with a shade of its colour by value.
class ShadeControl : public IControl {
 public:
  ShadeControl(IModuleBase* plug, IRECT rect, int param, IColor colour)
      : IControl(plug, rect, param), m_colour(colour) {}
  bool Draw(IGraphics* graphics) override {
    const double v = GetValue();
    // Each channel runs from 30% of the colour at value 0 to 100% at value 1, with alpha fixed at
    // 255; e.g. R 250 at value 0.5 gives 250 * 0.65 = 162 after truncation.
    const IColor shade(255, static_cast<int>(m_colour.R * (0.3 + 0.7 * v)),
                       static_cast<int>(m_colour.G * (0.3 + 0.7 * v)),
                       static_cast<int>(m_colour.B * (0.3 + 0.7 * v)));
    // FillIRect takes a pointer, so the rectangle is first copied into a local.
    IRECT r = GetRECT();
    return graphics->FillIRect(&shade, &r);
  }

 private:
  // The full-brightness colour; Draw never shows a channel below 30% of it for values from 0 up.
  IColor m_colour;
};

class SwitchControl : public ShadeControl {
 public:
  using ShadeControl::ShadeControl;
  void OnMouseDown(int /*x*/, int /*y*/, IMouseMod* mod) override {
    // A grayed control or a right-click leaves the value as it is; mod may be null and is then
    // treated as no right-click.
    if (IsGrayed() || (mod && mod->R)) return;
    // Toggles: any value above 0.5 becomes 0, anything else becomes 1, so exactly 0.5 turns on.
    SetValue(GetValue() > 0.5 ? 0.0 : 1.0);
    SetDirty(true);
  }
};

class KnobControl : public ShadeControl {
 public:
  KnobControl(IModuleBase* plug, IRECT rect, int param, IColor colour)
      : ShadeControl(plug, rect, param, colour) {
    SetPromptDisabled(false);
  }
  void OnMouseDrag(int /*x*/, int /*y*/, int /*dX*/, int dY, IMouseMod* /*mod*/) override {
    // Dragging up (negative dY) raises the value by 0.01 per pixel; e.g. dY of -20 adds 0.2.
    SetValue(GetValue() - dY * 0.01);
    SetDirty(true);
  }
  bool OnKeyDown(int /*x*/, int /*y*/, int key) override {
    // Only Up and Down are handled; false reports any other key as not taken.
    if (key != KEY_UPARROW && key != KEY_DOWNARROW) return false;
    SetValue(GetValue() + (key == KEY_UPARROW ? 0.1 : -0.1));
    SetDirty(true);
    return true;
  }
};

class MenuControl : public ShadeControl {
 public:
  MenuControl(IModuleBase* plug, IRECT rect, int param, IColor colour)
      : ShadeControl(plug, rect, param, colour) {
    SetPromptDisabled(false);
  }
  void OnMouseDown(int /*x*/, int /*y*/, IMouseMod* /*mod*/) override {
    // The click opens the control's prompt instead of changing the value itself.
    if (!IsGrayed()) PromptUserInput();
  }
};

class NoteControl : public ShadeControl {
 public:
  using ShadeControl::ShadeControl;
  void OnMouseDown(int /*x*/, int /*y*/, IMouseMod* /*mod*/) override {
    IRECT r = GetRECT();
    // Opens a text entry over the control, seeded with the current note; the typed text comes back
    // through TextFromTextEntry.
    GetPlug()->GetGUI()->CreateTextEntry(this, GetText(), &r, m_note.c_str(), nullptr);
  }
  void TextFromTextEntry(const char* text) override {
    m_note = text;
    SetDirty(false);
  }
  // Public so the plug can read it through NoteText.
  std::string m_note = "note";
};

TestPlugIdentity Identity() {
  TestPlugIdentity identity{"View Test", kViewPlugSubtype};
  identity.manufacturer = kViewPlugManufacturer;
  identity.nAutomated = kNumViewParams;
  identity.doesMidi = true;
  identity.isInstrument = false;
  return identity;
}

std::vector<TestParam> Params() {
  std::vector<TestParam> params = CutoffWaveSync();
  params.push_back(TestParam::Int("Voices", 4, 1, 8));
  return params;
}

}  // namespace

ViewTestPlug::ViewTestPlug(IModuleInstanceInfo info) : AUHostedTestPlug(info, Identity(), Params()) {
  // Runs before any control exists, so each parameter holds its own default from the start.
  for (int i = 0; i < kNumViewParams; ++i) GetParam(i)->Set(GetParam(i)->GetDefault());

  IGraphicsMac* gui = new IGraphicsMac(this, kViewPlugWidth, kViewPlugHeight, 25);
  gui->SetBundleID(kViewPlugBundleID);
  const IColor panel(255, 40, 44, 52);
  gui->AttachPanelBackground(&panel);
  gui->AttachControl(
      new SwitchControl(this, ViewPlugControls::Switch(), kViewSync, IColor(255, 250, 180, 40)));
  gui->AttachControl(new KnobControl(this, ViewPlugControls::Knob(), kViewCutoff, IColor(255, 60, 200, 255)));
  gui->AttachControl(new MenuControl(this, ViewPlugControls::Menu(), kViewWave, IColor(255, 200, 90, 220)));
  gui->AttachControl(
      new KnobControl(this, ViewPlugControls::Voices(), kViewVoices, IColor(255, 90, 230, 120)));
  // Index -1 ties the note field to no parameter; the pointer is kept for NoteText.
  m_note = new NoteControl(this, ViewPlugControls::Note(), -1, IColor(255, 230, 230, 230));
  gui->AttachControl(m_note);
  AttachGraphics(gui);
}

// The cast holds because the constructor only ever stores a NoteControl in m_note.
std::string ViewTestPlug::NoteText() const { return static_cast<NoteControl*>(m_note)->m_note; }

// ---- Factory (the exported entries are in KIT/IModule/IModuleAU_Exports.cpp) ----

IModuleBase* MakePlug() {
  IModuleInstanceInfo info;
  info.mBundleID.Set(kViewPlugBundleID);
  info.mViewFactoryClassName.Set("VivivI_View");
  return new ViewTestPlug(info);
}
