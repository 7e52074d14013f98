/*
 * Sends a print command to its own runner; any other invocation starts the program.
 */
#include "shell/Entry.h"
#include "shell/PrintCommand.h"

int main(int argc, char** argv) {
  if (zidezo::app::IsPrintCommand(argc, argv)) return zidezo::app::RunPrintCommand(argc, argv);
  return zidezo::app::RunProgram(argc, argv);
}
