#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zidezo::testing {

// What a run of zidezo-admin left: its exit code and its two outputs.
struct TRun {
  int exit = -1;
  std::string out, err;
};

inline std::string Quoted(const std::string& argument) {
  std::string quoted = "'";
  for (char character : argument) quoted += character == '\'' ? std::string("'\\''") : std::string(1, character);
  return quoted + "'";
}

inline std::string ReadAll(const std::string& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a shell command line, its outputs captured in the given scratch files.
inline TRun RunCaptured(std::string command, const std::string& out_file, const std::string& err_file) {
  command += " >" + Quoted(out_file) + " 2>" + Quoted(err_file);
  const int status = std::system(command.c_str());
  TRun run;
  run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadAll(out_file);
  run.err = ReadAll(err_file);
  return run;
}

// zidezo-admin with the arguments, run as a process the way a user runs it.
inline TRun RunAdmin(const std::vector<std::string>& arguments, const std::string& out_file,
                     const std::string& err_file) {
  std::string command = Quoted(ZIDEZO_ADMIN);
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  return RunCaptured(command, out_file, err_file);
}

}  // namespace zidezo::testing
