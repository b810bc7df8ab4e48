// Writing the disc folders: files hard-linked from the game where the file
// system allows (copied otherwise, or always with --copy), the files
// discmake makes written with one fixed time, so that the same input gives
// the same discs and images.
#pragma once
#include <string>

// The time every file and folder discmake makes carries: SOURCE_DATE_EPOCH
// when set, else 2000-01-01 00:00 UTC.
long long FixedTime();

// Puts the host file `from` at `to`: a hard link unless copy is set or the
// file system refuses one, else a copy with the fixed time. *linked tells
// which.
bool PlaceFile(const std::string& from, const std::string& to, bool copy, bool* linked, std::string* error);
bool WriteFileBytes(const std::string& path, const std::string& bytes, std::string* error);
bool MakeFolder(const std::string& path, std::string* error);
// Gives the folder tree's folders the fixed time (its files keep theirs).
bool FixFolderTimes(const std::string& root, std::string* error);

// The title picture as the installer shows it: any picture ImageMagick
// reads, fitted into 256 x 256 keeping its aspect, centred on black, as an
// uncompressed 24-bit Windows bitmap.
bool TitleBitmap(const std::string& picture, std::string* bmp, std::string* error);

// An ISO 9660 image of the folder with Joliet names (so Windows shows the
// Japanese ones), through xorriso, with the fixed time on every file.
bool MakeIsoImage(const std::string& folder, const std::string& iso, const std::string& volume, std::string* error);

// A line on stderr that says how far long work is, redrawn in place on a
// terminal, at most every 200 ms.
class ProgressLine {
 public:
  explicit ProgressLine(bool shown);
  void Show(const std::string& text, bool force = false);
  void Done();

 private:
  bool shown_, terminal_, dirty_ = false;
  long long lastMs_ = 0;
};
