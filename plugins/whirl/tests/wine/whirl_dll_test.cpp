// whirl.dll loaded by a stand-in host under Wine: the frames that reach the
// host are the reference's for the times the host's clock gave, on the
// 32-bit x87, MMX and SSE2 code, and the DLL's image is what hosts expect.
#include <windows.h>
#include <winver.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "whirl_kernels.h"
#include "wine_host.h"
#include "x87_control.h"

namespace {

struct Size {
  int32_t width, height;
};

Transition Clockwise(int32_t duration, std::vector<uint32_t> elapsed) {
  Transition t;
  t.options = "";
  t.duration = duration;
  t.startTime = 0xFFFFFF00u;  // the clock wraps during the transition
  t.elapsed = elapsed;
  t.stopAtCall = 0;
  t.controlWord = 0x037F;  // what a 32-bit mingw program starts with
  t.recordFrames = 1;
  t.stackResidue = -1;
  return t;
}

// Every frame the reference makes for the times up to `duration`, then the
// new picture alone.
void ExpectFrames(const WhirlWindow& w, const std::vector<Picture>& expected, const Outcome& o,
                  const Picture& newPicture) {
  ASSERT_EQ(expected.size(), o.frames.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(0, CountDifferentBytes(w, expected[k].data(), o.frames[k].data())) << "frame " << k;
  }
  EXPECT_EQ(0, CountDifferentBytes(w, newPicture.data(), o.final.data())) << "final copy";
  EXPECT_NE(0, o.result);
}

// whirl.dll with the family it chooses here, and the builds forced to one
// family. The MMX and SSE2 families share their arithmetic.
struct Build {
  const char* dll;
  WhirlFamily family;
  int everyCase;  // the transition's other cases too, not only whole ones
};

TEST(WhirlDll, PlaysTheReferenceFramesOfTheMmxAndSse2Families) {
  ASSERT_EQ(kSse2Family, FastestWhirlFamily());  // every processor these tests run on has SSE2
  const Build builds[] = {
      {WHIRL_DLL, kSse2Family, 1}, {WHIRL_MMX_DLL, kMmxFamily, 0}, {WHIRL_SSE2_DLL, kSse2Family, 0}};
  const Size sizes[] = {{640, 480}, {801, 600}, {641, 481}, {2, 2}};
  uint32_t seed = 100;
  for (const Build& build : builds) {
    for (const Size& size : sizes) {
      SCOPED_TRACE(testing::Message() << build.dll << " " << size.width << " x " << size.height);
      HMODULE whirl = LoadWhirl(build.dll, size.width, size.height);
      ASSERT_TRUE(whirl != NULL);
      const EffectFunction effect = EffectOf(whirl);
      WhirlWindow w;
      MakeWhirlWindow(size.width, size.height, &w);
      const Picture oldPicture = RandomPicture(w, seed++), newPicture = RandomPicture(w, seed++);

      // A whole transition: a frame for every clock reading up to the
      // duration, DexoDoEvents before each, none for 1001.
      const Transition whole = Clockwise(1000, {0, 1, 250, 499, 500, 777, 1000, 1001});
      const Outcome o = PlayTransition(effect, w, oldPicture, newPicture, whole);
      ExpectFrames(w, ReferenceFrames(build.family, w, oldPicture, newPicture, 1000, 0, whole.elapsed, 7), o,
                   newPicture);
      EXPECT_EQ(8, o.doEventsCalls);
      EXPECT_EQ(9, o.clockReads);

      if (size.width != 640) {
        FreeLibrary(whirl);
        continue;
      }
      // It is the integer families' arithmetic, not the x87 family's.
      const std::vector<Picture> fpu =
          ReferenceFrames(kFpuFamily, w, oldPicture, newPicture, 1000, 0, whole.elapsed, 7);
      EXPECT_NE(0, CountDifferentBytes(w, fpu[2].data(), o.frames[2].data()));

      // "l" turns the other way; a null options text is a text without "l".
      Transition mirrored = Clockwise(1000, {0, 300, 700, 1001});
      mirrored.options = "l, and more";
      const Outcome left = PlayTransition(effect, w, oldPicture, newPicture, mirrored);
      ExpectFrames(w, ReferenceFrames(build.family, w, oldPicture, newPicture, 1000, 1, mirrored.elapsed, 3), left,
                   newPicture);
      if (!build.everyCase) {
        FreeLibrary(whirl);
        continue;
      }
      mirrored.options = NULL;
      const Outcome none = PlayTransition(effect, w, oldPicture, newPicture, mirrored);
      const std::vector<Picture> right =
          ReferenceFrames(build.family, w, oldPicture, newPicture, 1000, 0, mirrored.elapsed, 3);
      ExpectFrames(w, right, none, newPicture);
      EXPECT_NE(0, CountDifferentBytes(w, right[1].data(), left.frames[1].data()));

      // The host asks to stop: at once, or after two frames.
      Transition stopped = Clockwise(1000, {0, 250, 500, 750});
      stopped.stopAtCall = 1;
      Outcome o2 = PlayTransition(effect, w, oldPicture, newPicture, stopped);
      ExpectFrames(w, {}, o2, newPicture);
      EXPECT_EQ(1, o2.doEventsCalls);
      stopped.stopAtCall = 3;
      o2 = PlayTransition(effect, w, oldPicture, newPicture, stopped);
      ExpectFrames(w, ReferenceFrames(build.family, w, oldPicture, newPicture, 1000, 0, stopped.elapsed, 2), o2,
                   newPicture);

      // No time to play: only the final copy, not a frame at 0 / 0.
      for (int32_t duration : {0, -7}) {
        o2 = PlayTransition(effect, w, oldPicture, newPicture, Clockwise(duration, {0, 0, 0}));
        ExpectFrames(w, {}, o2, newPicture);
      }

      // An odd duration never reaches the middle: e = 5 of 5 is q = 205.
      const Transition odd = Clockwise(5, {5, 6});
      o2 = PlayTransition(effect, w, oldPicture, newPicture, odd);
      ExpectFrames(w, ReferenceFrames(build.family, w, oldPicture, newPicture, 5, 0, odd.elapsed, 1), o2, newPicture);

      // The frame DC and bitmap are released after a transition. When either
      // cannot be made there are no frames, only the final copy, and what was
      // made is released; the result is 0, as no bitmap was deleted.
      ASSERT_TRUE(CountFrameResources(whirl, NULL));
      o2 = PlayTransition(effect, w, oldPicture, newPicture, odd);
      FrameResources made = FrameResourcesSoFar();
      EXPECT_EQ(1, made.dcsMade);
      EXPECT_EQ(1, made.dcsDeleted);
      EXPECT_EQ(1, made.bitmapsMade);
      EXPECT_EQ(1, made.bitmapsDeleted);
      for (const char* failing : {"CreateCompatibleDC", "CreateDIBSection"}) {
        SCOPED_TRACE(failing);
        ASSERT_TRUE(CountFrameResources(whirl, failing));
        o2 = PlayTransition(effect, w, oldPicture, newPicture, whole);
        EXPECT_EQ(0u, o2.frames.size());
        EXPECT_EQ(0, o2.doEventsCalls);
        EXPECT_EQ(0, CountDifferentBytes(w, newPicture.data(), o2.final.data()));
        EXPECT_EQ(0, o2.result);
        made = FrameResourcesSoFar();
        EXPECT_EQ(made.dcsMade, made.dcsDeleted);
        EXPECT_EQ(0, made.bitmapsMade);
      }
      FreeLibrary(whirl);
    }
  }
}

// The SSE2 family fades both pictures once per fade level: frames of one
// level with other turns reuse the fade, a new level fades again, and so
// does the next transition at the level the last one ended on.
TEST(WhirlDll, TheSse2FamilyFadesAgainForANewLevelOrNewPictures) {
  for (const Size size : {Size{640, 480}, Size{641, 481}}) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    HMODULE whirl = LoadWhirl(WHIRL_SSE2_DLL, size.width, size.height);
    ASSERT_TRUE(whirl != NULL);
    const EffectFunction effect = EffectOf(whirl);
    WhirlWindow w;
    MakeWhirlWindow(size.width, size.height, &w);
    const Picture first[2] = {RandomPicture(w, 7), RandomPicture(w, 8)};
    const Picture second[2] = {RandomPicture(w, 9), RandomPicture(w, 10)};
    // Levels 65, 65 (another half millisecond: other turns), 64.
    const Transition levels = Clockwise(1000, {252, 254, 250, 1001});
    Outcome o = PlayTransition(effect, w, first[0], first[1], levels);
    ExpectFrames(w, ReferenceFrames(kSse2Family, w, first[0], first[1], 1000, 0, levels.elapsed, 3), o, first[1]);
    const Transition again = Clockwise(1000, {250, 1001});
    o = PlayTransition(effect, w, second[0], second[1], again);
    ExpectFrames(w, ReferenceFrames(kSse2Family, w, second[0], second[1], 1000, 0, again.elapsed, 1), o, second[1]);
    FreeLibrary(whirl);
  }
}

