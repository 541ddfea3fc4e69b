// A string read from a state chunk, as the editor's own blocks in it read
// their names.
#pragma once

#include <string>

#include "KIT/IModule/IModuleStructs.h"

// The string at pos; pos moves past it. False (pos and text unchanged) when
// it runs past the end of the chunk.
inline bool ReadChunkText(const ByteChunk& chunk, int& pos, std::string* text) {
  KIT_String read;
  const int end = chunk.GetStr(&read, pos);
  if (end < 0 || end > chunk.Size()) return false;
  *text = read.Get() ? read.Get() : "";
  pos = end;
  return true;
}
