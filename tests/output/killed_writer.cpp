// Writes into an output file and is killed before its commit, as
// TerminateProcess (Wine's answer to SIGTERM) ends a program.
#include <windows.h>

#include "output/output_file.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  output::OutputFile file(argv[1]);
  if (!file.ok() || !file.Write("half\n", 5)) return 1;
  TerminateProcess(GetCurrentProcess(), 9);
}