TEST(WhirlDll, TheSse2FamilyTakesAStackAlignedTo4Bytes) {
  // A 32-bit host need not keep the stack aligned to 16 bytes; the SSE2
  // code keeps 16-byte vectors on it.
  const Size size = {640, 480};
  for (const char* dll : {WHIRL_SSE2_DLL, WHIRL_DLL}) {
    HMODULE whirl = LoadWhirl(dll, size.width, size.height);
    ASSERT_TRUE(whirl != NULL);
    WhirlWindow w;
    MakeWhirlWindow(size.width, size.height, &w);
    const Picture oldPicture = RandomPicture(w, 300), newPicture = RandomPicture(w, 301);
    Transition t = Clockwise(1000, {0, 333, 500, 1001});
    const std::vector<Picture> expected =
        ReferenceFrames(kSse2Family, w, oldPicture, newPicture, 1000, 0, t.elapsed, 3);
    for (int residue : {0, 4, 8, 12}) {
      SCOPED_TRACE(testing::Message() << dll << " stack pointer " << residue << " past 16 at the call");
      t.stackResidue = residue;
      ExpectFrames(w, expected, PlayTransition(EffectOf(whirl), w, oldPicture, newPicture, t), newPicture);
    }
    FreeLibrary(whirl);
  }
}

