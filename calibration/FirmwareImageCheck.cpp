/*
 * Runs the file tests from existence to size and returns the first failure as translated text, so
 * each later test can rely on the earlier ones having passed.
 */
#include "calibration/FirmwareImageCheck.h"

#include "fluxload/FluxloadConstants.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace FirmwareImageCheck {

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("FirmwareImageCheck", text);
}
} // namespace

qint64 maximumImageBytes()
{
    // 0x40000 - 0x4000 leaves 0x3C000, or 245760 bytes; a file of exactly that size still passes
    // in problem().
    return qint64(Fluxload::DeviceFlashSize - Fluxload::DefaultProgramAddress);
}

QString problem(const QString& path)
{
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!info.exists() || !info.isFile())
        return tr("The firmware image does not exist:\n%1").arg(shown);
    QFile file(path);
    // Opening the file is itself the test of read access; the destructor closes it on every
    // return.
    if (!file.open(QIODevice::ReadOnly))
        return tr("The firmware image cannot be read:\n%1").arg(shown);
    const qint64 size = file.size();
    if (size == 0)
        return tr("The firmware image is empty:\n%1").arg(shown);
    if (size > maximumImageBytes())
        return tr("The firmware image is larger than the device can hold\n(%1 bytes, at most %2):\n%3")
            .arg(size)
            .arg(maximumImageBytes())
            .arg(shown);
    return {};
}

} // namespace FirmwareImageCheck
