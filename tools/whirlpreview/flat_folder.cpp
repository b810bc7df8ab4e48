/*
 * Empties a folder one level deep, then removes it, without reporting failures.
 */
#include "flat_folder.h"

#include <dirent.h>
#include <string.h>
#include <unistd.h>

#include <vector>

void RemoveFlatFolder(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir != NULL) {
    std::vector<std::string> names;
    // Names are collected before unlinking, because removing entries during readdir may affect
    // what it returns.
    while (const dirent* entry = readdir(dir)) {
      if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
    }
    closedir(dir);
    for (const std::string& name : names) unlink((folder + "/" + name).c_str());
  }
  rmdir(folder.c_str());
}
