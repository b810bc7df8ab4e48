// The commands of the key plug-in and the work of its window procedure.
#pragma once
#include <stdint.h>

#include "key_queue.h"
#include "key_window_system.h"

// One set per process, zero at load.
extern KeyQueue KeyDownQueue;
extern KeyQueue KeyUpQueue;
// The hooked window's own procedure; 0 until "Init" has hooked a window.
// It keeps its value after the window is gone, so no window is hooked twice.
// Only "Init" stores it, on the window's own thread, so the window procedure
// cannot run between the hook and the store.
extern intptr_t SavedWindowProc;
// The window "Init" hooked, while its procedure is the plug-in's; 0 before,
// and again once WM_DESTROY or UnhookWindow has put its own procedure back.
extern void* HookedWindow;

// A decimal number with an optional leading minus sign, wrapping at 32 bits;
// anything else ends it, so " 5", "+5", "" and "-" give 0.
int32_t ParseKeyNumber(const char* text);

// "Peek", "Init" and "IsDo", recognised by their first four characters.
// Anything else, a null command included, returns 0 and writes nothing.
int32_t RunKeyCommand(const KeyWindowSystem& system, void* window, const char* command,
                      int32_t* answer, int32_t* secondAnswer);

// At unload by FreeLibrary: a window whose procedure is still the plug-in's
// gets its own back. One that another procedure was put over since is left
// alone: that one passes its messages on to the plug-in's, which outlives the
// module and passes them straight on to the window's own.
void UnhookWindow(const KeyWindowSystem& system);

// What the hooked window procedure does after HandleKeyQueueMessage.
enum KeyMessageAction {
  kPassMessageOn = 0,  // call the procedure that the hook replaced
  kSendMessageAgain = 1,  // send the message to the window again (its own procedure is back)
};

// What the hooked window procedure does with each message before it goes
// on: records key-down and key-up codes; on WM_DESTROY puts the window's own
// procedure back, when the plug-in's is still on top, so that the message
// sent again reaches it with its own procedure in place. The window's own
// procedure is called by the hooked procedure itself, never from here: a
// host that frees the plug-in while handling a message returns into code
// that is still there.
KeyMessageAction HandleKeyQueueMessage(const KeyWindowSystem& system, void* window, uint32_t message,
                                       uintptr_t wParam, intptr_t lParam);
