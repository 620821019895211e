#include "sim/DeviceSimulator.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    DeviceSimulator sim;
    return sim.start() ? app.exec() : 1;
}
