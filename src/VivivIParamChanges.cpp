// The steps that the parameter handlers (VivivIParamHandlers.cpp) take:
// bank and program stepping, the triggers, the settings file, the
// librarian's search, categories and rename, the randomiser, the page
// switches, the global settings and the MIDI ports; the GUI-thread helpers,
// the hardware change handler and the librarian's save.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "KIT/IModule/ControlLayer.h"
#include "KIT/IModule/IControl.h"
#include "KIT/IModule/IGraphics.h"
#include "KIT/IModule/IParam.h"
#include "KIT/mutex.h"
#include "src/ChangeOrigin.h"
#include "src/ControlAction.h"
#include "src/IPopupMenuControl.h"
#include "src/LibrarianPatch.h"
#include "src/MIDIMessageManager.h"
#include "src/MIDIMessageSender.h"
#include "src/MIDIMessageSysEx.h"
#include "src/PatchLibrarian.h"
#include "src/PatchManager.h"
#include "src/VivivI.h"
#include "src/VivivIChangeSteps.h"

// ==== The steps of the change handlers =======================================

namespace {

// Programs of the synthesizer's memory, 0 to 98.
constexpr int kLastProgram = 98;
// Length of a patch name in the librarian's record.
constexpr size_t kPatchNameLength = 14;
// Bytes of a sound dump that open the librarian's record.
constexpr size_t kSoundDumpBytes = 76;

// Why a server took no client, as the lines say it ("" for a port that the
// server took and that would not open).
std::string serverRefusal(EMidiServer server) {
  switch (server) {
    case EMidiServer::kFull:
      return "JACK server full";
    case EMidiServer::kNotAnswering:
      return "JACK server not answering";
    default:
      return "";
  }
}

}  // namespace

double ParamChangeSteps::paramValue(const VivivI& plug, int index) {
  const IParam* param = plug.GetParam(index);
  return param ? param->Value() : 0.0;
}

int ParamChangeSteps::paramInt(const VivivI& plug, int index) {
  return static_cast<int>(paramValue(plug, index));
}

std::string ParamChangeSteps::displayTextOf(const VivivI& plug, int index, int value) {
  const IParam* param = plug.GetParam(index);
  const char* text = param ? param->GetDisplayText(value) : nullptr;
  return text ? text : "";
}

// The next value of a trigger's target: 0 after last (or anything past it),
// else one more.
int ParamChangeSteps::nextInCycle(int current, int last) {
  return (current >= last || current < 0) ? 0 : current + 1;
}

// The device channel: kGlobalMidiChannel less one, channel 0 for 0.
int ParamChangeSteps::deviceChannel(const VivivI& plug) {
  const int channel = paramInt(plug, kGlobalMidiChannel);
  return channel > 0 ? channel - 1 : 0;
}

// A click's sound send: it follows a job the data thread is running.
bool ParamChangeSteps::postSoundSend(VivivI& plug, bool toLibrarian) {
  if (!plug.midiManager) return false;
  if (toLibrarian) return plug.midiManager->postSoundStore();
  SenderJob job;
  job.jobCode = kJobSendArrangement;
  job.storeToLibrarian = toLibrarian;
  return plug.midiManager->postOrWait(job) != MIDIMessageManager::JobPost::kRefused;
}

void VivivI::onGUIThread(std::function<void()> work) {
  if (!work) return;
  if (IGraphics* gui = GetGUI())
    gui->RunOnGUIThread(std::move(work));
  else
    work();
}

void VivivI::switchLayer(ControlLayer* layer, bool hide) {
  if (!layer) return;
  onGUIThread([layer, hide] { hideLayer(layer, hide); });
}

void VivivI::switchLayerGroup(ControlLayer* group, int v) {
  if (!group) return;
  onGUIThread([group, v] {
    group->zoneId = v;
    for (int i = 0; i < group->subLayers.GetSize(); ++i) {
      ControlLayer* child = group->subLayers.Get(i);
      hideLayer(child, child->id != v);
    }
  });
}

void VivivI::showArpTempoRule() {
  const IParam* rule = GetParam(kOverrideTempo);
  const IParam* tempo = GetParam(kArpTempo);
  const ControlAction* action = tempo ? tempo->GetControlAction() : nullptr;
  if (!rule || !action) return;
  const bool hostRules = rule->Value() != 0.0;
  const std::vector<IControl*> knobs = action->controls;
  onGUIThread([knobs, hostRules] {
    for (IControl* knob : knobs)
      if (knob) knob->GrayOut(hostRules);
  });
}

void VivivI::makeIndicatorLamps() {
  for (int index : {kOscillator1OctaveIndicator, kOscillator2OctaveIndicator, kOscillator3OctaveIndicator,
                    kArpSyncIndicator, kMIDILed}) {
    const IParam* param = GetParam(index);
    const ControlAction* action = param ? param->GetControlAction() : nullptr;
    if (!action) continue;
    // An empty target area holds no point: the lamp is never hit.
    for (IControl* lamp : action->controls)
      if (lamp) lamp->SetTargetArea(IRECT());
  }
}

void VivivI::setParameterNoHandler(int index, double value) {
  IParam* param = GetParam(index);
  if (!param) return;
  if (IGraphics* gui = GetGUI()) {
    gui->SetParameterFromPlug(index, value, false);
    return;
  }
  KIT_MutexLock lock(GetMutex());
  param->SetNormalized(param->GetNormalized(value));
}

