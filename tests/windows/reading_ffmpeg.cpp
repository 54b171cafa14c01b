// A stand-in for ffmpeg.exe that takes its inputs as ffmpeg does: the
// descriptor of each "-i pipe:N", through the C runtime, which has them
// from the table its parent handed on, all read to their ends at once. It
// writes what it took, "video BYTES audio BYTES" and a line end, to its
// last argument ("file:PATH", opened by name, or "pipe:N"), and exits 0.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

int main() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args == nullptr || count < 2) return 2;
  std::vector<int> inputs;
  for (int i = 1; i + 1 < count; ++i) {
    const std::wstring arg = args[i];
    const std::wstring next = args[i + 1];
    if (arg == L"-i" && next.starts_with(L"pipe:")) inputs.push_back(std::stoi(next.substr(5)));
  }
  if (inputs.size() != 2) return 2;
  std::vector<long long> taken(inputs.size(), 0);
  std::vector<std::thread> readers;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    readers.emplace_back([&, i] {
      _setmode(inputs[i], _O_BINARY);
      char buffer[65536];
      for (int n; (n = _read(inputs[i], buffer, sizeof buffer)) > 0;) taken[i] += n;
    });
  }
  for (std::thread& reader : readers) reader.join();
  char line[64];
  const int length = std::snprintf(line, sizeof line, "video %lld audio %lld\n", taken[0], taken[1]);
  const std::wstring target = args[count - 1];
  if (target.starts_with(L"pipe:")) return _write(std::stoi(target.substr(5)), line, length) == length ? 0 : 1;
  if (!target.starts_with(L"file:")) return 2;
  std::FILE* file = _wfopen(target.substr(5).c_str(), L"wb");
  if (file == nullptr) return 1;
  const bool written = std::fwrite(line, 1, static_cast<std::size_t>(length), file) == static_cast<std::size_t>(length);
  return std::fclose(file) == 0 && written ? 0 : 1;
}
