#pragma once

enum { kCopyBufferSize = 1048576 };

// The one buffer of every file copy in the process; each read asks for all of it.
extern char CopyBuffer[kCopyBufferSize];