// The system as this program sees it through GetProcAddress: without
// IsProcessorFeaturePresent (as the oldest systems), or with it saying no.
enum ProcessorFeatures { kRealFeatures, kNoFeatureFunction, kNoFeatures };
ProcessorFeatures features = kRealFeatures;
FARPROC(WINAPI* systemGetProcAddress)(HMODULE, LPCSTR);  // the real one, while the import is patched

BOOL WINAPI NoProcessorFeature(DWORD) { return FALSE; }

FARPROC WINAPI SystemFunction(HMODULE module, LPCSTR name) {
  const bool asked = HIWORD(name) != 0 && strcmp(name, "IsProcessorFeaturePresent") == 0;
  if (asked && features == kNoFeatureFunction) return NULL;
  if (asked && features == kNoFeatures) return (FARPROC)(void*)&NoProcessorFeature;
  return systemGetProcAddress(module, name);
}

TEST(WhirlDll, TheSse2FamilyOnlyWhereTheSystemSavesItsRegisters) {
  // The family choice as whirl.dll makes it at attach, here in this program.
  HMODULE self = GetModuleHandleA(NULL);
  systemGetProcAddress = &GetProcAddress;
  ASSERT_TRUE(PatchImport(self, "kernel32.dll", "GetProcAddress", (void*)&SystemFunction));
  const struct {
    ProcessorFeatures features;
    WhirlFamily fastest;
  } cases[] = {{kRealFeatures, kSse2Family}, {kNoFeatureFunction, kMmxFamily}, {kNoFeatures, kMmxFamily}};
  for (const auto& c : cases) {
    features = c.features;
    EXPECT_EQ(c.fastest, FastestWhirlFamily()) << "features " << c.features;
    EXPECT_EQ(c.fastest == kSse2Family, WhirlFamilyRuns(kSse2Family)) << "features " << c.features;
    EXPECT_TRUE(WhirlFamilyRuns(kMmxFamily));
  }
  features = kRealFeatures;
  PatchImport(self, "kernel32.dll", "GetProcAddress", (void*)systemGetProcAddress);
}

