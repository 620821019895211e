#pragma once

#include <qcustomplot.h>

#include <QFont>
#include <QRect>
#include <QString>

// Draws an axis exactly as the chart library does, but measures the axis title once per
// text and font instead of at every layout and every drawing: the library lays the title
// out with the text engine each time, and a live plot is drawn twenty times a second.
//
// The library keeps an axis's look in its painter object; install() swaps that object for
// this one, carrying every setting over.
class AxisTitlePainter : public QCPAxisPainterPrivate
{
public:
    static void install(QCPAxis *axis);

    void draw(QCPPainter *painter) override;
    int size() override;

protected:
    void placeTickLabel(QCPPainter *painter, double position, int distanceToAxis, const QString &text,
                        QSize *tickLabelsSize) override;

private:
    explicit AxisTitlePainter(QCustomPlot *parentPlot);

    // Bounds of the title as the library measures them, for one set of measuring inputs.
    struct TitleBounds
    {
        QString text;
        QFont font;
        int flags = 0;
        int dpi = 0;
        QRect bounds;
        bool valid = false;
    };
    QRect titleBounds(TitleBounds &cache, const QFontMetrics &metrics, int flags, int dpi) const;

    void drawTitle(QCPPainter *painter);

    TitleBounds m_layoutBounds;
    TitleBounds m_drawingBounds;
    QSize m_tickLabelsSize; // the largest tick label of the last drawing
};
