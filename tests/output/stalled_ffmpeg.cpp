// An ffmpeg that takes nothing and uses no processor time: it notes its
// process id in the folder of the file it was asked to write (the last
// argument, "file:PATH") and sleeps.
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string target = argv[argc - 1];
  const std::size_t separator = target.find_last_of("/\\");
  const std::string folder = separator == std::string::npos ? "." : target.substr(5, separator - 5);
  std::ofstream(folder + "/pid") << getpid() << "\n";
  std::this_thread::sleep_for(std::chrono::seconds(1000));
}
