#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// The device's permanent memory: configuration block and calibration table, kept in a file
// so that a save survives a restart of the simulator.
class SimFlashStore
{
public:
    // False when the file is missing or damaged; the outputs are then left untouched.
    static bool load(const QString &path, QByteArray *config, QVector<float> *calibration, QString *error);
    // True when the file is missing, empty or one of ours (damaged or not): safe to overwrite.
    static bool mayOverwrite(const QString &path);
    static bool save(const QString &path, const QByteArray &config, const QVector<float> &calibration, QString *error);

    // The table a device leaves the factory with: small offsets, gains near 1.
    static QVector<float> factoryCalibration(quint32 deviceId);
};
