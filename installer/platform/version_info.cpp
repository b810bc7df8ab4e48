#include "version_info.h"

// Every node: WORD length (bytes, children included), WORD value length
// (UTF-16 units for text, bytes otherwise), WORD type (1 text), the key in
// UTF-16 with its zero, padding to 4 bytes, the value, padding, children.
struct VersionNode {
  const unsigned char* start;
  unsigned length;
  unsigned valueLength;
  unsigned key;       // offset of the key from start
  unsigned keyUnits;  // without the zero
  unsigned value;     // offset of the value
  unsigned children;  // offset of the first child
};

static unsigned Word(const unsigned char* p) { return p[0] | (p[1] << 8); }
static unsigned Aligned(unsigned offset) { return (offset + 3) & ~3u; }

// 0 when the node at start does not fit in room bytes.
static int ReadNode(const unsigned char* start, unsigned room, VersionNode* node) {
  if (room < 6) return 0;
  node->start = start;
  node->length = Word(start);
  node->valueLength = Word(start + 2);
  unsigned type = Word(start + 4);
  if (node->length < 6 || node->length > room) return 0;
  node->key = 6;
  unsigned at = 6;
  while (at + 1 < node->length && Word(start + at) != 0) at += 2;
  if (at + 1 >= node->length) return 0;
  node->keyUnits = (at - 6) / 2;
  node->value = Aligned(at + 2);
  unsigned valueBytes = type == 1 ? node->valueLength * 2 : node->valueLength;
  if (node->value > node->length) node->value = node->length;
  if (valueBytes > node->length - node->value) valueBytes = node->length - node->value;
  node->valueLength = valueBytes;
  node->children = Aligned(node->value + valueBytes);
  if (node->children > node->length) node->children = node->length;
  return 1;
}

static int KeyIs(const VersionNode& node, const char* key) {
  unsigned n = 0;
  for (; key[n]; ++n)
    if (n >= node.keyUnits || Word(node.start + node.key + 2 * n) != (unsigned char)key[n]) return 0;
  return n == node.keyUnits;
}

// The child named key of parent, 0 when none.
static int FindChild(const VersionNode& parent, const char* key, VersionNode* child) {
  for (unsigned at = parent.children; at + 6 <= parent.length; at = Aligned(at + child->length)) {
    if (!ReadNode(parent.start + at, parent.length - at, child)) return 0;
    if (!key || KeyIs(*child, key)) return 1;
  }
  return 0;
}

int VersionInfoString(const void* block, unsigned blockSize, const char* key, unsigned short* out, int size) {
  VersionNode root, strings, table, value;
  if (!block || size < 1 || !ReadNode((const unsigned char*)block, blockSize, &root) ||
      !FindChild(root, "StringFileInfo", &strings))
    return -1;
  // Each language's table in turn, the first that names the key.
  for (unsigned at = strings.children; at + 6 <= strings.length; at = Aligned(at + table.length)) {
    if (!ReadNode(strings.start + at, strings.length - at, &table)) return -1;
    if (!FindChild(table, key, &value)) continue;
    int units = 0;
    for (unsigned i = 0; i + 1 < value.valueLength && units < size - 1; i += 2) {
      unsigned c = Word(value.start + value.value + i);
      if (c == 0) break;
      out[units++] = (unsigned short)c;
    }
    out[units] = 0;
    return units;
  }
  return -1;
}
