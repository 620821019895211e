#pragma once

#include <QObject>

// Keeps the computer and its display from sleeping while the program runs: lab recordings
// run for hours unattended. Released when the object is destroyed (or the process ends).
class KeepAwake : public QObject
{
    Q_OBJECT
public:
    explicit KeepAwake(QObject* parent = nullptr);
    ~KeepAwake() override;

    bool isHeld() const { return m_held; }

private:
    bool m_held = false;
    int m_inhibitFd = -1;
};
