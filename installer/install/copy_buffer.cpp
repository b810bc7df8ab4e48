/*
 * Static storage, so the mebibyte takes no stack or heap.
 */
#include "copy_buffer.h"

char CopyBuffer[kCopyBufferSize];
