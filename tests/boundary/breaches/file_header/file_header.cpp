/*
 * Reaches the C library's file calls through their own header, not by way of another.
 */
#include <cstdio>

bool Open() { return std::fopen("/dev/null", "r") != nullptr; }
