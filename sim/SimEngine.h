#pragma once

#include "sim/DeviceSimulator.h"

#include <QObject>

// The device itself: state, command handling and the stream, driven on the device thread.
class SimEngine : public QObject
{
    Q_OBJECT

public:
    explicit SimEngine(const DeviceSimulator::Options &options) : m_options(options) {}

private:
    DeviceSimulator::Options m_options;
};
