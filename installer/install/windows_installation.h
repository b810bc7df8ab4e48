// Points the installation's window parts (options dialog, progress window,
// shell links) at their Windows implementations.
#pragma once

void UseWindowsInstallation();
