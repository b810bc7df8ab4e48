// Points the platform interfaces at the real Windows implementations.
#pragma once

void UseWindowsPlatform();
