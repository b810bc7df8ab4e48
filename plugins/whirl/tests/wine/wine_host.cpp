/*
 * Plays a transition of a loaded DLL against scripted conditions and records what it does.
 * LoadWhirl stores the window size, loads the DLL and redirects its clock import. PlayTransition
 * then fills the single shared host state, calls the effect and collects the outcome. In between,
 * the DLL calls back into the clock and the two exported functions, which read and update that
 * same state, so one transition can run at a time. CountFrameResources is an optional step between
 * loading and playing that swaps in counting GDI wrappers.
 */
#include "wine_host.h"

#include <string.h>

#include "x87_control.h"

namespace {
// The callbacks take no context argument, so what they need lives in this one global. The
// destination pointer refers to a bitmap local to PlayTransition and is valid only during that
// call.
struct HostState {
  int32_t width, height;
  std::vector<uint32_t> clock;
  int clockReads;
  int doEventsCalls;
  int stopAtCall;
  int recordFrames;
  const uint8_t* destination;
  size_t destinationBytes;
  std::vector<Picture> seen;
  std::vector<uint16_t> controlWords;
} host;

// Each read moves one entry along the script, and reads past its end repeat the last entry. With
// 20 entries of 500 and one of 1001 after the start time, reads 1 to 20 give 500 and read 21
// onwards gives 1001, counting from 0. The script must hold at least one entry, which
// PlayTransition ensures.
DWORD WINAPI HostClock() {
  const size_t read = (size_t)host.clockReads++;
  return host.clock[read < host.clock.size() ? read : host.clock.size() - 1];
}

}  // namespace

int PatchImport(HMODULE module, const char* dllName, const char* function, void* replacement) {
  uint8_t* base = (uint8_t*)module;
  const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + ((const IMAGE_DOS_HEADER*)base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (const IMAGE_IMPORT_DESCRIPTOR* d = (const IMAGE_IMPORT_DESCRIPTOR*)(base + imports.VirtualAddress); d->Name;
       ++d) {
    if (lstrcmpiA((const char*)(base + d->Name), dllName) != 0) continue;
    // The loader overwrites the FirstThunk array with function addresses, so names have to come
    // from the parallel OriginalFirstThunk array. Both pointers advance together to keep a name
    // matched to its slot.
    const IMAGE_THUNK_DATA* names = (const IMAGE_THUNK_DATA*)(base + d->OriginalFirstThunk);
    IMAGE_THUNK_DATA* slots = (IMAGE_THUNK_DATA*)(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const IMAGE_IMPORT_BY_NAME* byName = (const IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData);
      if (strcmp((const char*)byName->Name, function) != 0) continue;
      DWORD protection;
      // The import table may sit in a read-only page, so it is made writable for the store and
      // then given its former protection back.
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
      slots->u1.Function = (ULONG_PTR)replacement;
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
      return 1;
    }
  }
  return 0;
}

namespace {
const char* failingCall;
FrameResources resources;

// Only the DLL's import slot is patched, so the call below reaches the real GDI function and does
// not recurse.
HDC WINAPI CountedCreateCompatibleDC(HDC dc) {
  if (failingCall != NULL && strcmp(failingCall, "CreateCompatibleDC") == 0) return NULL;
  HDC made = CreateCompatibleDC(dc);
  resources.dcsMade += made != NULL;
  return made;
}

HBITMAP WINAPI CountedCreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                       DWORD offset) {
  if (failingCall != NULL && strcmp(failingCall, "CreateDIBSection") == 0) return NULL;
  HBITMAP made = CreateDIBSection(dc, info, usage, bits, section, offset);
  resources.bitmapsMade += made != NULL;
  return made;
}

BOOL WINAPI CountedDeleteDC(HDC dc) {
  const BOOL deleted = DeleteDC(dc);
  resources.dcsDeleted += deleted != 0;
  return deleted;
}

BOOL WINAPI CountedDeleteObject(HGDIOBJ object) {
  const BOOL deleted = DeleteObject(object);
  resources.bitmapsDeleted += deleted != 0;
  return deleted;
}
}  // namespace

