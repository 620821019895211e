/*
 * Runs queued steps one after another on the event loop, with a timer and callbacks in place of
 * blocking. The builder methods pass through append(), which queues a step and calls run(); run()
 * takes steps from the front until one sets m_waiting. The timer ends a pause and a done function
 * ends an async step, both through resume(), which enters run() again. The generation number ties
 * a callback to the queue it was made for.
 */
#include "session/CommandSequencer.h"

#include <QElapsedTimer>

#include <memory>
#include <utility>

CommandSequencer::CommandSequencer(Sender sender, QObject* parent)
    : QObject(parent)
    , m_sender(std::move(sender))
{
    m_timer.setSingleShot(true);
    // A coarse timer may fire a little early; the pauses are minimum spacings on the wire.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { resume(m_generation); });
}

CommandSequencer& CommandSequencer::send(const QByteArray& frame)
{
    append(Step{Kind::Send, frame, 0, {}, {}});
    return *this;
}

CommandSequencer& CommandSequencer::wait(int ms)
{
    append(Step{Kind::Wait, {}, ms, {}, {}});
    return *this;
}

CommandSequencer& CommandSequencer::call(Action action)
{
    append(Step{Kind::Call, {}, 0, std::move(action), {}});
    return *this;
}

CommandSequencer& CommandSequencer::callAsync(AsyncAction action)
{
    append(Step{Kind::Async, {}, 0, {}, std::move(action)});
    return *this;
}

CommandSequencer& CommandSequencer::waitUntil(std::function<bool()> condition, int timeoutMs, int pollMs)
{
    return callAsync([this, condition, timeoutMs, pollMs](Action done) {
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        auto poll = std::make_shared<std::function<void()>>();
        // The polling function refers to itself weakly, since a strong pointer inside it would
        // keep it alive for good; the pending single shot holds the strong one. The clock is read
        // only at a look, so with timeoutMs 100 and pollMs 30 the wait ends near 120 ms.
        std::weak_ptr<std::function<void()>> weakPoll = poll;
        *poll = [this, condition, timeoutMs, pollMs, clock, done, weakPoll] {
            if (condition() || clock->elapsed() >= timeoutMs) {
                done();
                return;
            }
            if (auto next = weakPoll.lock())
                QTimer::singleShot(pollMs, this, [next] { (*next)(); });
        };
        (*poll)();
    });
}

void CommandSequencer::cancel()
{
    // A done function handed out earlier still carries the old number, so resume() ignores it.
    ++m_generation;
    m_steps.clear();
    if (m_capture)
        m_capture->clear();
    m_timer.stop();
    m_waiting = false;
}

void CommandSequencer::append(Step step)
{
    // While a call step runs its action, new steps are set aside and run() is not entered.
    if (m_capture) {
        m_capture->push_back(std::move(step));
        return;
    }
    m_steps.push_back(std::move(step));
    run();
}

void CommandSequencer::resume(quint64 generation)
{
    if (generation != m_generation || !m_waiting)
        return;
    m_waiting = false;
    run();
}

void CommandSequencer::run()
{
    // Steps may append further steps or cancel; the outermost call does the work.
    if (m_running || m_waiting)
        return;
    m_running = true;
    bool ranAny = false;
    while (!m_waiting && !m_steps.empty()) {
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        ranAny = true;
        switch (step.kind) {
        case Kind::Send:
            m_sender(step.frame);
            break;
        case Kind::Call: {
            std::deque<Step> captured;
            std::deque<Step>* outer = m_capture;
            m_capture = &captured;
            step.action();
            m_capture = outer;
            // The steps set aside go to the front in their own order: with C queued, an action
            // that adds A and B leaves A, B, C.
            m_steps.insert(m_steps.begin(), std::make_move_iterator(captured.begin()),
                           std::make_move_iterator(captured.end()));
            break;
        }
        case Kind::Wait:
            m_waiting = true;
            m_timer.start(qMax(0, step.ms));
            break;
        case Kind::Async: {
            // Set before the action runs, because the action may call done at once and resume()
            // accepts it only during a wait.
            m_waiting = true;
            const quint64 generation = m_generation;
            step.asyncAction([this, generation] { resume(generation); });
            break;
        }
        }
    }
    m_running = false;
    // A step that ended a wait synchronously (an async action calling done at once) leaves
    // the loop with steps to run.
    if (!m_waiting && !m_steps.empty()) {
        run();
        return;
    }
    if (ranAny && !m_waiting && m_steps.empty())
        emit idle();
}
