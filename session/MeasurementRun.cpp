/*
 * Tracks recording and publishing as two flags whose OR is the run, and signals only changes of
 * that OR. A page change is answered with a step for the caller to carry out, while publishers are
 * read again through their property whenever one notifies. An action that would cut a recording is
 * parked until the user answers.
 */
#include "session/MeasurementRun.h"

#include <QMetaProperty>

MeasurementRun::MeasurementRun(QObject* parent)
    : QObject(parent)
{
}

MeasurementRun::Step MeasurementRun::showPage(bool measurementsPage)
{
    m_measurementsPageShown = measurementsPage;
    if (measurementsPage) {
        if (m_measuring)
            return Step::None;
        m_measuring = true;
        return Step::Start;
    }
    // Post-processing, settings or about only show or read: a run goes on behind them.
    if (!m_measuring || isOn())
        return Step::None;
    m_measuring = false;
    return Step::Stop;
}

void MeasurementRun::setRecording(bool on)
{
    update(m_recording, on);
}

void MeasurementRun::setPublishing(bool on)
{
    update(m_publishing, on);
}

void MeasurementRun::watchPublisher(QObject* publisher)
{
    const QMetaObject* meta = publisher->metaObject();
    const int index = meta->indexOfProperty("running");
    if (index < 0)
        return;
    m_publishers.append(publisher);
    const QMetaProperty running = meta->property(index);
    if (running.hasNotifySignal())
        connect(publisher, running.notifySignal(), this,
                metaObject()->method(metaObject()->indexOfSlot("updatePublishing()")));
    // Queued, so the recount runs after the destructor has finished; the QPointer is null by then,
    // and its entry stays in the list counting as not publishing.
    connect(publisher, &QObject::destroyed, this, &MeasurementRun::updatePublishing, Qt::QueuedConnection);
    updatePublishing();
}

void MeasurementRun::updatePublishing()
{
    bool publishing = false;
    for (const QPointer<QObject>& publisher : std::as_const(m_publishers))
        publishing = publishing || (publisher && publisher->property("running").toBool());
    setPublishing(publishing);
}

void MeasurementRun::update(bool& flag, bool on)
{
    if (flag == on)
        return;
    // Publishing that starts during a recording leaves isOn() true before and after, so nothing is
    // signalled.
    const bool wasOn = isOn();
    flag = on;
    if (wasOn == isOn())
        return;
    emit changed();
    if (!isOn() && isKeptForRun()) {
        // Cleared before the signal, so a slot that asks isMeasuring() already gets false.
        m_measuring = false;
        emit measurementNoLongerNeeded();
    }
}

QString MeasurementRun::stopQuestion(const QString& action) const
{
    if (!m_recording)
        return QString();
    return tr("A recording is running. %1 will stop it.").arg(action);
}

bool MeasurementRun::holdForAnswer(const QString& action, std::function<void()> proceed)
{
    if (!m_recording)
        return false;
    // A second question replaces the first: the user answers what is shown.
    m_heldAction = std::move(proceed);
    emit questionAsked(stopQuestion(action));
    return true;
}

void MeasurementRun::answer(bool stopRecording)
{
    // Taken out and cleared before it runs, so the action may itself park a new one and a second
    // answer finds nothing to do.
    std::function<void()> action = std::move(m_heldAction);
    m_heldAction = nullptr;
    if (!stopRecording || !action)
        return;
    emit stopRecordingRequested();
    action();
}