// Restarts the counts and returns 1 only if all four imports were patched, stopping at the first
// that is not found. The failing name is kept as a pointer, so the string must outlive the calls
// it affects.
int CountFrameResources(HMODULE whirl, const char* failing) {
  failingCall = failing;
  memset(&resources, 0, sizeof resources);
  return PatchImport(whirl, "gdi32.dll", "CreateCompatibleDC", (void*)&CountedCreateCompatibleDC) &&
         PatchImport(whirl, "gdi32.dll", "CreateDIBSection", (void*)&CountedCreateDIBSection) &&
         PatchImport(whirl, "gdi32.dll", "DeleteDC", (void*)&CountedDeleteDC) &&
         PatchImport(whirl, "gdi32.dll", "DeleteObject", (void*)&CountedDeleteObject);
}

FrameResources FrameResourcesSoFar() { return resources; }

extern "C" __declspec(dllexport) void __cdecl DexoGetWindowSize(int32_t* width, int32_t* height) {
  *width = host.width;
  *height = host.height;
}

extern "C" __declspec(dllexport) int32_t __cdecl DexoDoEvents(void) {
  if (host.recordFrames) {
    host.controlWords.push_back(ReadX87ControlWord());
    // GDI may batch drawing calls, so they are flushed before the bitmap's memory is read
    // directly.
    GdiFlush();
    host.seen.push_back(Picture(host.destination, host.destination + host.destinationBytes));
  }
  // The count is raised before the comparison, so the first call is 1 and a stopAtCall of 0 does
  // not match.
  return ++host.doEventsCalls == host.stopAtCall;
}

DibPicture::DibPicture(int32_t width, int32_t height) {
  BITMAPINFO info;
  memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = NULL;
  dc_ = CreateCompatibleDC(NULL);
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, NULL, 0);
  previous_ = SelectObject(dc_, bitmap_);
  bits_ = (uint8_t*)bits;
}

