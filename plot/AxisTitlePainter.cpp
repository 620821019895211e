/*
 * Takes the axis title over from the chart library and leaves the rest of the axis to it. Both
 * size() and draw() hide the title, let the base class do its work and then add the title from
 * cached bounds. The two measure with different flags, so each has its own cache. During a drawing
 * placeTickLabel records the label size that drawTitle needs, so the title comes last.
 */
#include "plot/AxisTitlePainter.h"

#include <utility>

namespace {

// The axis keeps its painter in a protected member; a derived type may name it.
struct AxisPainterAccess : QCPAxis
{
    // Naming the member through the derived type passes the access check, yet the member pointer
    // belongs to QCPAxis and so works on any axis. The result is a reference so that install() can
    // replace the pointer.
    static QCPAxisPainterPrivate *&of(QCPAxis *axis) { return axis->*(&AxisPainterAccess::mAxisPainter); }
};

// Flags the library measures the title with: for the axis's size and for drawing it.
constexpr int kLayoutFlags = Qt::TextDontClip | Qt::AlignHCenter | Qt::AlignVCenter;
constexpr int kDrawingFlags = Qt::TextDontClip;

// Lets the library's own code run without a title; the title comes back when it ends.
class TitleAside
{
public:
    explicit TitleAside(QString &title)
        : m_title(title)
    {
        // Swapping moves the text out without copying it; the destructor swaps it back, even when
        // the library's code throws.
        m_saved.swap(m_title);
    }
    ~TitleAside() { m_saved.swap(m_title); }
    TitleAside(const TitleAside &) = delete;
    TitleAside &operator=(const TitleAside &) = delete;

private:
    QString &m_title;
    QString m_saved;
};

} // namespace

AxisTitlePainter::AxisTitlePainter(QCustomPlot *parentPlot)
    : QCPAxisPainterPrivate(parentPlot)
{
}

void AxisTitlePainter::install(QCPAxis *axis)
{
    QCPAxisPainterPrivate *&current = AxisPainterAccess::of(axis);
    // A second install on the same axis does nothing.
    if (!current || dynamic_cast<AxisTitlePainter *>(current))
        return;
    auto *painter = new AxisTitlePainter(axis->parentPlot());
    const QCPAxisPainterPrivate &from = *current;
    painter->type = from.type;
    painter->basePen = from.basePen;
    painter->lowerEnding = from.lowerEnding;
    painter->upperEnding = from.upperEnding;
    painter->labelPadding = from.labelPadding;
    painter->labelFont = from.labelFont;
    painter->labelColor = from.labelColor;
    painter->label = from.label;
    painter->tickLabelPadding = from.tickLabelPadding;
    painter->tickLabelRotation = from.tickLabelRotation;
    painter->tickLabelSide = from.tickLabelSide;
    painter->substituteExponent = from.substituteExponent;
    painter->numberMultiplyCross = from.numberMultiplyCross;
    painter->tickLengthIn = from.tickLengthIn;
    painter->tickLengthOut = from.tickLengthOut;
    painter->subTickLengthIn = from.subTickLengthIn;
    painter->subTickLengthOut = from.subTickLengthOut;
    painter->tickPen = from.tickPen;
    painter->subTickPen = from.subTickPen;
    painter->tickLabelFont = from.tickLabelFont;
    painter->tickLabelColor = from.tickLabelColor;
    painter->axisRect = from.axisRect;
    painter->viewportRect = from.viewportRect;
    painter->offset = from.offset;
    painter->abbreviateDecimalPowers = from.abbreviateDecimalPowers;
    painter->reversedEndings = from.reversedEndings;
    painter->subTickPositions = from.subTickPositions;
    painter->tickPositions = from.tickPositions;
    painter->tickLabels = from.tickLabels;
    // The old painter may go only after the last copy above, since from refers to it. The axis
    // then owns the new one.
    delete current;
    current = painter;
}

// Measures only when an input that can change the result differs from the cached one. The metrics
// must belong to labelFont, because the key holds the font and not the metrics.
QRect AxisTitlePainter::titleBounds(TitleBounds &cache, const QFontMetrics &metrics, int flags, int dpi) const
{
    if (!cache.valid || cache.text != label || cache.font != labelFont || cache.flags != flags || cache.dpi != dpi) {
        cache.text = label;
        cache.font = labelFont;
        cache.flags = flags;
        cache.dpi = dpi;
        cache.bounds = metrics.boundingRect(0, 0, 0, 0, flags, label);
        cache.valid = true;
    }
    return cache.bounds;
}

int AxisTitlePainter::size()
{
    int result = 0;
    {
        // With an empty title the library adds no room for it. The block ends before the title is
        // tested below, so the text is back by then.
        TitleAside aside(label);
        result = QCPAxisPainterPrivate::size();
    }
    if (!label.isEmpty()) {
        const QFontMetrics metrics(labelFont);
        // With 30 from the library, a title 17 high and a padding of 5 the result is 52. These
        // metrics are tied to no paint device, hence dpi 0.
        result += titleBounds(m_layoutBounds, metrics, kLayoutFlags, 0).height() + labelPadding;
    }
    return result;
}

