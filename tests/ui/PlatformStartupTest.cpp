// Why the program cannot start when Qt cannot use the window system.
#include "ui/PlatformStartup.h"

#include <gtest/gtest.h>

using namespace kalvo;

// Each row pairs a PlatformEnvironment with the reason PlatformFailureReason must give for it. The
// first member is the requested platform name, empty when none was asked for.
TEST(PlatformFailureReason, NamesWhatIsMissing)
{
    const QString noDisplay =
        QStringLiteral("Keine Anzeige erreichbar: weder WAYLAND_DISPLAY noch DISPLAY ist gesetzt.");
    const QString noPlugin = QStringLiteral("Qt fehlt das Plugin für Wayland (Paket qt6-wayland).");
    const QString unusable = QStringLiteral("Qt kann die Anzeige nicht benutzen.");
    // With nothing requested, the rows with the first two flags clear expect the missing-display
    // reason whatever the last flag is. A requested name appears quoted in the reason when the
    // last flag is set, and for the xcb row.
    const struct
    {
        PlatformEnvironment Environment;
        QString Reason;
    } cases[] = {
        {{{}, false, false, true}, noDisplay},
        {{{}, false, false, false}, noDisplay},
        {{{}, true, false, false}, noPlugin}, // a Wayland session without XWayland
        {{{}, true, true, false}, unusable},  // Qt falls back to X11, which failed too
        {{{}, true, false, true}, unusable},
        {{{}, false, true, true}, unusable},
        {{QStringLiteral("wayland"), true, true, false}, noPlugin},
        {{QStringLiteral("wayland-egl"), true, false, false}, noPlugin},
        {{QStringLiteral("wayland"), true, false, true},
         QStringLiteral("Qt kann die Plattform „wayland“ nicht benutzen.")},
        {{QStringLiteral("xcb"), false, false, false},
         QStringLiteral("Qt kann die Plattform „xcb“ nicht benutzen.")},
    };
    for (const auto& c : cases) {
        const PlatformEnvironment& e = c.Environment;
        // std::to_string takes each bool as an int, so a flag prints as 0 or 1. With an empty
        // requested name, a failing row reads " wayland=1 x=0 plugin=0".
        SCOPED_TRACE(e.Requested.toStdString() + " wayland=" + std::to_string(e.WaylandDisplay) +
                     " x=" + std::to_string(e.XDisplay) +
                     " plugin=" + std::to_string(e.WaylandPlugin));
        EXPECT_EQ(PlatformFailureReason(e), c.Reason);
    }
}
