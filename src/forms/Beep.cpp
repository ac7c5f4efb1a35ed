/*
 * Sounds the system beep and counts each one in a global counter.
 */
#include "Beep.h"

#include <QApplication>

namespace {
int g_beeps = 0;
}

void Beep()
{
    ++g_beeps;
    QApplication::beep();
}

int BeepCount()
{
    return g_beeps;
}