// ---- Bank stepping -------------------------------------------------------------
// The column's bank menu names and marks the bank stepped to: the column's
// pair takes the bank's names, and the menu of the column's source is
// rebuilt with them.
// The banks a column shows: the file banks above; below, the lower list's
// source (category mode first).
const std::vector<PatchFile*>& ParamChangeSteps::columnBanks(const VivivI& plug, bool upper) {
  const PatchLibrarian* librarian = plug.patchLibrarian.get();
  return upper                             ? librarian->fileBanks
         : plug.flags.lowerShowsCategories ? librarian->categoryBanks
         : plug.flags.lowerShowsSearch     ? librarian->searchBanks
                                           : librarian->fileBanks;
}

void ParamChangeSteps::refreshBankMenu(VivivI& plug, bool upper, int bank) {
  const std::vector<PatchFile*>& banks = columnBanks(plug, upper);
  if (bank < 0 || static_cast<size_t>(bank) >= banks.size() || !banks[static_cast<size_t>(bank)]) return;
  const PatchFile& chosen = *banks[static_cast<size_t>(bank)];
  (upper ? plug.upperFirstName : plug.lowerFirstName) = chosen.fileName;
  (upper ? plug.upperBankName : plug.lowerBankName) = chosen.folderName;
  const ELibrarianMenu menu = upper                             ? kMenuLeftPatch
                              : plug.flags.lowerShowsCategories ? kMenuRightCategory
                              : plug.flags.lowerShowsSearch     ? kMenuRightSearch
                                                                : kMenuRightPatch;
  if (auto* control = static_cast<BankMenuControl*>(plug.librarianMenus[menu]))
    control->refreshFolderStructure(plug.patchLibrarian.get(), &plug, bank, chosen.fileName,
                                    chosen.folderName);
}

// Makes bank the column's bank: its list, the library's index, its menu
// and the column's rows.
void ParamChangeSteps::selectBank(VivivI& plug, bool upper, int bank) {
  PatchLibrarian* librarian = plug.patchLibrarian.get();
  if (!librarian) return;
  // The list parameter and its control.
  plug.setParameterNoHandler(upper ? kPatchSelectionListUpper : kPatchSelectionListLower, bank);
  if (upper)
    librarian->upperBankIndex = bank;
  else
    librarian->lowerBankIndex = bank;
  plug.setParameterNoHandler(upper ? kCurrentOpenPatchBankL : kCurrentOpenPatchBankR, bank);
  refreshBankMenu(plug, upper, bank);
  plug.updatePatchLibrarianView(upper ? 0 : 1);
  if (upper) plug.updateBankAndProgramMenuNames(false);
}

// The four bank buttons of the librarian's two lists; v is 1 (pressed).
void ParamChangeSteps::stepBank(VivivI& plug, int index) {
  const bool upper = index == kLibUpperNextBank || index == kLibUpperPreviousBank;
  const bool next = index == kLibUpperNextBank || index == kLibLowerNextBank;
  if (upper && paramInt(plug, kBankEditUnsaved) == 1) {
    const PatchFile* edited = shownBank(plug, true);
    plug.showActionLines(
        "Save bank or Discard changes!",
        (edited ? edited->fileName : std::string("The edited bank")) + " has unsaved changes");
    return;
  }
  const int list = upper ? kPatchSelectionListUpper : kPatchSelectionListLower;
  const IParam* listParam = plug.GetParam(list);
  PatchLibrarian* librarian = plug.patchLibrarian.get();
  if (!listParam || !librarian) return;
  // The list's last entry, and never past the last bank of the list the
  // column shows (its texts keep entries of a longer list shown before).
  const int banks = static_cast<int>(columnBanks(plug, upper).size());
  const int last = std::min(static_cast<int>(listParam->GetMax()), banks - 1);
  if (last < 0) return;  // no bank to step to
  const int current = static_cast<int>(listParam->Value());
  int bank = next ? current + 1 : current - 1;
  if (bank > last) bank = 0;
  if (bank < 0) bank = last;

  selectBank(plug, upper, bank);
  plug.followBankFile(upper);
  plug.showChosenBankLines(upper);
}

