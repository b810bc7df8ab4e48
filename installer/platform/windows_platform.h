// Points the platform interfaces (files, processes, message boxes, the
// registry, the code page) at the real Windows implementations.
#pragma once

void UseWindowsPlatform();
