/*
 * Gets the process id through the POSIX header, where bare_declaration.cpp declares getpid by
 * hand.
 */
#include <unistd.h>

int Pid() { return getpid(); }