// ---- Program stepping --------------------------------------------------------
// Up (v 1) and down (v not 0): one program further, 98 and 0 wrapping.
void ParamChangeSteps::stepProgram(VivivI& plug, int index, int v) {
  if (paramInt(plug, kPartLock) == 1) return;
  const bool up = index == kPatchUp;
  const bool pressed = up ? v == 1 : v != 0;
  if (pressed) {
    if (plug.midiManager) plug.midiManager->refreshMainTab = false;
    auto step = [up](int program) {
      program += up ? 1 : -1;
      if (program > kLastProgram) return 0;
      if (program < 0) return kLastProgram;
      return program;
    };
    if (plug.flags.librarianMode) {
      const int column = plug.getLibrarianViewColumn() == 0 ? 0 : 1;
      PatchLibrarian* librarian = plug.patchLibrarian.get();
      int slot = 0;
      if (librarian)
        slot = column == 0 ? librarian->selectedUpperSlot.load() : librarian->selectedLowerSlot.load();
      slot = step(std::clamp(slot, -1, kLastProgram + 1));
      plug.setLibrarianViewRow(column, slot);
      plug.setParameterNoHandler(kCurrentPatch, slot);
      // The patch of the column the user steps in goes to the synthesizer.
      if (plug.BankChangeMessage()) plug.sendPatchToDeviceFromLibrarian(slot, column);
    } else {
      // Both directions count from the program shown: a program change from
      // the synthesizer or the host moves kCurrentPatch, not currentProgram.
      plug.currentProgram = step(std::clamp(paramInt(plug, kCurrentPatch), 0, kLastProgram));
      plug.setParameterNoHandler(kCurrentPatch, plug.currentProgram);
      plug.selectLibrarianViewRow(plug.currentProgram);
      plug.BankChangeMessage();
      if (plug.flags.midiOutputOpen && plug.midiManager) {
        // The request follows the bank change on the wire.
        plug.afterPause(0, [&plug, program = plug.currentProgram] {
          if (!plug.midiManager) return;
          SenderJob request;
          request.jobCode = kJobPartRequest;
          request.requestEnabled = true;
          request.partProgram = program;
          plug.midiManager->postOrWait(request);
        });
        plug.afterPause(plug.getTimerValue(), [&plug] { plug.sendPartDataBackToHardware(0); });
      }
    }
  }
  // The program menu follows once the librarian's menus exist.
  plug.OnParamChange(kMainTab);
}

// ---- Triggers ----------------------------------------------------------------
// A button that moves another parameter on: the target is set without a
// handler, then handled, which sends it.
void ParamChangeSteps::cycleTarget(VivivI& plug, int target, int last) {
  const int next = nextInCycle(paramInt(plug, target), last);
  plug.setParameterNoHandler(target, next);
  plug.OnParamChange(target);
}

// The arpeggiator's tempo source: the tempo knob (sync off) or the sync
// choice (on); the synthesizer learns it through controller 104 or 105.
void ParamChangeSteps::toggleArpSync(VivivI& plug) {
  const int on = paramInt(plug, kArpSyncIndicator) == 1 ? 0 : 1;
  plug.setParameterNoHandler(kArpSyncIndicator, on);
  plug.switchLayer(plug.arpTempoKnobLayer, on == 1);
  plug.switchLayer(plug.arpTempoSyncLayer, on != 1);
  const int controller = on == 1 ? 104 : 105;
  const int data = on == 1 ? paramInt(plug, kArpTempo) : paramInt(plug, kArpClock) + 1;
  IMidiMsg msg;
  msg.MakeControlChangeMsg(controller, std::clamp(data, 0, 127) / 127.0, deviceChannel(plug));
  // The switch shows nothing of its own: its lines say what it set.
  plug.setDisplayText(kControlDisplayName, "Arp Tempo Sync");
  plug.setDisplayText(kControlDisplayValue, on == 1 ? "ON" : "OFF");
  plug.setDisplayText(kControlDisplayCC, "CC|" + std::to_string(controller));
  if (ChangeOrigin::Current().HoldsBack(plug.flags.localControl)) return;
  plug.MIDIOutRoutingSwitch(&msg);
}

// The arpeggiator's key, lit while the arpeggiator runs: a press that puts
// it out turns the arpeggiator off, one that lights it turns it on (which
// sends it); a value it already shows only sets the key right again.
void ParamChangeSteps::pressArpKey(VivivI& plug, int v) {
  const bool running = paramInt(plug, kArpOnOff) != 0;
  if ((v != 0) == running) {
    plug.setParameterNoHandler(kArpOnOffIndicator, running ? 1 : 0);
    return;
  }
  plug.setParameterNoHandler(kArpOnOff, running ? 0 : 1);
  plug.OnParamChange(kArpOnOff);
}

// ---- Settings file -----------------------------------------------------------
void ParamChangeSteps::changeInterfaceSize(VivivI& plug, int v) {
  if (!plug.settingsFileReadable()) {
    plug.reportSettingsNotSaved("size change");
    return;
  }
  static const char* const kSizes[] = {"small", "normal", "large"};
  static const char* const kShownSizes[] = {"SMALL", "NORMAL", "LARGE"};  // as WINDOW SIZE names them
  static const double kScales[] = {kGuiScaleSmall, kGuiScaleNormal, kGuiScaleLarge};
  if (v >= 0 && v <= 2) {
    plug.settingsLines[1] = kSizes[v];
    plug.guiScale = kScales[v];
  }
  if (!plug.writeSettingsFile()) {
    plug.reportSettingsNotSaved("size change");
    return;
  }
  // The window is built at its size when the editor opens: the size chosen
  // is kept for then, and this window stays as it is.
  const bool known = v >= 0 && v <= 2;
  plug.setDisplayText(kControlDisplayName,
                      known ? std::string("Window size ") + kShownSizes[v] : "Window size kept");
  plug.setDisplayText(kControlDisplayValue, "Applies when the editor opens again");
}

