#include "gui/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "program/system_platform.h"

namespace tessaro {

SettingsFile PlaceSettingsFile() {
    SettingsFile settings{QFile::decodeName(QByteArray::fromStdString(XdgFolder("XDG_CONFIG_HOME", ".config"))) +
                              QStringLiteral("/tessaro/tessaro.conf"),
                          {}};
    // Where Qt put the settings of a program that named no organisation.
    const QString older = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                              .absoluteFilePath(QStringLiteral("Unknown Organization/Tessaro.conf"));
    if (QFileInfo::exists(settings.path) || !QFileInfo(older).isFile()) return settings;

    const QString folder = QFileInfo(settings.path).path();
    QFile file(older);
    QString why;
    if (!QDir().mkpath(folder)) why = QStringLiteral("cannot make the folder %1").arg(folder);
    // Renamed where both lie on one file system, else copied and the copy
    // kept only once the older file is gone; never over an existing file.
    else if (!file.rename(settings.path)) why = file.errorString();
    if (!why.isEmpty()) {
        settings.problem = QStringLiteral("settings: cannot move %1 to %2: %3; they are kept where they are")
                               .arg(older, settings.path, why);
        settings.path = older;
        return settings;
    }
    // Only an empty folder is removed: another program may keep its
    // settings there too.
    QDir().rmdir(QFileInfo(older).path());
    return settings;
}

}  // namespace tessaro
