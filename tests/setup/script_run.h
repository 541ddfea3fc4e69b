// A script run against stand-ins for the tools it calls (first on its PATH):
// its exit status, what it wrote on its streams, and the stand-ins' log of
// what they were asked to do ($STUB_LOG, the file ran.txt of the folder).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/read_file.h"

struct ScriptRun {
  int exitCode;
  std::string out, err, ran;
};

// Runs program with the arguments and the extra "NAME=value" environment
// entries; its streams and the stand-ins' log are kept in folder.
inline ScriptRun RunScriptWithStandIns(const std::string& folder, const std::string& program,
                                       const std::vector<std::string>& arguments,
                                       std::vector<std::string> environment) {
  std::remove((folder + "/ran.txt").c_str());
  ChildProcess::Streams files;
  files.outputFile = folder + "/out.txt";
  files.errorFile = folder + "/err.txt";
  environment.push_back("STUB_LOG=" + folder + "/ran.txt");
  ChildProcess script(program, arguments, environment, files);
  ScriptRun run;
  run.exitCode = script.Wait();
  run.out = ReadWholeFile(files.outputFile);
  run.err = ReadWholeFile(files.errorFile);
  run.ran = ReadWholeFile(folder + "/ran.txt");
  return run;
}
