// The shell's link object (IShellLinkA, IPersistFile) for the Windows program.
#pragma once

void UseWindowsShellLinks();
