#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

// Runs the steps of the device handshakes in order without blocking the event loop: command
// frames, pauses, state changes and waits that end on a callback. Steps appended while the
// sequencer is idle run at once, up to the first pause, so a lone command goes out inside the
// call that sends it; while a pause is pending, new steps line up behind it and a command
// sent meanwhile never overtakes the handshake in front of it. Steps appended by a running
// call step run right after it, before the steps that were already queued behind it.
class CommandSequencer : public QObject
{
    Q_OBJECT

public:
    using Sender = std::function<void(const QByteArray&)>;
    using Action = std::function<void()>;
    // Receives the function that ends the wait; it may be called at once or later.
    using AsyncAction = std::function<void(Action done)>;

    explicit CommandSequencer(Sender sender, QObject* parent = nullptr);

    CommandSequencer& send(const QByteArray& frame);
    // A pause of at least ms milliseconds before the next step.
    CommandSequencer& wait(int ms);
    CommandSequencer& call(Action action);
    CommandSequencer& callAsync(AsyncAction action);
    // Holds the next steps until condition() is true, looked at every pollMs, or timeoutMs have
    // passed; either way the steps go on.
    CommandSequencer& waitUntil(std::function<bool()> condition, int timeoutMs, int pollMs);

    // Drops every step not yet run; a wait in progress ends without effect.
    void cancel();
    bool isBusy() const { return m_waiting || !m_steps.empty(); }
    int pendingSteps() const { return int(m_steps.size()); }

signals:
    // The last queued step has run.
    void idle();

private:
    enum class Kind { Send, Wait, Call, Async };
    struct Step
    {
        Kind kind;
        QByteArray frame;
        int ms = 0;
        Action action;
        AsyncAction asyncAction;
    };

    void append(Step step);
    void run();
    void resume(quint64 generation);

    Sender m_sender;
    std::deque<Step> m_steps;
    std::deque<Step>* m_capture = nullptr;   // steps appended by the call step running now
    QTimer m_timer;
    quint64 m_generation = 0;
    bool m_waiting = false;
    bool m_running = false;
};