void AxisTitlePainter::placeTickLabel(QCPPainter *painter, double position, int distanceToAxis, const QString &text,
                                      QSize *tickLabelsSize)
{
    QCPAxisPainterPrivate::placeTickLabel(painter, position, distanceToAxis, text, tickLabelsSize);
    // The base class widens the size label by label during a drawing, so after the last label this
    // holds the largest extent.
    m_tickLabelsSize = *tickLabelsSize;
}

void AxisTitlePainter::draw(QCPPainter *painter)
{
    // Without this, a drawing that has no tick labels would place the title by those of the
    // drawing before.
    m_tickLabelsSize = QSize(0, 0);
    {
        TitleAside aside(label);
        QCPAxisPainterPrivate::draw(painter);
    }
    if (!label.isEmpty())
        drawTitle(painter);
}

// The title where the library puts it: beyond the ticks and the largest tick label, centred
// along the axis, turned for the vertical axes; and the box in which a click selects it.
void AxisTitlePainter::drawTitle(QCPPainter *painter)
{
    QPoint origin;
    switch (type) {
    case QCPAxis::atLeft: origin = axisRect.bottomLeft() + QPoint(-offset, 0); break;
    case QCPAxis::atRight: origin = axisRect.bottomRight() + QPoint(+offset, 0); break;
    case QCPAxis::atTop: origin = axisRect.topLeft() + QPoint(0, -offset); break;
    case QCPAxis::atBottom: origin = axisRect.bottomLeft() + QPoint(0, +offset); break;
    }
    const bool horizontal = QCPAxis::orientation(type) == Qt::Horizontal;
    const int tickOut = qMax(tickLengthOut, subTickLengthOut);
    const int tickLabelsExtent = horizontal ? m_tickLabelsSize.height() : m_tickLabelsSize.width();
    const bool outsideLabels = !tickLabels.isEmpty() && tickLabelSide == QCPAxis::lsOutside;
    // Distance from the axis line to the title: ticks 5, label padding 4, labels 14 and title
    // padding 3 give 26. Labels inside the plot take no room here.
    const int margin = tickOut + (outsideLabels ? tickLabelPadding + tickLabelsExtent : 0) + labelPadding;

    painter->setFont(labelFont);
    painter->setPen(QPen(labelColor));
    // An export can have another resolution than the screen, so the resolution is part of the
    // cache key.
    const int dpi = painter->device() ? painter->device()->logicalDpiY() : 0;
    const QRect bounds = titleBounds(m_drawingBounds, painter->fontMetrics(), kDrawingFlags, dpi);
    const int textFlags = Qt::TextDontClip | Qt::AlignCenter;
    if (type == QCPAxis::atLeft) {
        const QTransform oldTransform = painter->transform();
        // Moves to the title's outer edge at the lower end of the axis. After the turn the text
        // runs upwards and its height extends towards the axis.
        painter->translate(origin.x() - margin - bounds.height(), origin.y());
        painter->rotate(-90);
        painter->drawText(0, 0, axisRect.height(), bounds.height(), textFlags, label);
        painter->setTransform(oldTransform);
    } else if (type == QCPAxis::atRight) {
        const QTransform oldTransform = painter->transform();
        painter->translate(origin.x() + margin + bounds.height(), origin.y() - axisRect.height());
        painter->rotate(90);
        painter->drawText(0, 0, axisRect.height(), bounds.height(), textFlags, label);
        painter->setTransform(oldTransform);
    } else if (type == QCPAxis::atTop) {
        painter->drawText(origin.x(), origin.y() - margin - bounds.height(), axisRect.width(), bounds.height(),
                          textFlags, label);
    } else {
        painter->drawText(origin.x(), origin.y() + margin, axisRect.width(), bounds.height(), textFlags, label);
    }

    const int offsetToTitle = margin;
    const int extent = bounds.height();
    switch (type) {
    case QCPAxis::atLeft:
        mLabelSelectionBox.setCoords(origin.x() - offsetToTitle - extent, axisRect.top(), origin.x() - offsetToTitle,
                                     axisRect.bottom());
        break;
    case QCPAxis::atRight:
        mLabelSelectionBox.setCoords(origin.x() + offsetToTitle + extent, axisRect.top(), origin.x() + offsetToTitle,
                                     axisRect.bottom());
        break;
    case QCPAxis::atTop:
        mLabelSelectionBox.setCoords(axisRect.left(), origin.y() - offsetToTitle - extent, axisRect.right(),
                                     origin.y() - offsetToTitle);
        break;
    case QCPAxis::atBottom:
        mLabelSelectionBox.setCoords(axisRect.left(), origin.y() + offsetToTitle + extent, axisRect.right(),
                                     origin.y() + offsetToTitle);
        break;
    }
    // The right and bottom boxes were set with the outer edge first; this puts their edges in
    // order.
    mLabelSelectionBox = mLabelSelectionBox.normalized();
}
