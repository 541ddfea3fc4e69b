// The flags and values the editor shares between the host's threads, the MIDI
// input thread, the audio thread and the worker threads. The editor owns one
// set; the protocol's manager and sender, and the librarian's controls, are
// given it when they are made.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

#include "src/EditorParams.h"

// ==== OutputOpenAnswer =======================================================
// Whether the external MIDI output is open: the port layer's answer (the
// output's status), asked at each read, so that no reader is ever an event
// behind it. A recorder that sends nowhere (the editor's tests) stands in
// for an open or a closed port; the editor itself never does.
class OutputOpenAnswer {
 public:
  // Set once, before any other thread reads it.
  void answerFrom(std::function<bool()> answer) { mAnswer = std::move(answer); }
  operator bool() const {
    const int standIn = mStandIn.load();
    return standIn >= 0 ? standIn == 1 : mAnswer && mAnswer();
  }
  void standIn(bool open) { mStandIn = open ? 1 : 0; }

 private:
  std::function<bool()> mAnswer;
  std::atomic<int> mStandIn{-1};  // -1: none stands in
};

// ==== EditorFlags ============================================================
// Flags and values shared between the host's threads, the MIDI input thread,
// the audio thread and the worker threads: each is written whole and polled
// by others. Grouped by the thread that writes them.
struct EditorFlags {
  // Written by the host's main thread: start-up, the parameter change
  // handlers and a project's recall.
  std::atomic<bool> pluginReady{false};                  // start-up has finished
  OutputOpenAnswer midiOutputOpen;                       // the external MIDI output is open
  std::atomic<bool> librarianMode{false};                // program changes act on the librarian
  std::atomic<bool> routeMidiThroughAudioThread{false};  // MIDI goes out through the audio thread
  std::atomic<bool> trackIncomingMidi{true};             // the activity indicator follows input
  std::atomic<bool> sendClockPointer{true};              // start and stop bytes are sent
  std::atomic<bool> sendClockInfo{true};                 // the running clock follows the host
  // The clock job's name for the running-clock switch: the job runs only
  // while it is on and switches it off when it finds no tempo.
  std::atomic<bool>& continuousClock = sendClockInfo;
  std::atomic<int> audioRouteDelay{0};            // samples added to routed MIDI
  std::atomic<int> hostTempo{0};                  // the host's tempo in whole BPM
  std::atomic<bool> lowerShowsCategories{false};  // category mode: the lower list shows the category banks
  std::atomic<bool> lowerShowsSearch{false};      // search mode: ... else the search-result banks
  // What the window shows, for the jobs' overlay, which may not wait for the
  // plug-in's lock: the page the last page switch showed (kMainTab's value,
  // -1 before the first), and whether the search field is open.
  std::atomic<int> shownPage{-1};
  std::atomic<bool> searchFieldOpen{false};
  std::array<std::atomic<bool>, kNumMidiFilterKinds> hostFilter{};    // drop host MIDI of a kind
  std::array<std::atomic<bool>, kNumMidiFilterKinds> deviceFilter{};  // drop device MIDI of a kind
  // Written by the change handlers and by the MIDI handling thread when the
  // synthesizer reports local control or a device ID.
  std::atomic<bool> localControl{true};  // while set, MIDI input is not passed on
  std::atomic<int> deviceId{0};          // device ID in use on the wire
  // Written by the change handlers and the librarian list while a slot is
  // renamed.
  std::atomic<bool> librarianRenaming{false};  // the list's rename field holds the name

  // Written by the audio thread (and reset by the change handlers).
  std::atomic<bool> clockLoopStarted{false};     // the running clock's job was posted
  std::atomic<bool> readBackPending{false};      // a randomised sound waits to be read back
  std::atomic<int> lastArpTempoIndex{0};         // the arpeggiator tempo last chosen
  std::atomic<bool> transportWasRunning{false};  // the host's transport as last seen

  // Written by the hardware jobs, the transfers and the librarian's menus.
  std::atomic<bool> transferHold{false};          // incoming MIDI is dropped while set
  std::atomic<bool> sendGlobalsWithSound{false};  // the sound send sends the globals first
  std::atomic<bool> suppressGlobalsDump{true};    // the globals went out since the last recall

  // Written by the MIDI handling thread as answers and messages arrive.
  std::atomic<bool> responseReceived{false};  // an awaited answer arrived
  // The global settings whose values came from the Varno (its global dump)
  // or from the user since the output port was chosen or a project was
  // recalled, as bits of VarnoSysEx::globalSettingBit. The global dump is
  // sent only while all are known: it never writes a value the Varno did
  // not have. Also written by the change handlers and a recall.
  std::atomic<unsigned> knownGlobalSettings{0};
  // Global dumps of the Varno handled so far: a read of the global settings
  // is answered once this moves.
  std::atomic<unsigned> globalDumpsRead{0};
  // The MIDI activity indicator, lit by input and output and put out by the
  // audio thread.
  std::atomic<int> indicatorLit{0};            // lit (0 or 1)
  std::atomic<uint32_t> indicatorLitTicks{0};  // GetTickCount() when it was lit
};