DibPicture::~DibPicture() {
  // A bitmap must not be deleted while selected into a DC, so the original object goes back first.
  SelectObject(dc_, previous_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

// CallWithStackResidue(function, arguments, below): calls a cdecl function
// of eight 32-bit arguments with the stack pointer `below` bytes under a
// 16-byte boundary at the call, as a host that keeps only 4-byte alignment
// may call it.
extern "C" int32_t CallWithStackResidue(EffectFunction function, const uint32_t* arguments, uint32_t below);
// The eight pushes take 32 bytes, which leaves the stack pointer modulo 16 as the subtraction set
// it. The stack pointer is restored from ebp, which undoes the variable adjustment and drops the
// arguments together.
__asm__(
    ".text\n"
    ".globl _CallWithStackResidue\n"
    "_CallWithStackResidue:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %esi\n"
    "  movl 8(%ebp), %eax\n"
    "  movl 12(%ebp), %esi\n"
    "  andl $-16, %esp\n"
    "  subl 16(%ebp), %esp\n"
    "  pushl 28(%esi)\n"
    "  pushl 24(%esi)\n"
    "  pushl 20(%esi)\n"
    "  pushl 16(%esi)\n"
    "  pushl 12(%esi)\n"
    "  pushl 8(%esi)\n"
    "  pushl 4(%esi)\n"
    "  pushl (%esi)\n"
    "  call *%eax\n"
    "  leal -4(%ebp), %esp\n"
    "  popl %esi\n"
    "  popl %ebp\n"
    "  ret\n");

static int32_t CallEffect(EffectFunction effect, int stackResidue, HDC destination, HDC finalDc,
                          const uint8_t* oldPixels, const uint8_t* newPixels, const char* options, int32_t duration) {
  if (stackResidue < 0) return effect(destination, 0, finalDc, oldPixels, newPixels, 0, options, duration);
  const uint32_t arguments[8] = {(uint32_t)destination, 0, (uint32_t)finalDc, (uint32_t)oldPixels,
                                 (uint32_t)newPixels,   0, (uint32_t)options, (uint32_t)duration};
  // Turns the wanted remainder into a distance below the boundary: 4 becomes 12, 12 becomes 4, and
  // the mask turns 16 into 0 for a remainder of 0.
  return CallWithStackResidue(effect, arguments, (uint32_t)(16 - stackResidue) & 15);
}

HMODULE LoadWhirl(const char* path, int32_t width, int32_t height) {
  // The size is stored before loading so that it is already there if the DLL asks for it while
  // being attached.
  host.width = width;
  host.height = height;
  HMODULE whirl = LoadLibraryA(path);
  if (whirl != NULL && !PatchImport(whirl, "winmm.dll", "timeGetTime", (void*)&HostClock)) {
    FreeLibrary(whirl);
    return NULL;
  }
  return whirl;
}

EffectFunction EffectOf(HMODULE whirl) { return (EffectFunction)(void*)GetProcAddress(whirl, "Effect"); }

Outcome PlayTransition(EffectFunction effect, const WhirlWindow& w, const Picture& oldPicture,
                       const Picture& newPicture, const Transition& t) {
  const size_t bytes = (size_t)w.geometry.L * w.height;
  DibPicture destination(w.width, w.height), final(w.width, w.height);
  // A known non-zero fill makes pixels that the effect leaves untouched distinguishable from
  // zeroed ones.
  memset(destination.bits(), 0x5A, bytes);
  memcpy(final.bits(), newPicture.data(), bytes);
  host.destination = destination.bits();
  host.destinationBytes = bytes;
  host.clock.assign(1, t.startTime);
  // The sum is unsigned and wraps at 32 bits as timeGetTime does: a start of 0xFFFFFFF0 plus 500
  // reads as 484.
  for (uint32_t e : t.elapsed) host.clock.push_back(t.startTime + e);
  host.clockReads = 0;
  host.doEventsCalls = 0;
  host.stopAtCall = t.stopAtCall;
  host.recordFrames = t.recordFrames;
  host.seen.clear();
  host.controlWords.clear();

  Outcome o;
  const uint16_t saved = ReadX87ControlWord();
  WriteX87ControlWord(t.controlWord);
  o.result = CallEffect(effect, t.stackResidue, destination.dc(), final.dc(), oldPicture.data(), final.bits(),
                        t.options, t.duration);
  // Read before the caller's own control word is put back, so that it shows what the effect left
  // behind.
  o.controlWordAfter = ReadX87ControlWord();
  WriteX87ControlWord(saved);
  GdiFlush();
  // The copy from the first DexoDoEvents call is dropped, so three recorded calls give two frames,
  // while controlWordsSeen keeps all three entries. The emptiness check keeps begin() + 1 valid
  // when nothing was recorded.
  if (!host.seen.empty()) o.frames.assign(host.seen.begin() + 1, host.seen.end());
  o.final.assign(destination.bits(), destination.bits() + bytes);
  o.doEventsCalls = host.doEventsCalls;
  o.clockReads = host.clockReads;
  o.controlWordsSeen = host.controlWords;
  return o;
}

std::vector<Picture> ReferenceFrames(WhirlFamily family, const WhirlWindow& w, const Picture& oldPicture,
                                     const Picture& newPicture, int32_t duration, int counterClockwise,
                                     const std::vector<uint32_t>& elapsed, size_t count) {
  std::vector<Picture> frames;
  // One buffer is carried through the loop, so each step starts from the previous frame's pixels.
  // Frames must therefore be produced in order from the first, even if only a later one is of
  // interest.
  Picture frame = FilledPicture(w, 0);
  for (size_t k = 0; k < count && k < elapsed.size(); ++k) {
    FrameTables tables;
    MakeFrameTables(elapsed[k], duration, counterClockwise, family, &tables);
    RunReference(family, w, tables, &frame, newPicture, oldPicture);
    frames.push_back(frame);
  }
  return frames;
}
