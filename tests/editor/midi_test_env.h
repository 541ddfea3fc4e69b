// The fixture of the MIDI tests: the real editor object, built through its
// constructor in the shared fixture's fresh data folder with the built
// bundle's resources, as a MidiEditor (its sends recorded), one per test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KIT/IModule/IParam.h"
#include "KIT/mutex.h"
#include "platform/corefoundation/CoreFoundation.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/midi_editor.h"

class MidiEditorTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    if (const char* description = UiDescription())
      UseDescriptions(description, nullptr);
    else
      UseBuiltResources();  // the editor finds its resources in the bundle of its identifier

    if (WithLog()) WriteLogFile();
    editor = std::make_unique<MidiEditor>();
    // The all notes off owed since the start-up's reset is not what a test
    // looks at unless it resets the editor itself.
    inside(editor).resetPending = false;
  }
  void TearDown() override {
    editor.reset();
    EditorFixture::TearDown();
  }

  // A UI description of the test's own (the built bundle's when null).
  virtual const char* UiDescription() const { return nullptr; }

  // Whether the editor writes its log (the file exists before it is built).
  virtual bool WithLog() const { return false; }

  // Opens the output on the port for the test, not as the musician chooses
  // it: the editor greets no Varno there. The list entry, or 0.
  int OpenOutputForTest(const std::string& port) {
    int index = 1;
    return inside(editor).openOutputUngreeted(index, port);
  }

  // Writes a parameter's value as it stands (no handler, no limit).
  void setParam(int index, double value) {
    IParam* param = editor->GetParam(index);
    ASSERT_NE(param, nullptr) << "parameter " << index;
    param->Set(value);
  }

  std::unique_ptr<MidiEditor> editor;
};
