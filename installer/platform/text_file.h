// Text mode as the Windows run-time library does it, done once here so the
// native tests see exactly the bytes the Windows program sees: reading turns
// CR LF into LF (a lone CR stays) and stops at Ctrl-Z; writing turns LF into
// CR LF.
#pragma once
#include "file_system.h"

struct TextReader {
  FileStream* stream;
  unsigned char buffer[4096];
  int length;
  int position;
  int ended;
};

int OpenTextReader(TextReader* reader, const char* path);  // 1 when opened
int ReadTextChar(TextReader* reader);  // next byte, or -1 at the end of the text
void CloseTextReader(TextReader* reader);

// Open, read at most size bytes, close: the translated text for ReadTextFile,
// the bytes as stored for ReadByteFile. The count read, or -1 when the file
// cannot be opened. Nothing is terminated.
int ReadTextFile(const char* path, char* buffer, int size);
int ReadByteFile(const char* path, char* buffer, int size);

// Writes text with every LF as CR LF. 1 when every byte reached the stream.
int WriteText(FileStream* stream, const char* text);