void ParamChangeSteps::leaveFirstRun(VivivI& plug, int v) {
  // GOT IT closes the note at once, over either page, whatever becomes of
  // the settings file; until the editor is opened again nothing shows it.
  if (v == 1) plug.switchLayer(plug.firstRunLayer, true);
  if (!plug.settingsFileReadable()) {
    plug.reportSettingsNotSaved("first-run state");
    return;
  }
  if (v == 1) plug.settingsLines[2] = "yes";
  if (!plug.writeSettingsFile()) {
    plug.reportSettingsNotSaved("first-run state");
    return;
  }
  // The line names only the ports still to be set, and a server that
  // keeps the menus from listing them says so below.
  const bool input = plug.midiInputOpen(), output = plug.flags.midiOutputOpen;
  if (!input || !output)
    plug.showActionLines(!input && !output ? "Set MIDI In and MIDI Out"
                         : !input          ? "Set MIDI In"
                                           : "Set MIDI Out",
                         serverRefusal(plug.MidiServerState()));
}

// ---- Librarian: search, categories, rename ------------------------------------
// What the search field shows while no word is typed.
constexpr const char* kSearchHint = "search...";

void ParamChangeSteps::resetSearchText(VivivI& plug) {
  if (IParam* param = plug.GetParam(kPatchSearchString)) param->SetDisplayText(0, kSearchHint);
  plug.setDisplayText(kPatchSearchString, kSearchHint);
}

ControlLayer* ParamChangeSteps::menuLayer(const VivivI& plug, ELibrarianMenu menu) {
  return plug.librarianMenuLayers[menu];
}

constexpr const char* kNoResults = "No results - Try another keyword!";
constexpr const char* kTooShort = "Enter 2 digits or more!";

// Whether the status line shows what a search said.
bool ParamChangeSteps::statusShowsSearchWords(const VivivI& plug) {
  const std::string status = displayTextOf(plug, kControlDisplayName, 0);
  const auto endsWith = [&status](const std::string& end) {
    return status.size() >= end.size() && status.compare(status.size() - end.size(), end.size(), end) == 0;
  };
  return status == kNoResults || status == kTooShort || endsWith(" patch found") ||
         endsWith(" patches found");
}

// A typed search. The search runs unless the lower list already shows the
// result of this very text: the search button only opens the field, so the
// first text typed after it is searched for.
void ParamChangeSteps::searchFor(VivivI& plug) {
  const std::string text = displayTextOf(plug, kPatchSearchString, 0);
  if (text.empty()) {
    plug.shownSearchText.clear();
    resetSearchText(plug);
    showLibraryInSource(plug);
    return;
  }
  if (text.size() == 1) {
    resetSearchText(plug);
    plug.setDisplayText(kControlDisplayName, kTooShort);
    return;
  }
  if (plug.flags.lowerShowsSearch && text == plug.shownSearchText) return;
  rememberSourceBank(plug);
  plug.flags.lowerShowsSearch = true;
  plug.switchLayer(menuLayer(plug, kMenuRightPatch), true);
  PatchLibrarian* librarian = plug.patchLibrarian.get();
  if (librarian) librarian->createNewSearchPatchFiles(text);
  if (!librarian || librarian->searchBanks.empty()) {
    plug.shownSearchText.clear();
    // The list shows what the lines say: nothing found, nothing listed. The
    // word stays in the field, to be corrected rather than typed again.
    if (librarian) plug.patchTypeChanged(0, 4, false);
    plug.setDisplayText(kControlDisplayName, kNoResults);
    plug.setDisplayText(kControlDisplayValue, "Tip: Note that letter size matters..");
    return;
  }
  plug.shownSearchText = text;
  // What was found takes the place of an earlier search's lines.
  size_t found = 0;
  for (const PatchFile* bank : librarian->searchBanks)
    if (bank) found += bank->patches.size();
  plug.setDisplayText(kControlDisplayName,
                      std::to_string(found) + (found == 1 ? " patch found" : " patches found"));
  plug.setDisplayText(kControlDisplayValue, "Search: " + text);
  plug.patchTypeChanged(0, 4, false);
  plug.switchLayer(menuLayer(plug, kMenuRightSearch), false);
}

void ParamChangeSteps::searchButton(VivivI& plug, int v) {
  plug.shownSearchText.clear();
  if (v == 1) rememberSourceBank(plug);
  plug.flags.searchFieldOpen = v == 1;
  if (v == 1) {
    plug.switchLayer(plug.categoryLimitLayer, true);
    plug.switchLayer(plug.searchFieldLayer, false);
    plug.flags.lowerShowsSearch = true;
    plug.switchLayer(menuLayer(plug, kMenuRightPatch), true);
    // The field opens for typing at once: the keys that follow the
    // magnifier's click are the search. It opens empty over the hint, so
    // that a click into it first puts no caret inside the hint.
    IParam* text = plug.GetParam(kPatchSearchString);
    if (IControl* field = plug.firstControlOf(kPatchSearchString); field && text)
      plug.onGUIThread([field, text] {
        const char* shown = text->GetDisplayText(0);
        if (shown && std::string(shown) == kSearchHint) text->SetDisplayText(0, "");
        field->PromptUserInput();
      });
    return;
  }
  plug.switchLayer(plug.categoryLimitLayer, false);
  // The search's words go with it.
  if (statusShowsSearchWords(plug)) plug.showActionLines("Search closed");
  resetSearchText(plug);
  plug.switchLayer(plug.searchFieldLayer, true);
  showLibraryInSource(plug);
}

