// <string> includes <cstdio> itself, so fopen needs no include of its own.
#include <string>

bool Open(const std::string& name) { return std::fopen(name.c_str(), "r") != nullptr; }
