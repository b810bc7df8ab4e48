// A folder of our own that holds plain files only (frames, scratch files).
#pragma once
#include <string>

// Removes the folder's entries and then the folder. unlink removes a link
// itself, never what it points to; a subfolder stays, and so the folder.
void RemoveFlatFolder(const std::string& folder);
