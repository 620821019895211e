/*
 * Two counters cap the repeats and the longer waits of one transfer; they are separate, so a retry
 * does not give back extensions.
 */
#include "session/ConfigurationAttempts.h"

#include <QDebug>

bool ConfigurationAttempts::takeRetry(const QString& reason)
{
    if (m_retries >= kRetryLimit) {
        qWarning() << "GUI: Config download retry limit reached, giving up. Last reason:" << reason;
        return false;
    }
    ++m_retries;
    qWarning() << "GUI: Config download retry" << m_retries << "/" << kRetryLimit << "- reason:" << reason;
    return true;
}

bool ConfigurationAttempts::takeExtension(qint64 silenceMs, qint64 stillArrivingMs)
{
    // With stillArrivingMs at 500, a silence of 499 ms earns another wait and one of 500 ms does
    // not.
    if (silenceMs < 0 || silenceMs >= stillArrivingMs || m_extensions >= kExtensionLimit)
        return false;
    ++m_extensions;
    qWarning() << "GUI: Config transfer still in progress (rx silence" << silenceMs << "ms) - extending wait"
               << m_extensions << "/" << kExtensionLimit;
    return true;
}
