// Qt Core headers of the platform layer and the window side. (Not for the data core: Qt's
// keyword macros, such as "slots", would take names its code uses.)
#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
