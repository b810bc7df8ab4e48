// The system's ANSI code page, as the Windows program classifies lead bytes.
#pragma once
#include "code_page.h"

CodePage* WindowsCodePage();
