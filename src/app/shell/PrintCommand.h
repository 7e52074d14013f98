#pragma once

namespace zidezo::app {

// "zidezo print-words ..." and "zidezo print-sentences ...": the print windows' pages written to a
// PDF file without a window.
bool IsPrintCommand(int argc, char** argv);
// Exit code: 0 written, 1 the installation, learner, book or file failed, 2 a wrong argument.
int RunPrintCommand(int argc, char** argv);

}  // namespace zidezo::app
