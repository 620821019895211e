#pragma once

#include <QString>

// How often a configuration block is asked for again, and how often its deadline is stretched
// while its bytes still arrive, before a transfer is given up: a fixed number of each per
// transfer, counted from its start.
class ConfigurationAttempts
{
public:
    static constexpr int kRetryLimit = 3;
    static constexpr int kExtensionLimit = 3;

    // A new transfer, or one that ended: nothing is spent.
    void restart()
    {
        m_retries = 0;
        m_extensions = 0;
    }
    // The block did not come or was wrong: true (and counted) while another request is allowed.
    bool takeRetry(const QString& reason);
    // The deadline passed and the last byte came silenceMs ago (-1: none yet): true (and
    // counted) while the block is still arriving and another wait is allowed.
    bool takeExtension(qint64 silenceMs, qint64 stillArrivingMs);

private:
    int m_retries = 0;
    int m_extensions = 0;
};
