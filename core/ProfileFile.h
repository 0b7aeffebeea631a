// The profile (INI) file service: our own reader and writer with the rules the program relies on.
//
// - a missing file, section or key reads as the default, and so does anything that is not a
//   regular file (a named pipe, a folder, a device): nothing ever waits for one;
// - section and key names compare without regard to letter case (ASCII);
// - a write replaces the key's value, or appends the key to its section, or appends the section
//   at the end, and keeps every other line of the file as it was;
// - values are read as at most 2047 characters;
// - "\r\n", "\n" and a lone "\r" are read, "\n" is written;
// - a write replaces the whole file atomically and creates missing folders;
// - files of any size are read and written in chunks (IniStream.h), never whole.
#pragma once

#include "IniStream.h"

#include <QString>

#include <functional>
#include <memory>

class QIODevice;

namespace kalvo {

// The per-user application-data folder: $XDG_CONFIG_HOME, else $HOME/.config; empty when there is
// no home at all (then nothing is read or written).
QString AppDataFolder();
// <AppDataFolder>/Quorvath-Software/kalvo/kalvo.ini, built anew at every call.
QString SettingsPath();
// Where a profile file named without a folder goes: <AppDataFolder>/Quorvath-Software.
QString DefaultProfileFolder();
// fileName itself when it names a folder, else the file of that name in DefaultProfileFolder().
QString ResolveProfilePath(const QString& fileName);

// The file at path opened for reading when it is a regular file (also through a symbolic link),
// else null. Opening never waits: a named pipe without a writer reads as no file.
std::unique_ptr<QIODevice> OpenRegularFile(const QString& path);

// Writes the file anew through a temporary file in the same folder, flushed to disk and renamed
// over the old one, keeping its mode; a symbolic link is written through to its target; creates
// missing folders. `write` gets the old file (null when there is none yet) and writes the new
// content into `out`. Refuses anything but a regular file, and a file that is read-only or cannot
// be read. Returns false on any failure, leaving the old file as it was.
using FileWriter = std::function<bool(QIODevice* old, QIODevice& out)>;
bool ReplaceFile(const QString& path, const FileWriter& write);

// One-key reads and writes in the manner of the platform's profile service. fileName may be
// given without a folder (see ResolveProfilePath). Writing raises EWriteError with fileName.
QString ReadProfileString(const QString& fileName, const QString& section, const QString& key,
                          const QString& defaultValue);
void WriteProfileString(const QString& fileName, const QString& section, const QString& key,
                        const QString& value);

} // namespace kalvo
