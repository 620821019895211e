#pragma once

#include <QObject>
#include <QString>

// The notes written into the header of the next recording. The Recording page and the
// measurements page edit the same text, and it is kept for the recordings that follow until
// the user clears it.
class RecordingNotes : public QObject
{
    Q_OBJECT

public:
    // Longer notes are cut while they are typed.
    static constexpr int kMaxLength = 140;

    explicit RecordingNotes(QObject* parent = nullptr);

    QString text() const { return m_text; }
    // Cut to kMaxLength.
    void setText(const QString& text);

signals:
    void textChanged();

private:
    QString m_text;
};
