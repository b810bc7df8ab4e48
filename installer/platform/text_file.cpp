/*
 * Translates between CR LF files and LF text over raw streams. A TextReader refills its buffer in
 * NextRawByte, and ReadTextChar folds line ends on top of that, so callers pull one translated
 * byte at a time. ReadByteFile skips the translation, and WriteText does the reverse for output.
 */
#include "text_file.h"

static const int kCtrlZ = 0x1A;

int OpenTextReader(TextReader* reader, const char* path) {
  reader->stream = Files().Open(path, kOpenRead);
  reader->length = 0;
  reader->position = 0;
  reader->ended = 0;
  return reader->stream != 0;
}

static int NextRawByte(TextReader* reader) {
  // Equal values mean the buffer is used up; both start at 0, so the first call reads. A failed
  // read ends the text just as the end of the file does.
  if (reader->position == reader->length) {
    if (reader->ended) return -1;
    int n = Files().Read(reader->stream, reader->buffer, sizeof reader->buffer);
    if (n <= 0) {
      reader->ended = 1;
      return -1;
    }
    reader->length = n;
    reader->position = 0;
  }
  return reader->buffer[reader->position++];
}

static void PutBack(TextReader* reader) { --reader->position; }

int ReadTextChar(TextReader* reader) {
  int c = NextRawByte(reader);
  if (c == kCtrlZ) {
    reader->ended = 1;
    reader->position = reader->length;
    return -1;
  }
  if (c != '\r') return c;
  // CR CR LF gives CR, then LF: the second CR is put back and pairs with the LF on the next call.
  int next = NextRawByte(reader);
  if (next == '\n') return '\n';
  // A refill may have replaced the buffer, but the byte just read is always
  // the last one taken from it, so stepping back one is safe.
  if (next >= 0) PutBack(reader);
  return '\r';
}

void CloseTextReader(TextReader* reader) {
  if (reader->stream) Files().Close(reader->stream);
  reader->stream = 0;
}

int ReadTextFile(const char* path, char* buffer, int size) {
  TextReader reader;
  if (!OpenTextReader(&reader, path)) return -1;
  int n = 0;
  while (n < size) {
    int c = ReadTextChar(&reader);
    if (c < 0) break;
    buffer[n++] = (char)c;
  }
  CloseTextReader(&reader);
  return n;
}

int ReadByteFile(const char* path, char* buffer, int size) {
  FileStream* stream = Files().Open(path, kOpenRead);
  if (!stream) return -1;
  int n = 0;
  while (n < size) {
    int got = Files().Read(stream, buffer + n, size - n);
    if (got <= 0) break;
    n += got;
  }
  Files().Close(stream);
  return n;
}

int WriteText(FileStream* stream, const char* text) {
  char chunk[512];
  int n = 0;
  int ok = 1;
  for (const char* p = text;; ++p) {
    // Room for two bytes is kept: at n = 509 a LF still adds CR and LF, giving 511, and the chunk
    // is written before the next character.
    if (*p == 0 || n >= (int)sizeof chunk - 2) {
      if (n && Files().Write(stream, chunk, n) != n) ok = 0;
      n = 0;
      if (*p == 0) break;
    }
    if (*p == '\n') chunk[n++] = '\r';
    chunk[n++] = *p;
  }
  return ok;
}
