// The per-user settings file kalvo.ini.
#pragma once

#include "ProfileFile.h"

#include <QString>

namespace kalvo {

// Opened on a path, read key by key, written key by key; UpdateFile() stores all written keys
// at once, so the file on disk is always either the old or the new complete file. Only the
// written keys are kept: every read and the update stream the file, whatever its size.
class SettingsFile
{
public:
    explicit SettingsFile(QString path);

    const QString& FileName() const { return m_path; }

    // The value in the file as the written keys will leave it.
    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const;
    // The keys of a section with their values, in the order of the file.
    std::vector<std::pair<QString, QString>> ReadSection(const QString& section) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);

    // Raises EWriteError "In <path> kann nicht geschrieben werden" when the file cannot be
    // written. Without a path (no home folder) nothing is stored, silently.
    void UpdateFile();

private:
    QString m_path;
    IniChanges m_changes;
};

} // namespace kalvo
