// When the window system cannot be used at start. Qt then aborts with a message on stderr, which
// nobody sees of a program started from the desktop menu; here the user gets the reason on stderr
// and in the journal, and the program ends with exit code 1.
#pragma once

#include <QString>

namespace kalvo {

struct PlatformEnvironment
{
    QString Requested; // the platform asked for (-platform, QT_QPA_PLATFORM); empty: Qt's choice
    bool WaylandDisplay = false; // WAYLAND_DISPLAY or WAYLAND_SOCKET is set
    bool XDisplay = false;       // DISPLAY is set
    bool WaylandPlugin = false;  // Qt's Wayland platform plugin is installed
};

// Why the window system cannot be used, as the user should read it.
QString PlatformFailureReason(const PlatformEnvironment& environment);

// This process's environment.
PlatformEnvironment CurrentPlatformEnvironment(int argc, char** argv);

// From BeginPlatformStartup (before the application object) to EndPlatformStartup (after it), a
// fatal failure of Qt ends the program with the reason on stderr and in the journal.
void BeginPlatformStartup(int argc, char** argv);
void EndPlatformStartup();

} // namespace kalvo