void ParamChangeSteps::rememberSourceBank(VivivI& plug) {
  if (plug.flags.lowerShowsSearch || plug.flags.lowerShowsCategories) return;
  const PatchFile* source = shownBank(plug, false);
  plug.lowerFirstNameBeforeSearch = source ? source->fileName : "";
  plug.lowerBankNameBeforeSearch = source ? source->folderName : "";
}

// The results' menu no longer lies over SOURCE's; the library's menu selects
// the bank remembered by its names (a bank chosen among the results gave
// the pair other names meanwhile).
void ParamChangeSteps::showLibraryInSource(VivivI& plug) {
  plug.flags.lowerShowsSearch = false;
  if (!plug.lowerFirstNameBeforeSearch.empty()) {
    plug.lowerFirstName = plug.lowerFirstNameBeforeSearch;
    plug.lowerBankName = plug.lowerBankNameBeforeSearch;
  }
  plug.switchLayer(menuLayer(plug, kMenuRightSearch), true);
  plug.patchTypeChanged(0, 0, false);
  plug.switchLayer(menuLayer(plug, kMenuRightPatch), false);
}

void ParamChangeSteps::selectCategories(VivivI& plug, int v) {
  plug.switchLayer(menuLayer(plug, kMenuRightSearch), true);
  plug.switchLayer(menuLayer(plug, kMenuRightCategory), true);
  plug.switchLayer(menuLayer(plug, kMenuRightPatch), true);
  const bool categories = v > 0;
  plug.flags.lowerShowsCategories = categories;
  plug.patchTypeChanged(0, categories ? 1 : 0, false);
  plug.switchLayer(menuLayer(plug, categories ? kMenuRightCategory : kMenuRightPatch), false);
  // Searching is a mode of the file banks: greyed out over the categories.
  if (IControl* search = plug.patchSearchControl)
    plug.onGUIThread([search, categories] { search->GrayOut(categories); });
  if (categories) {
    plug.showChosenBankLines(false);
  } else {
    const PatchFile* source = shownBank(plug, false);
    plug.showActionLines("Categories closed", source ? source->fileName : "");
  }
}

// The library read again from its folder. Unsaved edits of the edited bank
// are not on disk: they outlive the rescan, still unsaved.
void ParamChangeSteps::refreshFolders(VivivI& plug) {
  std::unique_ptr<PatchFile> edits = plug.unsavedEditedBank();
  const int type = plug.flags.lowerShowsCategories ? 1 : plug.flags.lowerShowsSearch ? 4 : 0;
  plug.patchTypeChanged(0, type, true);
  if (edits) plug.restoreUnsavedBank(std::move(edits));
}

// The edited bank is as its file holds it: DISCARD goes, and the edited
// bank's menu takes its place again (also when the page is shown anew).
void ParamChangeSteps::clearUnsavedMark(VivivI& plug) {
  if (IParam* unsaved = plug.GetParam(kBankEditUnsaved)) unsaved->Set(0.0);
  plug.switchLayer(plug.discardChangesLayer, true);
  plug.switchLayer(menuLayer(plug, kMenuLeftPatch), false);
}

// The bank a column shows now, or null.
const PatchFile* ParamChangeSteps::shownBank(const VivivI& plug, bool upper) {
  const PatchLibrarian* library = plug.patchLibrarian.get();
  if (!library) return nullptr;
  const std::vector<PatchFile*>& banks = columnBanks(plug, upper);
  const int index = upper ? library->upperBankIndex : library->lowerBankIndex;
  return index >= 0 && static_cast<size_t>(index) < banks.size() ? banks[static_cast<size_t>(index)]
                                                                 : nullptr;
}

// DISCARD EDIT: the edited bank is read again as its file holds it. Both
// columns stay on the banks they show (the menus find them again by their
// names); the edited one goes to the first bank only when its file is gone.
void ParamChangeSteps::discardBankData(VivivI& plug) {
  plug.DisplayProcessingIndicator(true);
  clearUnsavedMark(plug);
  plug.switchLayer(plug.patchRenameLayer, true);
  for (const bool upper : {true, false})
    if (const PatchFile* bank = shownBank(plug, upper)) {
      (upper ? plug.upperFirstName : plug.lowerFirstName) = bank->fileName;
      (upper ? plug.upperBankName : plug.lowerBankName) = bank->folderName;
    }
  const std::string edited = plug.upperFirstName, folder = plug.upperBankName;
  plug.OnParamChange(kRefreshFolders);
  // Nothing is left unsaved: the edited bank's buttons step again.
  if (IParam* unsaved = plug.GetParam(kBankEditUnsaved)) unsaved->Set(0.0);
  PatchLibrarian* library = plug.patchLibrarian.get();
  if (library && fileBankNamed(*library, folder, edited) < 0) {
    if (!library->fileBanks.empty()) selectBank(plug, true, 0);
    plug.showActionLines("Changes discarded", edited, "No longer in the library");
  } else {
    plug.showActionLines("Changes discarded", edited + " as saved");
  }
  plug.DisplayProcessingIndicator(false);
}

// The file bank whose file is the one at path (the same file, however the
// path is written); -1 when the library has none.
int ParamChangeSteps::fileBankAt(const PatchLibrarian& library, const std::string& path) {
  char* wanted = realpath(path.c_str(), nullptr);
  int found = -1;
  for (size_t i = 0; wanted && found < 0 && i < library.fileBanks.size(); ++i) {
    const PatchFile* bank = library.fileBanks[i];
    if (!bank) continue;
    char* own = realpath((bank->folderPath + "/" + bank->fileName).c_str(), nullptr);
    if (own && std::string(own) == wanted) found = static_cast<int>(i);
    free(own);
  }
  free(wanted);
  return found;
}