TEST(WhirlDll, TheX87FamilyIgnoresTheHostsControlWord) {
  // 64-bit (the mingw default), 24-bit (as Direct3D leaves it), 53-bit, and
  // 64-bit rounding toward zero.
  const uint16_t controlWords[] = {0x037F, 0x007F, 0x027F, 0x0F7F};
  const Size sizes[] = {{640, 480}, {641, 481}};
  uint32_t seed = 200;
  for (const Size& size : sizes) {
    HMODULE whirl = LoadWhirl(WHIRL_FPU_DLL, size.width, size.height);
    ASSERT_TRUE(whirl != NULL);
    WhirlWindow w;
    MakeWhirlWindow(size.width, size.height, &w);
    const Picture oldPicture = RandomPicture(w, seed++), newPicture = RandomPicture(w, seed++);
    Transition t = Clockwise(1000, {0, 1, 250, 500, 777, 1000, 1001});
    const std::vector<Picture> expected = ReferenceFrames(kFpuFamily, w, oldPicture, newPicture, 1000, 0, t.elapsed, 6);
    const std::vector<Picture> mmx = ReferenceFrames(kMmxFamily, w, oldPicture, newPicture, 1000, 0, t.elapsed, 6);
    ASSERT_NE(0, CountDifferentBytes(w, expected[2].data(), mmx[2].data()));
    for (uint16_t word : controlWords) {
      SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << " control word 0x" << std::hex << word);
      t.controlWord = word;
      const Outcome o = PlayTransition(EffectOf(whirl), w, oldPicture, newPicture, t);
      ExpectFrames(w, expected, o, newPicture);
      // The host gets its own word back, in its callbacks and after the call.
      for (uint16_t seen : o.controlWordsSeen) EXPECT_EQ(word, seen);
      EXPECT_EQ(word, o.controlWordAfter);
    }
    FreeLibrary(whirl);
  }
}

// The keys and texts of a version resource's string tables.
struct VersionBlock {
  std::wstring key, text;
  std::vector<VersionBlock> children;
};

size_t Align4(size_t n) { return (n + 3) & ~(size_t)3; }

void ParseVersionBlock(const uint8_t* block, VersionBlock* out) {
  const WORD length = *(const WORD*)block, valueLength = *(const WORD*)(block + 2), type = *(const WORD*)(block + 4);
  out->key = (const wchar_t*)(block + 6);
  size_t offset = Align4(6 + 2 * (out->key.size() + 1));
  if (type == 1 && valueLength > 0) out->text = (const wchar_t*)(block + offset);
  offset = Align4(offset + (type == 1 ? 2 * valueLength : valueLength));
  while (offset + 6 <= length) {
    const WORD childLength = *(const WORD*)(block + offset);
    if (childLength == 0) break;
    out->children.emplace_back();
    ParseVersionBlock(block + offset, &out->children.back());
    offset = Align4(offset + childLength);
  }
}

