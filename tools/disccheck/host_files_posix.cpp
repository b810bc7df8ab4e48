/*
 * Reads the host's files through POSIX calls, with paths passed on as the bytes they are, taken to
 * be UTF-8. Listing a folder joins each name to its path and asks for its kind, so links are
 * followed there as everywhere else.
 */
#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include "host_files.h"

HostKindOf HostKind(const std::string& path) {
  struct stat s;
  // stat follows links: a link to a folder counts as a folder, and a link whose target is gone
  // counts as missing.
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
    // A name that code page 932 cannot hold is still listed, with '?' in name and the flag false;
    // host keeps the real name for opening it.
    entry.inCodePage = Cp932FromUtf8(host, &entry.name);
    entry.folder = HostKind(HostJoin(folder, host)) == kHostFolder;
    entries->push_back(entry);
  }
  closedir(d);
  return true;
}

FILE* HostOpen(const std::string& path) { return fopen(path.c_str(), "rb"); }

long long HostFileSize(const std::string& path) {
  struct stat s;
  if (stat(path.c_str(), &s) != 0 || S_ISDIR(s.st_mode)) return -1;
  return (long long)s.st_size;
}

std::string HostJoin(const std::string& folder, const std::string& name) {
  // An empty folder yields the bare name, not "/name", which would point at the root.
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string ArgumentAsUtf8(const char* argument) { return argument; }
std::string ConsoleText(const std::string& utf8) { return utf8; }

