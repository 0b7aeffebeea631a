/*
 * Turns a fatal Qt message during start-up into a readable reason, written to stderr and the
 * systemd journal, and then exits with EXIT_FAILURE. BeginPlatformStartup stores argc/argv and the
 * previous message handler in globals, and EndPlatformStartup puts that handler back. Non-fatal
 * messages pass through to the previous handler unchanged. The reason comes from a
 * PlatformEnvironment snapshot: the requested platform, the display variables, and whether a
 * Wayland plugin is found by reading the metadata of the plugin files.
 */
#include "PlatformStartup.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <syslog.h>
#include <systemd/sd-journal.h>

namespace kalvo {

namespace {

// Where Qt looks for platform plugins: its own folder, QT_PLUGIN_PATH and the extra folder.
QStringList PlatformPluginFolders()
{
    QStringList folders;
    // Each variable is split on ':' and empty parts are skipped. QT_QPA_PLATFORM_PLUGIN_PATH names
    // platform folders directly, while QT_PLUGIN_PATH folders get /platforms appended.
    const auto add = [&](const QByteArray& variable, const QString& below) {
        for (const QString& path : QString::fromLocal8Bit(qgetenv(variable)).split(u':'))
            if (!path.isEmpty())
                folders << path + below;
    };
    add("QT_QPA_PLATFORM_PLUGIN_PATH", QString());
    add("QT_PLUGIN_PATH", QStringLiteral("/platforms"));
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    return folders;
}

// The plugin's keys are in its metadata, read without loading it.
bool PlatformPluginInstalled(QStringView key)
{
    for (const QString& folder : PlatformPluginFolders()) {
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
            // A file that is not a plugin yields empty metadata and so no keys.
            const QJsonArray keys = QPluginLoader(file.absoluteFilePath())
                                        .metaData()
                                        .value(u"MetaData")
                                        .toObject()
                                        .value(u"Keys")
                                        .toArray();
            // The match is whole and ignores case: "Wayland" matches, "wayland-egl" does not.
            for (const QJsonValue& k : keys)
                if (k.toString().compare(key, Qt::CaseInsensitive) == 0)
                    return true;
        }
    }
    return false;
}

// Set by BeginPlatformStartup for the handler, which receives no arguments of its own.
int GArgc = 0;
char** GArgv = nullptr;
QtMessageHandler GQtHandler = nullptr;

void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context,
                           const QString& message)
{
    if (type != QtFatalMsg) {
        GQtHandler(type, context, message);
        return;
    }
    const QString reason = PlatformFailureReason(CurrentPlatformEnvironment(GArgc, GArgv));
    const QString text = QStringLiteral("Tarvo Mehrwertsteuer kann nicht starten: ") + reason;
    const QByteArray line = text.toUtf8();
    // The reason comes first, then each non-empty line of Qt's message with its own prefix.
    std::fprintf(stderr, "kalvo: %s\n", line.constData());
    for (const QString& qtLine : message.split(u'\n', Qt::SkipEmptyParts))
        std::fprintf(stderr, "kalvo: Qt: %s\n", qtLine.toUtf8().constData());
    // std::_Exit need not flush stdio buffers, so the text is flushed here.
    std::fflush(stderr);
    // Fields are format/value pairs ended by nullptr. Qt's own text goes into a separate field
    // beside the reason.
    sd_journal_send("MESSAGE=%s", line.constData(), "PRIORITY=%i", LOG_CRIT,
                    "SYSLOG_IDENTIFIER=kalvo", "QT_MESSAGE=%s", message.toUtf8().constData(),
                    nullptr);
    // Not Qt's abort: a missing display is no crash to dump.
    std::_Exit(EXIT_FAILURE);
}

} // namespace

QString PlatformFailureReason(const PlatformEnvironment& environment)
{
    const QString missingWayland =
        QStringLiteral("Qt fehlt das Plugin für Wayland (Paket qt6-wayland).");
    // An explicit request is judged first. "wayland-egl" without the plugin gives the
    // missing-plugin text; "xcb" gives the text naming that platform.
    if (!environment.Requested.isEmpty()) {
        if (environment.Requested.startsWith(u"wayland", Qt::CaseInsensitive) &&
            !environment.WaylandPlugin)
            return missingWayland;
        return QStringLiteral("Qt kann die Plattform „%1“ nicht benutzen.")
            .arg(environment.Requested);
    }
    // Traced without a request: no display at all gives the first text; Wayland alone without the
    // plugin gives the missing-plugin text; both displays with no plugin fall through to the
    // generic text.
    if (!environment.WaylandDisplay && !environment.XDisplay)
        return QStringLiteral(
            "Keine Anzeige erreichbar: weder WAYLAND_DISPLAY noch DISPLAY ist gesetzt.");
    if (environment.WaylandDisplay && !environment.XDisplay && !environment.WaylandPlugin)
        return missingWayland;
    return QStringLiteral("Qt kann die Anzeige nicht benutzen.");
}

PlatformEnvironment CurrentPlatformEnvironment(int argc, char** argv)
{
    PlatformEnvironment environment;
    environment.Requested = QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM"));
    // i + 1 < argc skips a trailing option that has no value. A later option overrides an earlier
    // one and also QT_QPA_PLATFORM.
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-platform" || arg == "--platform")
            environment.Requested = QString::fromLocal8Bit(argv[i + 1]);
    }
    // A variable that is set but empty counts as unset.
    environment.WaylandDisplay = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                                 !qEnvironmentVariableIsEmpty("WAYLAND_SOCKET");
    environment.XDisplay = !qEnvironmentVariableIsEmpty("DISPLAY");
    environment.WaylandPlugin = PlatformPluginInstalled(u"wayland");
    return environment;
}

void BeginPlatformStartup(int argc, char** argv)
{
    GArgc = argc;
    GArgv = argv;
    // The previous handler is kept both for pass-through and for EndPlatformStartup to restore.
    GQtHandler = qInstallMessageHandler(StartupMessageHandler);
}

void EndPlatformStartup()
{
    qInstallMessageHandler(GQtHandler);
}

} // namespace kalvo