int LoadsInChildHost(const char* hostProgram) {
  std::string command = std::string("\"") + hostProgram + "\" \"" + WHIRL_DLL + "\"";
  STARTUPINFOA startup;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessA(NULL, &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return (int)code;
}

TEST(WhirlDll, AttachAndImage) {
  // Windows outside what the tables and kernels can serve are refused.
  const Size refused[] = {{1, 1}, {1, 600}, {600, 1}, {1000, 600}, {802, 600}, {4, 6}};
  for (const Size& size : refused) {
    HMODULE whirl = LoadWhirl(WHIRL_DLL, size.width, size.height);
    EXPECT_TRUE(whirl == NULL) << size.width << " x " << size.height;
    if (whirl) FreeLibrary(whirl);
  }
  const Size accepted[] = {{801, 600}, {2, 2}, {3, 2}, {480, 480}};
  for (const Size& size : accepted) {
    HMODULE whirl = LoadWhirl(WHIRL_DLL, size.width, size.height);
    EXPECT_TRUE(whirl != NULL) << size.width << " x " << size.height;
    if (whirl) FreeLibrary(whirl);
  }
  // Hosts without one or both of the host functions (exit code 2: refused).
  EXPECT_EQ(2, LoadsInChildHost(WHIRL_HOST_WITHOUT_FUNCTIONS));
  EXPECT_EQ(2, LoadsInChildHost(WHIRL_HOST_WITHOUT_DO_EVENTS));
  EXPECT_EQ(2, LoadsInChildHost(WHIRL_HOST_WITHOUT_WINDOW_SIZE));
  EXPECT_EQ(1, LoadsInChildHost(WHIRL_HOST_WITH_BOTH));

  // Exports: Effect alone, by name, at ordinal 1.
  HMODULE whirl = LoadWhirl(WHIRL_DLL, 640, 480);
  ASSERT_TRUE(whirl != NULL);
  const uint8_t* base = (const uint8_t*)whirl;
  const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + ((const IMAGE_DOS_HEADER*)base)->e_lfanew);
  const IMAGE_EXPORT_DIRECTORY* exports =
      (const IMAGE_EXPORT_DIRECTORY*)(base +
                                      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT].VirtualAddress);
  EXPECT_EQ(1u, exports->Base);
  EXPECT_EQ(1u, exports->NumberOfFunctions);
  ASSERT_EQ(1u, exports->NumberOfNames);
  EXPECT_STREQ("Effect", (const char*)(base + *(const DWORD*)(base + exports->AddressOfNames)));
  EXPECT_TRUE(GetProcAddress(whirl, "Effect") != NULL);
  EXPECT_EQ((void*)GetProcAddress(whirl, "Effect"), (void*)GetProcAddress(whirl, MAKEINTRESOURCEA(1)));

  // Imports: system DLLs only, no compiler run-time DLL.
  const std::set<std::string> allowed = {"KERNEL32.DLL", "GDI32.DLL", "WINMM.DLL", "MSVCRT.DLL"};
  const IMAGE_DATA_DIRECTORY imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (const IMAGE_IMPORT_DESCRIPTOR* d = (const IMAGE_IMPORT_DESCRIPTOR*)(base + imports.VirtualAddress); d->Name;
       ++d) {
    std::string name = (const char*)(base + d->Name);
    for (char& c : name) c = (char)toupper((unsigned char)c);
    EXPECT_EQ(1u, allowed.count(name)) << name;
  }
  FreeLibrary(whirl);

  // Version information: exactly these entries, in table 041104B0.
  const DWORD size = GetFileVersionInfoSizeA(WHIRL_DLL, NULL);
  ASSERT_NE(0u, size);
  std::vector<uint8_t> data(size);
  ASSERT_TRUE(GetFileVersionInfoA(WHIRL_DLL, 0, size, data.data()));
  VersionBlock root;
  ParseVersionBlock(data.data(), &root);
  const VersionBlock* strings = NULL;
  for (const VersionBlock& child : root.children) {
    if (child.key == L"StringFileInfo") strings = &child;
  }
  ASSERT_TRUE(strings != NULL);
  ASSERT_EQ(1u, strings->children.size());
  const VersionBlock& table = strings->children[0];
  EXPECT_TRUE(table.key == L"041104B0");
  std::vector<std::pair<std::wstring, std::wstring>> entries;
  for (const VersionBlock& entry : table.children) entries.emplace_back(entry.key, entry.text);
  const std::vector<std::pair<std::wstring, std::wstring>> expected = {
      {L"Comments", L"渦を生じさせながらクロスフェードを行います"},
      {L"FileVersion", L"0.0"},
      {L"InternalName", L"whirl"},
      {L"OriginalFilename", L"whirl.dll"},
      {L"ProductVersion", L"0.0"}};
  EXPECT_TRUE(entries == expected);
}

}  // namespace
