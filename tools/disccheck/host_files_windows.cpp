/*
 * Reads the host's files through the wide Windows calls, so that names outside the ANSI code page
 * still open. Paths come in as UTF-8 and are widened just before each call; names found go back to
 * UTF-8 and from there to code page 932. Wide and Narrow carry all these conversions, with UTF-16
 * as the middle step.
 */
#include <windows.h>

#include "host_files.h"

static std::wstring Wide(const std::string& text, UINT codePage) {
  // The first call only measures. The length is given explicitly, so n counts no terminating null,
  // and empty text gives 0 and skips the second call.
  int n = MultiByteToWideChar(codePage, 0, text.data(), (int)text.size(), 0, 0);
  std::wstring wide(n, L'\0');
  if (n) MultiByteToWideChar(codePage, 0, text.data(), (int)text.size(), &wide[0], n);
  return wide;
}

// UTF-16 -> the code page; false when a character had no equal there.
static bool Narrow(const std::wstring& wide, UINT codePage, std::string* out) {
  BOOL defaulted = FALSE;
  // For CP_UTF8, WideCharToMultiByte fails if given a used-default flag, so it gets a null pointer
  // and Narrow's result is then true.
  BOOL* flag = codePage == CP_UTF8 ? 0 : &defaulted;
  // Without this flag Windows would quietly substitute a similar-looking character, and the name
  // would no longer be the one on the disc.
  DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  int n = WideCharToMultiByte(codePage, flags, wide.data(), (int)wide.size(), 0, 0, 0, flag);
  out->assign(n, '\0');
  if (n) WideCharToMultiByte(codePage, flags, wide.data(), (int)wide.size(), &(*out)[0], n, 0, flag);
  return !defaulted;
}

static std::wstring HostPath(const std::string& utf8) { return Wide(utf8, CP_UTF8); }

HostKindOf HostKind(const std::string& path) {
  DWORD a = GetFileAttributesW(HostPath(path).c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return kHostMissing;
  return (a & FILE_ATTRIBUTE_DIRECTORY) ? kHostFolder : kHostFile;
}

bool HostList(const std::string& folder, std::vector<HostEntry>* entries) {
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(HostPath(HostJoin(folder, "*")).c_str(), &data);
  // The root of an empty drive has no "." entry, so the search finds nothing there; a folder that
  // exists is therefore reported as an empty list, not as a failure.
  if (h == INVALID_HANDLE_VALUE) return HostKind(folder) == kHostFolder;
  do {
    std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    HostEntry entry;
    Narrow(name, CP_UTF8, &entry.host);
    entry.inCodePage = Cp932FromUtf8(entry.host, &entry.name);
    entry.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entries->push_back(entry);
  } while (FindNextFileW(h, &data));
  FindClose(h);
  return true;
}

FILE* HostOpen(const std::string& path) { return _wfopen(HostPath(path).c_str(), L"rb"); }

long long HostFileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(HostPath(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return -1;
  // The cast comes before the shift because a DWORD has only 32 bits: high 1 and low 0 give
  // 4294967296.
  return (long long)data.nFileSizeHigh << 32 | data.nFileSizeLow;
}

std::string HostJoin(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder + name;
  return folder + "\\" + name;
}

std::string ArgumentAsUtf8(const char* argument) {
  std::string utf8;
  Narrow(Wide(argument, CP_ACP), CP_UTF8, &utf8);
  return utf8;
}

std::string ConsoleText(const std::string& utf8) {
  std::string text;
  // Characters the ANSI code page lacks come out as its default character; the result of Narrow is
  // ignored, since the text is only for display.
  Narrow(Wide(utf8, CP_UTF8), CP_ACP, &text);
  return text;
}