// The file bank of these names; -1 when none.
int ParamChangeSteps::fileBankNamed(const PatchLibrarian& library, const std::string& folderName,
                                    const std::string& fileName) {
  for (size_t i = 0; i < library.fileBanks.size(); ++i) {
    const PatchFile* bank = library.fileBanks[i];
    if (bank && bank->folderName == folderName && bank->fileName == fileName) return static_cast<int>(i);
  }
  return -1;
}

void ParamChangeSteps::closeRename(VivivI& plug) {
  plug.switchLayer(plug.patchRenameLayer, true);
  plug.renameClosed = true;
}

// The text entry of a slot rename: the new name goes into the selected slot
// of the edited bank through the librarian's receive road.
void ParamChangeSteps::renameSlot(VivivI& plug) {
  if (plug.renameClosed) return;
  PatchLibrarian* librarian = plug.patchLibrarian.get();
  const int bankIndex = librarian ? librarian->upperBankIndex : -1;
  if (!librarian || librarian->editBlocked != 0 || bankIndex < 0 ||
      bankIndex >= static_cast<int>(librarian->fileBanks.size())) {
    closeRename(plug);
    return;
  }
  PatchFile* bank = librarian->fileBanks[static_cast<size_t>(bankIndex)];
  bank->patches.resize(PatchFile::kSlots);
  const int slot = librarian->selectedUpperSlot;
  if (slot < 0 || slot >= PatchFile::kSlots) {
    closeRename(plug);
    return;
  }
  LibrarianPatch& patch = bank->patches[static_cast<size_t>(slot)];
  if (patch.messages.empty() || patch.messages.front().size() < kSoundDumpBytes) {
    // An empty slot holds no sound to carry the name.
    plug.showActionLines("Empty slot - nothing to rename!");
    closeRename(plug);
    return;
  }
  std::string name = displayTextOf(plug, kPatchRename, 0).substr(0, kPatchNameLength);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  patch.name = name;

  const PatchSysexMessage& dump = patch.messages.front();
  PatchSysexMessage record(dump.begin(), dump.begin() + kSoundDumpBytes);
  std::string field = name;
  field.resize(kPatchNameLength, ' ');
  record.insert(record.end(), field.begin(), field.end());
  record.push_back(dump.size() > 90 ? dump[90] : 0);
  record.push_back(0xF7);

  plug.SetLibrarianRequestActive(true);
  plug.DisplayProcessingIndicator(true);
  ISysEx sysex(0, record.data(), static_cast<int32_t>(record.size()));
  plug.feedOwnSysEx(&sysex);
  // The receive road has taken the name when ProcessSysEx returns: nothing
  // is left to wait for, and the overlay must not take the next click.
  plug.SetLibrarianStatusUnsaved(true);
  plug.DisplayProcessingIndicator(false);
  plug.showActionLines("Slot " + std::to_string(slot + 1) + " renamed to " + nameInWords(name));
  closeRename(plug);
}

// In library mode BANK names the edited bank by its place in the library's
// list and PROG plays its slots; otherwise they are the Varno's.
void ParamChangeSteps::showLibraryModeLines(VivivI& plug) {
  if (!plug.flags.librarianMode) {
    plug.showActionLines("Library Mode OFF", "BANK P.: the Varno's memory", "PROG plays its programs");
    return;
  }
  const PatchFile* edited = shownBank(plug, true);
  const int place = plug.patchLibrarian ? plug.patchLibrarian->upperBankIndex + 1 : 0;
  plug.showActionLines("Library Mode ON",
                       edited ? "BANK " + std::to_string(place) + ": " + edited->fileName : "No bank to play",
                       edited ? "PROG plays its slots" : "");
}

// ---- Randomiser --------------------------------------------------------------
// The name of a randomised sound: the name it had no longer fits it.
constexpr const char* kRandomPatchName = "RANDOM PATCH";

void ParamChangeSteps::randomize(VivivI& plug) {
  MIDIMessageManager* manager = plug.midiManager.get();
  if (!manager) return;
  manager->randomGenerator();
  manager->randomizePatchSettings(0);
  plug.flags.readBackPending = true;
  if (IParam* name = plug.GetParam(kPatchName)) name->SetDisplayText(0, kRandomPatchName);
  if (plug.patchManager) plug.patchManager->names[0] = kRandomPatchName;
  plug.displayPatchName(kRandomPatchName);
  // The new sound goes out when an output is open; the wait lets the send
  // run before the message appears.
  const bool sending = plug.flags.midiOutputOpen && postSoundSend(plug, false);
  manager->keepPatchName = sending;  // the sound read back after the send
  plug.afterPause(sending ? 500 : 0, [&plug] {
    plug.setDisplayText(kControlDisplayName, "Patch Randomized");
    if (!plug.flags.midiOutputOpen)
      plug.setDisplayText(kControlDisplayValue, "Not sent: Set MIDI I/O First!");
    plug.setParameterNoHandler(kRandomize, 0);
  });
}

