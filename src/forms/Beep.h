#pragma once
// The warning beep. Beep() sounds the system beep and counts it, so that
// tests can tell whether the program beeped (the offscreen platform makes no
// sound).

void Beep();

// Beeps since the program started.
int BeepCount();
