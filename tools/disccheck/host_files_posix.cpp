#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <iconv.h>
#include <sys/stat.h>

#include "host_files.h"

HostKindOf HostKind(const std::string& path) {
  struct stat s;
  if (stat(path.c_str(), &s) != 0) return kHostMissing;
  return S_ISDIR(s.st_mode) ? kHostFolder : kHostFile;
}

bool HostList(const std::string& folder, std::vector<HostEntry>* entries) {
  DIR* d = opendir(folder.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d)) {
    std::string host = e->d_name;
    if (host == "." || host == "..") continue;
    HostEntry entry;
    entry.host = host;
    entry.inCodePage = Cp932FromUtf8(host, &entry.name);
    entry.folder = HostKind(HostJoin(folder, host)) == kHostFolder;
    entries->push_back(entry);
  }
  closedir(d);
  return true;
}

FILE* HostOpen(const std::string& path) { return fopen(path.c_str(), "rb"); }

std::string HostJoin(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

static bool Convert(const char* to, const char* from, const std::string& in, std::string* out) {
  out->clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == (iconv_t)-1) {
    *out = in;
    return false;
  }
  bool whole = true;
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  char buffer[1024];
  while (left > 0) {
    char* dst = buffer;
    size_t room = sizeof buffer;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out->append(buffer, dst - buffer);
    if (r == (size_t)-1 && errno != E2BIG) {
      // A byte sequence the other side lacks: one '?' for it, then go on.
      whole = false;
      out->push_back('?');
      ++src;
      --left;
      while (left > 0 && ((unsigned char)*src & 0xC0) == 0x80 && strcmp(from, "UTF-8") == 0) {
        ++src;
        --left;
      }
    }
  }
  iconv_close(cd);
  return whole;
}

bool Cp932FromUtf8(const std::string& utf8, std::string* cp932) { return Convert("CP932", "UTF-8", utf8, cp932); }
bool Utf8FromCp932(const std::string& cp932, std::string* utf8) { return Convert("UTF-8", "CP932", cp932, utf8); }

bool IsCp932(const std::string& text) {
  std::string utf8;
  return Convert("UTF-8", "CP932", text, &utf8);
}

std::string ArgumentAsUtf8(const char* argument) { return argument; }
std::string ConsoleText(const std::string& utf8) { return utf8; }

