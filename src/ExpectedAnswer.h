// What the editor expects from the Varno: nothing, or the one answer that the
// request job running on the data thread waits for. The job says so as it
// sends its request and ends it when its wait ends (answered, timed out or
// cancelled); the receive side takes a message as that answer only while it
// is expected and carries the program asked for, and then marks it
// answered. Nothing else writes it: a request that cannot be sent or heard
// expects nothing, and a message the editor feeds itself is no answer.
//
// Kind, program, generation and the answered mark share one word, so that a
// reader never sees a kind with another request's program, and a late mark
// of an answer to an earlier request never answers the next one.
#pragma once

#include <atomic>
#include <cstdint>

class ExpectedAnswer {
 public:
  enum class Kind : uint32_t {
    kNothing = 0,
    kSound = 1,         // a sound dump for the editor's controls (the current sound, a program)
    kLibraryPatch = 2,  // a sound for a slot of the library (the edit buffer, a program)
    kGlobals = 3,       // the global settings (the answer to the enquiry: the greeting, a read)
  };
  // The answer to an edit-buffer request carries the Varno's current
  // program, whatever the request named.
  static constexpr int kAnyProgram = -1;

  // The request is on its way: its answer is of kind, and carries program
  // (kAnyProgram: whichever). A request expected before is no longer.
  void expect(Kind kind, int program = kAnyProgram) {
    const uint32_t generation = (state.load() >> kGenerationShift) + 1;
    state.store(generation << kGenerationShift | programBits(program) << kProgramShift |
                static_cast<uint32_t>(kind));
  }
  // The wait ended: nothing is expected any more. Whether the answer came
  // after all (it may have been handled just before).
  bool clear() { return (state.fetch_and(~(kKindMask | kAnsweredBit)) & kAnsweredBit) != 0; }

  Kind kind() const { return static_cast<Kind>(state.load() & kKindMask); }
  // A sound for the editor's controls is awaited and not yet in.
  bool soundAwaited() const {
    const uint32_t now = state.load();
    return static_cast<Kind>(now & kKindMask) == Kind::kSound && !(now & kAnsweredBit);
  }
  // The token of the expectation that a message of kind carrying program
  // answers, or 0 when it answers none (nothing or something else is
  // expected, another program was asked for, or the answer is in).
  uint32_t answers(Kind kind, int program) const {
    const uint32_t now = state.load();
    if (kind == Kind::kNothing || static_cast<Kind>(now & kKindMask) != kind || (now & kAnsweredBit))
      return 0;
    const uint32_t asked = (now >> kProgramShift) & kProgramMask;
    return asked == 0 || asked == programBits(program) ? now : 0;
  }
  // The answer of the token's expectation was handled; nothing when the
  // expectation ended or another began meanwhile.
  void markAnswered(uint32_t token) {
    uint32_t expected = token;
    state.compare_exchange_strong(expected, token | kAnsweredBit);
  }
  // The answer of the expectation now in place came.
  bool answered() const { return (state.load() & kAnsweredBit) != 0; }

 private:
  static constexpr uint32_t kKindMask = 0x3;
  static constexpr uint32_t kAnsweredBit = 0x4;
  static constexpr int kProgramShift = 3;
  static constexpr uint32_t kProgramMask = 0xFF;  // 0: any program, else program + 1
  static constexpr int kGenerationShift = 11;

  static uint32_t programBits(int program) {
    return program < 0 ? 0 : (static_cast<uint32_t>(program) & 0x7F) + 1;
  }

  std::atomic<uint32_t> state{0};
};
