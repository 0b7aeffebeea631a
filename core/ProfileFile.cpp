#include "ProfileFile.h"

#include "Errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kalvo {

namespace {

QString EnvPath(const char* name)
{
    const char* value = std::getenv(name);
    return value ? QString::fromLocal8Bit(value) : QString();
}

bool MakeFolders(const QString& folder)
{
    return QDir().mkpath(folder);
}

// A write that was killed leaves its temporary file behind; remove those of earlier writes. One
// touched within the last minute may belong to another writer still at work.
void RemoveStaleTemporaries(const QString& folder, const QString& fileName)
{
    const QString pattern = u'.' + fileName + QStringLiteral(".??????");
    const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-60);
    const QFileInfoList temporaries =
        QDir(folder).entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& temporary : temporaries) {
        if (temporary.lastModified().toUTC() < stale)
            QFile::remove(temporary.absoluteFilePath());
    }
}

// Opens an existing regular file for reading. Non-blocking: a plain open of a named pipe waits
// for a writer that may never come. The type is checked on the open file, so that nothing can be
// swapped in between the check and the open. -1 with errno ENOENT when nothing is there, -1 with
// another errno when the file cannot be opened or is no regular file.
int OpenRegular(const QByteArray& name, struct stat* st)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// A file on a descriptor that it closes when it goes.
class DescriptorFile final : public QFile
{
public:
    explicit DescriptorFile(int fd) : m_fd(fd) {}
    ~DescriptorFile() override
    {
        close();
        ::close(m_fd);
    }
    bool OpenForReading() { return open(m_fd, ReadOnly | Unbuffered, DontCloseHandle); }

private:
    int m_fd;
};

std::unique_ptr<QIODevice> ReadingDevice(int fd)
{
    auto file = std::make_unique<DescriptorFile>(fd);
    if (!file->OpenForReading())
        return nullptr;
    return file;
}

} // namespace

QString AppDataFolder()
{
    const QString xdg = EnvPath("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    const QString home = EnvPath("HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home + QStringLiteral("/.config"));
    return {};
}

QString DefaultProfileFolder()
{
    const QString appData = AppDataFolder();
    return appData.isEmpty() ? QString() : appData + QStringLiteral("/Quorvath-Software");
}

QString SettingsPath()
{
    const QString folder = DefaultProfileFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/kalvo/kalvo.ini");
}

QString ResolveProfilePath(const QString& fileName)
{
    if (fileName.contains(u'/'))
        return fileName;
    const QString folder = DefaultProfileFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + fileName;
}

std::unique_ptr<QIODevice> OpenRegularFile(const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    struct stat st
    {};
    const int fd = OpenRegular(QFile::encodeName(path), &st);
    return fd < 0 ? nullptr : ReadingDevice(fd);
}

bool ReplaceFile(const QString& path, const FileWriter& write)
{
    if (path.isEmpty())
        return false;
    // Write through a symbolic link to the file it names, as an editor would.
    QFileInfo info(path);
    const QString target = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    info = QFileInfo(target);
    const QByteArray targetName = QFile::encodeName(target);
    // What the file holds now goes into the new one: anything that is there but cannot be read as
    // a regular file (a named pipe, a folder, a device, an unreadable file) is left as it is.
    struct stat old
    {};
    const int oldFd = OpenRegular(targetName, &old);
    if (oldFd < 0 && errno != ENOENT)
        return false;
    const std::unique_ptr<QIODevice> source = oldFd < 0 ? nullptr : ReadingDevice(oldFd);
    if (oldFd >= 0 && !source)
        return false;
    // A file without any write permission was made read-only on purpose; keep it, even as root.
    if (source && ((old.st_mode & 0222) == 0 || ::access(targetName.constData(), W_OK) != 0))
        return false;
    const mode_t mode = source ? (old.st_mode & 07777) : 0600;
    if (!MakeFolders(info.absolutePath()))
        return false;
    struct stat folder
    {};
    if (::stat(QFile::encodeName(info.absolutePath()).constData(), &folder) != 0 ||
        (folder.st_mode & 0222) == 0)
        return false;
    RemoveStaleTemporaries(info.absolutePath(), info.fileName());

    QByteArray tempName = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") +
                                            info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(tempName.data());
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, mode) == 0;
    {
        QFile out;
        ok = ok && out.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                            QFileDevice::DontCloseHandle);
        ok = ok && write(source.get(), out) && ::fsync(fd) == 0;
    }
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(tempName.constData(), targetName.constData()) == 0;
    if (!ok) {
        ::unlink(tempName.constData());
        return false;
    }
    // Make the rename itself durable.
    const int dir = ::open(QFile::encodeName(info.absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

QString ReadProfileString(const QString& fileName, const QString& section, const QString& key,
                          const QString& defaultValue)
{
    const auto file = OpenRegularFile(ResolveProfilePath(fileName));
    return IniChanges().ReadString(file.get(), section, key, defaultValue);
}

void WriteProfileString(const QString& fileName, const QString& section, const QString& key,
                        const QString& value)
{
    const QString path = ResolveProfilePath(fileName);
    if (path.isEmpty())
        return; // no home folder: nothing is stored, silently
    IniChanges change;
    change.WriteString(section, key, value);
    if (!ReplaceFile(path, [&](QIODevice* old, QIODevice& out) { return change.Apply(old, out); }))
        throw EWriteError(fileName);
}

} // namespace kalvo
