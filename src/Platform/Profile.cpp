/*
 * Reads and writes named values through a single QSettings object in INI format, created on first
 * use and kept for later calls. SetStoragePath drops that object, so the next access opens the
 * file chosen by then. Numbers are stored as text and parsed on reading, and the caller's default
 * stands in when the value is missing or does not parse.
 */
#include "Platform/Profile.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace MXProfile {
namespace {

std::string& CustomPath()
{
    static std::string path;
    return path;
}

std::unique_ptr<QSettings>& Instance()
{
    static std::unique_ptr<QSettings> settings;
    return settings;
}

QString DefaultPath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + "/.config";
    return base + "/Kartovia/Kartovia.ini";
}

QSettings& Settings()
{
    auto& settings = Instance();
    if (!settings) {
        const QString path = CustomPath().empty() ? DefaultPath() : QString::fromStdString(CustomPath());
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    return *settings;
}

// QSettings splits group from key at the slash: section "View" and entry "Scale" give
// "View/Scale".
QString Key(const std::string& section, const std::string& entry)
{
    return QString::fromStdString(section) + "/" + QString::fromStdString(entry);
}

} // namespace

void SetStoragePath(const std::string& path)
{
    // Pending changes reach the old file before its object goes. The next Settings call then
    // builds a new object from the new path.
    if (Instance())
        Instance()->sync();
    Instance().reset();
    CustomPath() = path;
}

std::string StoragePath()
{
    return Settings().fileName().toStdString();
}

// The whole trimmed text must be an integer: " 12 " gives 12, while "12.5" gives the default.
int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue)
{
    const QVariant value = Settings().value(Key(section, entry));
    if (!value.isValid())
        return defaultValue;
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : defaultValue;
}

std::string GetProfileString(const std::string& section, const std::string& entry, const std::string& defaultValue)
{
    const QVariant value = Settings().value(Key(section, entry));
    // Only a missing entry yields the default; a stored empty text comes back empty.
    if (!value.isValid())
        return defaultValue;
    return value.toString().toStdString();
}

double GetProfileDouble(const std::string& section, const std::string& entry, double defaultValue)
{
    const QVariant value = Settings().value(Key(section, entry));
    if (!value.isValid())
        return defaultValue;
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok ? number : defaultValue;
}

bool HasProfileValue(const std::string& section, const std::string& entry)
{
    return Settings().contains(Key(section, entry));
}

// QSettings holds the value until its next sync, so the result tells of errors met so far, not of
// this value's arrival in the file.
bool WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    Settings().setValue(Key(section, entry), QString::number(value));
    return Settings().status() == QSettings::NoError;
}

bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value)
{
    Settings().setValue(Key(section, entry), QString::fromStdString(value));
    return Settings().status() == QSettings::NoError;
}

bool WriteProfileDouble(const std::string& section, const std::string& entry, double value)
{
    // 17 significant digits bring back the same double: 0.1 is stored as 0.10000000000000001.
    Settings().setValue(Key(section, entry), QString::number(value, 'g', 17));
    return Settings().status() == QSettings::NoError;
}

void RemoveProfileValue(const std::string& section, const std::string& entry)
{
    // remove takes a key together with its children, so the bare section name drops each entry
    // under it.
    if (entry.empty())
        Settings().remove(QString::fromStdString(section));
    else
        Settings().remove(Key(section, entry));
}

void Flush()
{
    Settings().sync();
}

} // namespace MXProfile
