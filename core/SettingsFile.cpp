#include "SettingsFile.h"

#include "Errors.h"

#include <QIODevice>

namespace kalvo {

SettingsFile::SettingsFile(QString path) : FPath(std::move(path)) {}

QString SettingsFile::ReadString(const QString& section, const QString& key,
                                 const QString& defaultValue) const
{
    const auto file = OpenRegularFile(FPath);
    return FChanges.ReadString(file.get(), section, key, defaultValue);
}

std::vector<std::pair<QString, QString>> SettingsFile::ReadSection(const QString& section) const
{
    const auto file = OpenRegularFile(FPath);
    return FChanges.ReadSection(file.get(), section);
}

void SettingsFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    FChanges.WriteString(section, key, value);
}

void SettingsFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void SettingsFile::UpdateFile()
{
    if (FChanges.IsEmpty() || FPath.isEmpty())
        return;
    if (!ReplaceFile(FPath,
                     [this](QIODevice* old, QIODevice& out) { return FChanges.Apply(old, out); }))
        throw EWriteError(FPath);
    FChanges.Clear();
}

} // namespace kalvo
