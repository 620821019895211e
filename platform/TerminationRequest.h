#pragma once

#include <QObject>

class QSocketNotifier;

// Turns a request from outside to end the program (SIGTERM, SIGINT, SIGHUP on Unix) into a
// signal on the main thread, so the program closes through its normal path and keeps its data.
class TerminationRequest : public QObject
{
    Q_OBJECT
public:
    explicit TerminationRequest(QObject* parent = nullptr);
    ~TerminationRequest() override;

    // From now on a request ends the process at once with this status, even while the main
    // thread is busy or its event loop has ended: for a program that is already closing.
    void exitAtOnceOnRequest(int status);

signals:
    void requested();

private:
    void onNotifierActivated();

    QSocketNotifier* m_notifier = nullptr;
};
