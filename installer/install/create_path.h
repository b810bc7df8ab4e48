#pragma once

// Creates every missing folder along the path, a part at a time. 1 when the
// walk reached the end of the path, 0 at the first part that neither exists
// nor can be created (folders made before it stay).
int CreatePath(const char* path);
