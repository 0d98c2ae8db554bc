// A stand-in for the suite's MENU.EXE and PLUMAX2.CHN on Windows, as the demo tree's shell
// scripts are on POSIX hosts: copied under either name, it says that it was started, in
// the scripts' words, and ends with status 0. For tests, VORTALUX_STANDIN_RECORD names a
// file to which it adds a line with its name, its working directory, its argument count
// and its arguments, separated by tabs, and VORTALUX_STANDIN_STATUS the status to end
// with. Copied under another name it stands in for a DOS emulator as well.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <string>

namespace {

std::wstring env(const wchar_t* name) {
  DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return {};
  std::wstring value(n, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), n));
  return value;
}

std::string utf8(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  std::wstring name = self.substr(self.find_last_of(L"\\/") + 1);
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));

  std::printf("%s started: vortalux handed over\n", utf8(name).c_str());
  std::fflush(stdout);

  std::wstring record = env(L"VORTALUX_STANDIN_RECORD");
  if (!record.empty()) {
    std::wstring cwd(32768, L'\0');
    cwd.resize(GetCurrentDirectoryW(static_cast<DWORD>(cwd.size()), cwd.data()));
    if (std::FILE* f = _wfopen(record.c_str(), L"ab")) {
      std::fprintf(f, "%s\t%s\t%d", utf8(name).c_str(), utf8(cwd).c_str(), argc - 1);
      for (int i = 1; i < argc; ++i) std::fprintf(f, "\t%s", utf8(argv[i]).c_str());
      std::fprintf(f, "\n");
      std::fclose(f);
    }
  }
  std::wstring status = env(L"VORTALUX_STANDIN_STATUS");
  return status.empty() ? 0 : static_cast<int>(std::wcstol(status.c_str(), nullptr, 10));
}
