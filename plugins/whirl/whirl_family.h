// The kernel families: the same frames by different arithmetic and
// instruction sets. One is chosen when the plug-in is attached.
#pragma once

enum WhirlFamily { kFpuFamily = 0, kMmxFamily = 1, kSse2Family = 2 };
const int kWhirlFamilyCount = 3;
