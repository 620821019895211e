/*
 * Cuts the notes before comparing them, so typing past the limit signals nothing.
 */
#include "session/RecordingNotes.h"

RecordingNotes::RecordingNotes(QObject* parent)
    : QObject(parent)
{
}

void RecordingNotes::setText(const QString& text)
{
    const QString cut = text.left(kMaxLength);
    if (cut == m_text)
        return;
    m_text = cut;
    emit textChanged();
}
