/*
 * Finds the per-user runtime folder and the settings file, beside the executable or under the
 * user's config folder.
 */
#include "platform/runtime_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

std::string RuntimeFolder()
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An unset or non-directory $XDG_RUNTIME_DIR falls back to Qt, then to the temporary folder.
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return QDir::cleanPath(dir).toStdString();
}

std::string SettingsFilePath(const std::string& exePath, bool installed)
{
    const QFileInfo exe(QString::fromStdString(exePath));
    const QString name = exe.completeBaseName() + ".ini";
    const QFileInfo beside(exe.absoluteDir(), name);
    // An existing file must itself be writable; otherwise the folder must be, so the file can be
    // made.
    const bool writable = beside.exists() ? beside.isWritable() : QFileInfo(exe.absolutePath()).isWritable();
    if (writable && !installed)
        return beside.absoluteFilePath().toStdString();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return (config + "/tideglass/" + name).toStdString();
}