// ---- The page switches -------------------------------------------------------
void ParamChangeSteps::editPage2(VivivI& plug, int v) {
  if (v != 0) {
    const bool synced = paramInt(plug, kArpSyncIndicator) != 0;
    plug.switchLayer(plug.envelopesLayer, true);
    plug.switchLayer(plug.arpeggiatorLayer, false);
    plug.switchLayer(plug.arpTempoKnobLayer, synced);
    plug.switchLayer(plug.arpTempoSyncLayer, !synced);
  } else {
    plug.switchLayer(plug.envelopesLayer, false);
    plug.switchLayer(plug.arpeggiatorLayer, true);
    plug.switchLayer(plug.arpTempoKnobLayer, true);
    plug.switchLayer(plug.arpTempoSyncLayer, true);
  }
}

void ParamChangeSteps::flashProcessingIndicator(VivivI& plug) {
  plug.DisplayProcessingIndicator(true);
  plug.DisplayProcessingIndicator(false);
}

// ---- Global settings ------------------------------------------------------------
// A value the user gives a global setting is the Varno's from then on (its
// parameter-number message leaves on the common road); a new device ID
// addresses the Varno at once.
void ParamChangeSteps::userSetGlobal(VivivI& plug, int index, int v) {
  plug.flags.knownGlobalSettings |= VarnoSysEx::globalSettingBit(index);
  if (index == kGlobalDeviceID) plug.flags.deviceId = v;
}

// Opens or closes the global settings panel. Opened, it reads the Varno's
// global settings afresh: they may have changed on the Varno's own panel.
// Without an output the status line says that the values shown are not the
// Varno's.
void ParamChangeSteps::showGlobalSettings(VivivI& plug, int v) {
  if (v != 1) {
    plug.switchLayer(plug.globalSettingsLayer, true);
    flashProcessingIndicator(plug);
    return;
  }
  plug.switchLayer(plug.globalSettingsLayer, false);
  // The lines of a sound control moved before do not belong to the panel.
  if (plug.flags.midiOutputOpen && plug.midiManager) {
    plug.showActionLines("Global Settings");
    SenderJob job;
    job.jobCode = kJobGlobalSettingsRequest;
    plug.midiManager->postOrWait(job);
  } else if (plug.flags.knownGlobalSettings != VarnoSysEx::kAllGlobalSettings) {
    plug.showActionLines("Not yet read from the Varno", "Choose MIDI OUT to read them");
  } else {
    plug.showActionLines("Global Settings");
  }
}

// ---- MIDI ports ---------------------------------------------------------------
namespace {

// Waiting for a server that does not answer: chosen and not open yet.
bool waitsForServer(const MidiPortStatus& status) {
  return status.state == EMidiPortState::kOpening ||
         (status.state == EMidiPortState::kFailed && status.server == EMidiServer::kNotAnswering);
}

}  // namespace

// The port lines: where the choice of a direction stands, its full name on
// a line of its own (the field may show it cut). Both ports missing, both
// lost, or both refused by the server for one reason, are named together;
// a server that does not answer is said over the ports that wait for it.
void ParamChangeSteps::showPortState(VivivI& plug, bool input) {
  using State = EMidiPortState;
  const MidiPortStatus status = input ? plug.ExternalMIDIInStatus() : plug.ExternalMIDIOutStatus();
  const MidiPortStatus other = input ? plug.ExternalMIDIOutStatus() : plug.ExternalMIDIInStatus();
  const std::string which = input ? "MIDI In" : "MIDI Out";
  const MidiPortStatus& in = input ? status : other;
  const MidiPortStatus& out = input ? other : status;
  const std::string both = "In: " + in.name + " | Out: " + out.name;
  if (plug.MidiServerState() == EMidiServer::kNotAnswering && waitsForServer(status)) {
    plug.showActionLines("JACK server not answering", waitsForServer(other) ? both : status.name);
    return;
  }
  if ((status.state == State::kMissing || status.state == State::kLost) && other.state == status.state) {
    plug.showActionLines(status.state == State::kMissing ? "MIDI ports not found" : "MIDI ports lost", both);
    return;
  }
  // Why the server refused goes on the value line, the names below it: a
  // status line that said all would not fit the smallest window.
  const std::string refusal = status.state == State::kFailed ? serverRefusal(status.server) : "";
  if (!refusal.empty() && other.state == State::kFailed && other.server == status.server) {
    plug.showActionLines("MIDI ports: cannot open", refusal, both);
    return;
  }
  switch (status.state) {
    case State::kClosed:
      plug.showActionLines(which, "OFF");
      break;
    case State::kOpening:
      plug.showActionLines(which + ": opening", status.name);
      break;
    case State::kOpen:
      plug.showActionLines(which, status.name);
      break;
    case State::kMissing:
      plug.showActionLines(which + " port not found", status.name);
      break;
    case State::kLost:
      plug.showActionLines(which + " port lost", status.name);
      break;
    case State::kFailed:
      if (refusal.empty())
        plug.showActionLines(which + ": cannot open", status.name);
      else
        plug.showActionLines(which + ": cannot open", refusal, status.name);
      break;
  }
}

