// The shell's icons of the folder tree's top nodes (the desktop, My Computer and each of its
// drives) take tens of milliseconds each to come up the first time, and the tree's path to the
// start folder needs them all. They are asked for on a worker thread from the program's start,
// the very questions the shell file system asks when it makes those folders, so the shell has
// them in its icon cache by then; anything not ready yet is simply made when asked.
#pragma once

void StartTreeIconWarmUp();
// Waits for the thread; both may be called more than once.
void EndTreeIconWarmUp();
