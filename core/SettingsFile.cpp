/*
 * Pairs the settings path with a buffer of written keys. Reads reopen the file each time and let
 * the buffer override it, writes touch only the buffer, and UpdateFile streams the old file
 * through the buffer into its replacement.
 */
#include "SettingsFile.h"

#include "Errors.h"

#include <QIODevice>

namespace kalvo {

SettingsFile::SettingsFile(QString path) : m_path(std::move(path)) {}

QString SettingsFile::ReadString(const QString& section, const QString& key,
                                 const QString& defaultValue) const
{
    // A missing or non-regular file gives a null device, which the buffer reads as an empty file.
    const auto file = OpenRegularFile(m_path);
    return m_changes.ReadString(file.get(), section, key, defaultValue);
}

std::vector<std::pair<QString, QString>> SettingsFile::ReadSection(const QString& section) const
{
    const auto file = OpenRegularFile(m_path);
    return m_changes.ReadSection(file.get(), section);
}

void SettingsFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    m_changes.WriteString(section, key, value);
}

void SettingsFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void SettingsFile::UpdateFile()
{
    // With no written keys the file is not rewritten at all.
    if (m_changes.IsEmpty() || m_path.isEmpty())
        return;
    if (!ReplaceFile(m_path,
                     [this](QIODevice* old, QIODevice& out) { return m_changes.Apply(old, out); }))
        throw EWriteError(m_path);
    // The buffer is cleared only after a successful replace, so a failed update keeps the written
    // keys.
    m_changes.Clear();
}

} // namespace kalvo