// A choice is recorded at once; the port opens on the ports' own thread,
// which tells what became of it (VivivI::OnExternalMIDIPortEvent). The
// entry's full name is the port's, whatever the field shows of it.
void ParamChangeSteps::selectOutput(VivivI& plug, int v) {
  const std::string name = plug.ExternalMIDIPortListed(false, v);
  // The musician's choice: the port that opens is greeted, whatever a
  // restore recalled before, and asked who the Varno there is.
  plug.recallSendPending = false;
  const bool openAlready = plug.ChooseExternalMIDIOut(name);
  plug.outputGreeted = openAlready;
  plug.followMidiPort(false);
  showPortState(plug, false);
  // Chosen again while open: greeted again, as a port opened anew is.
  if (openAlready) plug.sendSysExInitialization();
}

void ParamChangeSteps::selectInput(VivivI& plug, int v) {
  plug.ChooseExternalMIDIIn(plug.ExternalMIDIPortListed(true, v));
  plug.followMidiPort(true);
  showPortState(plug, true);
}

void ParamChangeSteps::sendClockInfoSwitch(VivivI& plug, int v) {
  MIDIMessageSender* sender = plug.midiManager ? plug.midiManager->sender.get() : nullptr;
  if (v == 1) {
    plug.OnParamChange(kTempoInformation);
    plug.flags.sendClockInfo = true;
    if (sender) sender->resetContinuousClock(false);
    plug.flags.clockLoopStarted = false;  // the audio thread posts the clock job again
  } else {
    plug.flags.sendClockInfo = false;
    plug.flags.clockLoopStarted = false;
    if (sender) sender->resetContinuousClock(true);
  }
}

// Save As rescans the library, so that the menus list the new file, and
// the musician goes on with the bank just saved, unmodified; the bank saved
// from reads again as its own file holds it. (The save dialog keeps to the
// library's listed folders; a file the rescan does not find leaves the bank
// saved from edited, as its file holds it.)
void VivivI::librarianBankSaved(const std::string& path, bool rescan) {
  KIT_MutexLock lock(GetMutex());
  const size_t separator = path.find_last_of("/\\");
  const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
  const std::string directory = separator == std::string::npos ? std::string() : path.substr(0, separator);
  const size_t parent = directory.find_last_of("/\\");
  const std::string folder = parent == std::string::npos ? directory : directory.substr(parent + 1);
  if (rescan && patchLibrarian) {
    const PatchLibrarian& library = *patchLibrarian;
    const int edited = library.upperBankIndex;
    const PatchFile* before = edited >= 0 && static_cast<size_t>(edited) < library.fileBanks.size()
                                  ? library.fileBanks[static_cast<size_t>(edited)]
                                  : nullptr;
    const std::string keptFolder = before ? before->folderName : upperBankName;
    const std::string keptName = before ? before->fileName : upperFirstName;
    // The edits are in the file now: the rescan keeps nothing of them.
    ParamChangeSteps::clearUnsavedMark(*this);
    OnParamChange(kRefreshFolders);
    int bank = ParamChangeSteps::fileBankAt(library, path);
    if (bank < 0) bank = ParamChangeSteps::fileBankNamed(library, keptFolder, keptName);
    if (bank >= 0) ParamChangeSteps::selectBank(*this, true, bank);
  }
  ParamChangeSteps::clearUnsavedMark(*this);
  // The bank's name and its folder each on a line of their own: a long
  // name is shortened there, never the words beside it. The folder as the
  // musician knows it, from the library's own folder on.
  showActionLines("Bank saved", folder.empty() ? name : folder + "/" + name, libraryPlace(directory));
}

void VivivI::showImportedBank(const std::string& path) {
  KIT_MutexLock lock(GetMutex());
  OnParamChange(kRefreshFolders);
  if (!patchLibrarian || flags.lowerShowsCategories || flags.lowerShowsSearch) return;
  const int bank = ParamChangeSteps::fileBankAt(*patchLibrarian, path);
  if (bank >= 0) ParamChangeSteps::selectBank(*this, false, bank);
}

void VivivI::OnTextEntryDropped(int index) {
  if (!flags.pluginReady) return;
  // A search field left empty (Escape) shows its hint again.
  if (index == kPatchSearchString) {
    if (ParamChangeSteps::displayTextOf(*this, kPatchSearchString, 0).empty())
      ParamChangeSteps::resetSearchText(*this);
    return;
  }
  if (index != kPatchRename) return;
  KIT_MutexLock lock(GetMutex());
  if (renameClosed) return;
  flags.librarianRenaming = false;
  ParamChangeSteps::closeRename(*this);
}

void VivivI::OnTextEntryFull(int index) {
  if (index != kPatchRename || !flags.pluginReady) return;
  showActionLines("Name full: " + std::to_string(kPatchNameLength) + " characters",
                  "A slot's name holds no more");
}

void VivivI::OnParamChange2(int index) {
  KIT_MutexLock lock(GetMutex());
  const ChangeOriginScope origin(ChangeOriginScope::HardwareChange());
  if (IParam* param = GetParam(index)) {
    const double value = param->Value();
    const int v = static_cast<int>(value);
    ControlDisplay::controlDisplay(this, index, value, false);
    // The page switches below reach the controls on the GUI thread.
    if (index == kMainTab) TabSwitchFunctions::mainTabSwitch(this, kMainTab, v, tabContext);
    if (ControlAction* action = param->GetControlAction()) {
      switchLayerGroup(action->layerGroup, v);
      processControlAction(action, index, value);
    }
  }
}
