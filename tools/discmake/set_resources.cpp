// set_resources.exe PROGRAM.exe RESOURCES.res
// Puts the resources of a compiled resource file (windres -O res) into a
// program through Windows' own resource update: every resource type the
// file holds replaces all of that type in the program (so an icon of fewer
// sizes leaves none of the old ones behind), then the header's checksum is
// made anew. discmake runs it under Wine to give a studio's installer its
// version information, icon and manifest. Exit code 0 done, 1 failed.
#include <windows.h>
#include <imagehlp.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace {

struct Resource {
  std::wstring type, name;  // "#16" style for numbers
  WORD language;
  std::string data;
};

// A type or name in a .res header: 0xFFFF and a number, or a zero-ended
// UTF-16 string. Numbers become "#n", as the resource functions take them.
bool ReadId(const std::string& bytes, size_t* at, size_t end, std::wstring* id) {
  if (*at + 2 > end) return false;
  const unsigned char* p = (const unsigned char*)bytes.data() + *at;
  if (p[0] == 0xFF && p[1] == 0xFF) {
    if (*at + 4 > end) return false;
    *id = L"#" + std::to_wstring(p[2] | (p[3] << 8));
    *at += 4;
    return true;
  }
  id->clear();
  for (;; *at += 2) {
    if (*at + 2 > end) return false;
    p = (const unsigned char*)bytes.data() + *at;
    wchar_t c = (wchar_t)(p[0] | (p[1] << 8));
    if (!c) break;
    id->push_back(c);
  }
  *at += 2;
  return true;
}

DWORD Dword(const std::string& bytes, size_t at) {
  const unsigned char* p = (const unsigned char*)bytes.data() + at;
  return p[0] | (p[1] << 8) | (p[2] << 16) | ((DWORD)p[3] << 24);
}

bool ReadResFile(const wchar_t* path, std::vector<Resource>* out) {
  FILE* f = _wfopen(path, L"rb");
  if (!f) return false;
  std::string bytes;
  char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  fclose(f);
  for (size_t at = 0; at + 8 <= bytes.size();) {
    DWORD dataSize = Dword(bytes, at), headerSize = Dword(bytes, at + 4);
    size_t end = at + headerSize;
    if (headerSize < 16 || end > bytes.size() || dataSize > bytes.size() - end) return false;
    Resource r;
    size_t p = at + 8;
    if (!ReadId(bytes, &p, end, &r.type) || !ReadId(bytes, &p, end, &r.name)) return false;
    p = (p + 3) & ~(size_t)3;
    if (p + 16 > end) return false;
    r.language = (WORD)(Dword(bytes, p + 4) >> 16);
    r.data = bytes.substr(end, dataSize);
    // The file opens with an empty entry (type and name 0).
    if (!(dataSize == 0 && r.type == L"#0")) out->push_back(r);
    at = (end + dataSize + 3) & ~(size_t)3;
  }
  return true;
}

LPCWSTR AsId(const std::wstring& id) {
  return id[0] == L'#' ? MAKEINTRESOURCEW(_wtoi(id.c_str() + 1)) : id.c_str();
}

std::wstring FromId(LPCWSTR id) { return IS_INTRESOURCE(id) ? L"#" + std::to_wstring((ULONG_PTR)id) : id; }

struct Present {
  std::wstring type, name;
  WORD language;
};

BOOL CALLBACK OnLanguage(HMODULE, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR list) {
  ((std::vector<Present>*)list)->push_back(Present{FromId(type), FromId(name), language});
  return TRUE;
}

BOOL CALLBACK OnName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR list) {
  EnumResourceLanguagesW(module, type, name, OnLanguage, list);
  return TRUE;
}

int Fail(const char* what) {
  fprintf(stderr, "set_resources: %s (error %lu)\n", what, GetLastError());
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: set_resources PROGRAM.exe RESOURCES.res\n");
    return 1;
  }
  std::vector<Resource> wanted;
  if (!ReadResFile(argv[2], &wanted) || wanted.empty()) return Fail("the resource file cannot be read");

  // What the program holds of the types to be replaced.
  std::vector<Present> present;
  HMODULE module = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return Fail("the program cannot be read");
  std::vector<std::wstring> types;
  for (const Resource& r : wanted) {
    bool seen = false;
    for (const std::wstring& t : types) seen = seen || t == r.type;
    if (!seen) types.push_back(r.type);
  }
  for (const std::wstring& t : types) EnumResourceNamesW(module, AsId(t), OnName, (LONG_PTR)&present);
  FreeLibrary(module);

  HANDLE update = BeginUpdateResourceW(argv[1], FALSE);
  if (!update) return Fail("the program cannot be opened for a resource update");
  for (const Present& p : present)
    if (!UpdateResourceW(update, AsId(p.type), AsId(p.name), p.language, nullptr, 0)) {
      EndUpdateResourceW(update, TRUE);
      return Fail("an old resource cannot be removed");
    }
  for (Resource& r : wanted)
    if (!UpdateResourceW(update, AsId(r.type), AsId(r.name), r.language, &r.data[0], (DWORD)r.data.size())) {
      EndUpdateResourceW(update, TRUE);
      return Fail("a resource cannot be added");
    }
  if (!EndUpdateResourceW(update, FALSE)) return Fail("the program cannot be written");

  // The header's checksum, of the file as it now is.
  HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail("the program cannot be opened again");
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
  void* view = mapping ? MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0) : nullptr;
  DWORD oldSum = 0, newSum = 0;
  IMAGE_NT_HEADERS* headers =
      view ? CheckSumMappedFile(view, GetFileSize(file, nullptr), &oldSum, &newSum) : nullptr;
  if (headers) headers->OptionalHeader.CheckSum = newSum;
  bool written = headers && FlushViewOfFile(view, 0);
  if (view) UnmapViewOfFile(view);
  if (mapping) CloseHandle(mapping);
  CloseHandle(file);
  return written ? 0 : Fail("the program's checksum cannot be written");
}
