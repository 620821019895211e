/*
 * Shows a QCustomPlot chart inside Qt Quick by drawing it into pictures that the scene graph
 * displays as textures. The first graph name builds the configuration; until then there are no
 * graphs and data is ignored. Live samples and recordings fill the graphs, and each change ends in
 * requestRepaint(), which leads through updatePolish() and renderImage() to updatePaintNode(). A
 * timer moves the time axis while shouldRefreshPlot is set; when it is clear, the plot is still
 * and keeps the view the user holds. Pointer events go to the chart as copies, except where a
 * recording cursor is dragged.
 */
#include "plot/CustomPlotItem.h"

#include "plot/AxisTitlePainter.h"
#include "plot/LineGaps.h"
#include "plot/PlotMarkers.h"
#include "plot/RecordingBlockIndex.h"
#include "plot/RecordingCursors.h"
#include "plot/RecordingFileReader.h"
#include "platform/DialogPath.h"
#include "session/DeviceStreamData.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QGuiApplication>
#include <QHoverEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QTimer>
#include <QtMath>
#include <QWheelEvent>
#include <QtQml/qqml.h>

#include <qcustomplot.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

namespace PlotTiming {
// Twenty steps a second for the live plots; the post-processing plot, which takes no live samples,
// steps ten times a second.
constexpr int liveRefreshMs = 50;
constexpr int stillRefreshMs = 100;
// Live value-axis rescaling happens at most this often.
constexpr qint64 autoScaleIntervalMs = 1000;
constexpr double initialWindowS = 8.0;
constexpr double minWindowS = 0.5;
// Two hours: a user may zoom a live plot out to follow a two-hour stretch.
constexpr double maxWindowS = 7200.0;
// The newest sample sits this fraction of the window left of the right edge.
constexpr double windowLeadFraction = 0.03125;
// A time-axis width change smaller than this is arithmetic noise, not a zoom.
constexpr double windowEpsilonS = 1e-9;
// A press this close to a cursor (pixels) drags it; a release this close to the press is a click.
constexpr double cursorGrabPixels = 6.0;
constexpr double clickPixels = 4.0;
// A still plot's time range counts as settled when it has not changed for this long.
constexpr int rangeSettleMs = 150;
// Width of the view the history slider shows.
constexpr double sliderWindowS = 8.0;
} // namespace PlotTiming

namespace PlotLimits {
// Four analog channels plus the encoder, which is the fifth graph of the post-processing plot.
constexpr int maxLegendGraphs = 5;
constexpr int liveAllGraphs = 4;
// Fractions of the value range that are added at each end: the live one by addDataPointToAll(),
// the manual one by autoScalePlot().
constexpr double liveAutoScaleMargin = 0.10;
constexpr double manualAutoScaleMargin = 0.05;
constexpr int pictureWidth = 1024;
constexpr int pictureHeight = 768;
constexpr int pictureDpi = 96;
constexpr int pdfWidth = 1000;
constexpr int pdfHeight = 550;
} // namespace PlotLimits

enum class ZoomAxis { X, Y, XY };

// saveGraphToFile() compares these texts with the chosen dialog filter as a whole, so the dialog
// must offer them letter for letter; any other text saves a PNG.
const QString kJpegFilter = QStringLiteral("JPEG (*.jpg)");
const QString kBmpFilter = QStringLiteral("Bitmap (*.bmp)");
const QString kPdfFilter = QStringLiteral("PDF (*.pdf)");

// Colours of one theme. The series index is the channel number less one, and the fifth entry
// belongs to the encoder graph.
struct Palette
{
    QColor background;
    QColor foreground;
    QColor legendBackground;
    std::array<QColor, 5> series;
};

// Both palettes are built once and live until the program ends, so the returned reference can be
// kept. Any index other than 1 gives the dark one.
const Palette &palette(int themeIndex)
{
    static const Palette dark{QColor(0x31, 0x36, 0x3b), QColor(Qt::white), QColor(0x31, 0x36, 0x3b, 165),
                              {QColor(0xff, 0xff, 0x00), QColor(0xff, 0x00, 0x00), QColor(0x00, 0xff, 0x00),
                               QColor(0x00, 0xff, 0xff), QColor(0xf3, 0x9c, 0x12)}};
    static const Palette light{QColor(0xff, 0xff, 0xff), QColor(0x1a, 0x1a, 0x1a), QColor(0xff, 0xff, 0xff, 230),
                               {QColor(0xb5, 0x89, 0x00), QColor(0xc0, 0x39, 0x2b), QColor(0x1e, 0x84, 0x49),
                                QColor(0x0e, 0x74, 0x90), QColor(0xd3, 0x54, 0x00)}};
    return themeIndex == 1 ? light : dark;
}

// Channel number 1..4 of a single-channel name ("ch1".."ch4"), 0 for any other name.
int singleChannelOf(const QString &graphName)
{
    if (graphName.size() != 3 || !graphName.startsWith(QLatin1String("ch")))
        return 0;
    return std::clamp(graphName.at(2).digitValue(), 1, 4);
}

// Six significant digits in the user's locale. setMinValue() and setMaxValue() read the text back
// with the same locale, so the two sides must change together.
QString formatGeneral(double value)
{
    return QLocale().toString(value, 'g', 6);
}

// The chart with one addition: drawing into any painter the way a replot draws into its
// own buffers, with the axis labels cached as pixmaps. The library's export path
// (toPainter) renders every label's text again on each call.
class ChartCanvas : public QCustomPlot
{
public:
    // draw() is a protected member of the library class, which is why this needs a subclass. It
    // does not fill the background itself, so the viewport is filled first; otherwise the previous
    // picture would show through.
    void drawInto(QCPPainter *painter)
    {
        if (mBackgroundBrush.style() != Qt::NoBrush)
            painter->fillRect(mViewport, mBackgroundBrush);
        draw(painter);
    }
};

// Time-axis labels in UTC. The library's ticker first builds each label's time in local
// time and converts it, which asks the C library for the time zone on every label. A live
// window moves by a fraction of a tick per frame, so each label is asked for again and again:
// the texts are kept.
// Ticks closer than a second apart carry their milliseconds too: a span of a few seconds would
// otherwise read the same minute and second under every tick.
class UtcTimeTicker : public QCPAxisTickerDateTime
{
protected:
    // Chooses the step and remembers it for getTickLabel(), which decides from it whether
    // milliseconds are shown. A 2 s range with a tick count of 8 first gives steps of 0.25 s; with
    // the count halved to 4 it gives 0.5 s.
    double getTickStep(const QCPRange &range) override
    {
        m_step = QCPAxisTickerDateTime::getTickStep(range);
        // Labels with milliseconds are half as long again: half as many of them fit.
        if (m_step < 1.0) {
            const int count = mTickCount;
            // The member is changed just for the second call, because the base class reads it
            // there. Without putting it back, each pass would halve it again: 8, 4, 2. The second
            // step may reach a full second, and the labels then go without milliseconds.
            mTickCount = std::max(2, count / 2);
            m_step = QCPAxisTickerDateTime::getTickStep(range);
            mTickCount = count;
        }
        return m_step;
    }

    // Relies on getTickStep() having run for the same range, since the format follows the step
    // stored there.
    QString getTickLabel(double tick, const QLocale &locale, QChar, int) override
    {
        const QString format = m_step < 1.0 ? mDateTimeFormat + QStringLiteral(".zzz") : mDateTimeFormat;
        // A text depends on locale and format, so a change of either empties the store. It is also
        // emptied once it holds more than 256 labels, which bounds it while a live window moves on
        // for hours.
        if (locale != m_labelsLocale || format != m_labelsFormat || m_labels.size() > kKeptLabels) {
            m_labels.clear();
            m_labelsLocale = locale;
            m_labelsFormat = format;
        }
        // Whole milliseconds serve as the key, so ticks that differ by floating-point noise share
        // one label: 12.3450001 and 12.345 both become 12345.
        const qint64 msecs = qint64(std::llround(tick * 1000.0));
        auto found = m_labels.constFind(msecs);
        if (found == m_labels.constEnd())
            found = m_labels.insert(msecs, locale.toString(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC), format));
        return *found;
    }

private:
    static constexpr int kKeptLabels = 256;
    double m_step = 1.0;
    QHash<qint64, QString> m_labels;
    QLocale m_labelsLocale;
    QString m_labelsFormat;
};

} // namespace

// The item's state. The chart is declared before the markers, so it is destroyed after them; they
// are built on it and must not outlive it.
struct CustomPlotItem::Private
{
    QString graphName;
    QString axisUnit;
    int precision = 3;
    int themeIndex = 0;
    double minValue = 0.0;
    double maxValue = 0.0;
    bool isAutoScaleEnabled = true;
    bool isPlottingActive = false;
    bool shouldLabelBeVisible = false;

    std::unique_ptr<ChartCanvas> chart;
    QCPItemTracer *tracer = nullptr; // owned by the chart
    bool tracerConfigured = false;
    // Two pictures: the chart is drawn into one while the scene graph may still show the other.
    std::array<QImage, 2> images;
    // Index into images; renderImage() draws into the other one and then switches this.
    int front = 0;           // the newest finished picture
    bool frameReady = false; // a finished picture the scene graph has not taken yet
    QTimer refreshTimer;
    QTimer settleTimer;
    RecordingCursors cursors;
    std::unique_ptr<PlotMarkers> markers;
    std::array<QCPItemStraightLine *, RecordingCursors::count> cursorLines{}; // owned by the chart
    // Index of the cursor that follows the pointer, -1 while none is dragged.
    int draggedCursor = -1;
    QPointF pressPosition;
    // Newest time reported through updateTime(), in seconds since the epoch like the keys of the
    // time axis.
    double currentTime = 0.0;
    // Width in seconds that refreshStep() gives the time axis; a zoom on a running plot changes
    // it.
    double timeWindow = PlotTiming::initialWindowS;
    // True while the plot runs with the clock. False freezes both axes against live data, though
    // samples are still stored.
    bool shouldRefreshPlot = true;
    ZoomAxis zoomAxis = ZoomAxis::XY;
    QStringList signalNames;
    QElapsedTimer autoScaleClock;
    // Where the live line breaks because samples are missing.
    LineGapDetector liveGaps;
    // Something changed since the last drawing.
    bool dirty = true;
    // Holds the refresh timer back until configureGraphProperties() has set the graphs and the
    // interval.
    bool configured = false;
    int refreshIntervalMs = PlotTiming::liveRefreshMs;

    bool hasData() const
    {
        for (int i = 0; i < chart->graphCount(); ++i)
            if (!chart->graph(i)->data()->isEmpty())
                return true;
        return false;
    }

    bool anyGraphVisible() const
    {
        for (int i = 0; i < chart->graphCount(); ++i)
            if (chart->graph(i)->visible())
                return true;
        return false;
    }

    // Union of the visible graphs' values inside the visible time range.
    bool visibleValueRange(QCPRange &result) const
    {
        const QCPRange keyRange = chart->xAxis->range();
        // Lets the first range found replace result instead of widening it; otherwise the caller's
        // initial 0..0 would pull zero into every range.
        bool any = false;
        for (int i = 0; i < chart->graphCount(); ++i) {
            QCPGraph *graph = chart->graph(i);
            if (!graph->visible())
                continue;
            bool found = false;
            const QCPRange range = graph->getValueRange(found, QCP::sdBoth, keyRange);
            if (!found)
                continue;
            result = any ? QCPRange(std::min(result.lower, range.lower), std::max(result.upper, range.upper)) : range;
            any = true;
        }
        return any;
    }
};

CustomPlotItem::CustomPlotItem(QQuickItem *parent)
    : QQuickItem(parent)
    , d(std::make_unique<Private>())
{
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptHoverEvents(true);
    // Without this flag Qt Quick does not call updatePaintNode() and the item stays empty.
    setFlag(ItemHasContents, true);

    d->chart = std::make_unique<ChartCanvas>();
    for (QCPAxis *axis : d->chart->axisRect()->axes())
        AxisTitlePainter::install(axis);
    // The tracer registers itself with the chart, which then owns and deletes it; the pointer kept
    // here is a borrowed one.
    d->tracer = new QCPItemTracer(d->chart.get());
    d->markers = std::make_unique<PlotMarkers>(d->chart.get());
    // Until a configuration gives the tracer a graph to follow it would draw a stray
    // crosshair at the origin, so it stays hidden.
    d->tracer->setVisible(false);

    // This connection is what turns the first name into graphs, so setGraphName() has to store the
    // name before it emits.
    connect(this, &CustomPlotItem::graphNameChanged, this, &CustomPlotItem::configureGraphProperties);
    connect(&d->refreshTimer, &QTimer::timeout, this, &CustomPlotItem::refreshStep);
    // Single shot and restarted by each range change, so a drag ends in one timeRangeSettled
    // signal 150 ms after its last movement.
    d->settleTimer.setSingleShot(true);
    d->settleTimer.setInterval(PlotTiming::rangeSettleMs);
    connect(&d->settleTimer, &QTimer::timeout, this, [this] {
        emit timeRangeSettled(d->chart->xAxis->range().lower, d->chart->xAxis->range().upper);
    });
    // Catches range changes from any source: the clock, a drag handled by the chart, the wheel,
    // the slider and rescaling.
    connect(d->chart->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this,
            [this](const QCPRange &range) { onTimeRangeChanged(range.lower, range.upper); });
    connect(d->chart->yAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this,
            [this](const QCPRange &) { requestRepaint(); });
    // The application hears of every language switch: the time axis title follows it.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

// Watches the whole application, so it runs for each event delivered in it and must stay cheap.
// The event is passed on, so its receiver still gets it.
bool CustomPlotItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange && d->chart) {
        d->chart->xAxis->setLabel(tr("Time"));
        requestRepaint();
    }
    return QQuickItem::eventFilter(watched, event);
}

CustomPlotItem::~CustomPlotItem()
{
    // Stopped first, so no refresh step reaches the chart while it is taken apart.
    d->refreshTimer.stop();
    if (d->chart && d->tracer)
        d->chart->removeItem(d->tracer);
}

void CustomPlotItem::registerQmlType()
{
    // Must run before a document that imports this module is loaded.
    qmlRegisterType<CustomPlotItem>("Module_customPlot", 1, 0, "CustomPlotItem");
}

// The chart stays owned by the item; callers must not delete it or keep the pointer longer than
// the item lives.
QCustomPlot *CustomPlotItem::customPlot() const
{
    return d->chart.get();
}

// ---------------------------------------------------------------- properties

QString CustomPlotItem::graphName() const { return d->graphName; }

int CustomPlotItem::channel() const { return singleChannelOf(d->graphName); }

void CustomPlotItem::setGraphName(const QString &aGraphName)
{
    // The configuration is built once; later names are ignored.
    if (!d->graphName.isEmpty() || aGraphName == d->graphName)
        return;
    // Stored before the signal, because configureGraphProperties() runs inside the emit and reads
    // it.
    d->graphName = aGraphName;
    emit graphNameChanged();
}

QString CustomPlotItem::axisUnit() const { return d->axisUnit; }

void CustomPlotItem::setAxisUnit(const QString &aAxisUnit)
{
    if (aAxisUnit == d->axisUnit)
        return;
    d->axisUnit = aAxisUnit;
    // The unit binding may settle after the configuration was made.
    if (d->chart->graphCount() > 0) {
        // Before the configuration there is no graph and the label is left alone;
        // configureGraphProperties() then takes the stored unit.
        d->chart->yAxis->setLabel(d->axisUnit);
        requestRepaint();
    }
    emit axisUnitChanged();
}

int CustomPlotItem::precision() const { return d->precision; }

void CustomPlotItem::setPrecision(int aPrecision)
{
    // Digits after the decimal point in the hover label. Clamped before the comparison, so -3 on a
    // plot that already has 0 emits nothing.
    aPrecision = std::clamp(aPrecision, 0, 10);
    if (aPrecision == d->precision)
        return;
    d->precision = aPrecision;
    emit precisionChanged();
}

int CustomPlotItem::themeIndex() const { return d->themeIndex; }

void CustomPlotItem::setThemeIndex(int aThemeIndex)
{
    // Any positive index becomes the light theme and the rest the dark one, so the value stored is
    // 0 or 1.
    aThemeIndex = aThemeIndex > 0 ? 1 : 0;
    if (aThemeIndex == d->themeIndex)
        return;
    d->themeIndex = aThemeIndex;
    // Does nothing while there are no graphs; the stored index is then used by the configuration.
    applyTheme();
    emit themeIndexChanged();
}

QString CustomPlotItem::minValue() const { return formatGeneral(d->minValue); }

void CustomPlotItem::setMinValue(const QString &aText)
{
    // Compares the shown text, not the number. A stored 1.2345678 shows as 1.23457, and a field
    // that writes this text back does not cut the stored value down to six digits.
    if (aText == minValue())
        return;
    bool ok = false;
    const double value = QLocale().toDouble(aText, &ok);
    // Text that is no number gives 0, which clearPreviousData() uses by passing an empty string.
    d->minValue = ok ? value : 0.0;
    emit minValueChanged();
}

QString CustomPlotItem::maxValue() const { return formatGeneral(d->maxValue); }

void CustomPlotItem::setMaxValue(const QString &aText)
{
    if (aText == maxValue())
        return;
    // Parsed as in setMinValue(): the user's locale, and 0 for text that is no number. The maximum
    // is not checked against the minimum.
    bool ok = false;
    const double value = QLocale().toDouble(aText, &ok);
    d->maxValue = ok ? value : 0.0;
    emit maxValueChanged();
}

bool CustomPlotItem::isAutoScaleEnabled() const { return d->isAutoScaleEnabled; }

void CustomPlotItem::setIsAutoScaleEnabled(bool aEnabled)
{
    if (aEnabled == d->isAutoScaleEnabled)
        return;
    // Read when the next live sample arrives; switching it on does not rescale at once, and
    // autoScalePlot() works regardless of it.
    d->isAutoScaleEnabled = aEnabled;
    emit isAutoScaleEnabledChanged();
}

bool CustomPlotItem::isPlottingActive() const { return d->isPlottingActive; }

void CustomPlotItem::setIsPlottingActive(bool aActive)
{
    if (aActive == d->isPlottingActive)
        return;
    // Blocks the hover label and the tracer while set. It neither stops samples nor the refresh
    // timer; set_shouldRefreshPlot() governs the moving view.
    d->isPlottingActive = aActive;
    emit isPlottingActiveChanged();
}

bool CustomPlotItem::shouldLabelBeVisible() const { return d->shouldLabelBeVisible; }

void CustomPlotItem::setShouldLabelBeVisible(bool aVisible)
{
    if (aVisible == d->shouldLabelBeVisible)
        return;
    d->shouldLabelBeVisible = aVisible;
    emit shouldLabelBeVisibleChanged();
}

// ------------------------------------------------------------- configuration

void CustomPlotItem::configureGraphProperties()
{
    // Runs once, from the first non-empty name, and picks graphs, range and interval by it. A name
    // outside the list gets axes but no graphs, so the methods that add samples return early.
    QCustomPlot *plot = d->chart.get();
    if (!plot)
        return;

    // One pen makes one graph. An invalid tracerColor means the plot gets no tracer, which is the
    // case for the plots with several graphs.
    struct Config
    {
        QList<QColor> pens;
        double valueLower;
        bool legend;
        QColor tracerColor;
        int refreshMs;
    };
    // In channel order: on plots with several graphs, graph index i holds channel i + 1, and the
    // sample and recording methods rely on it.
    const QList<QColor> liveFour{Qt::yellow, Qt::red, Qt::green, Qt::cyan};
    Config config{{}, -15.0, false, QColor(), PlotTiming::liveRefreshMs};
    const QString &name = d->graphName;
    if (name == QLatin1String("ch1"))
        config = {{Qt::yellow}, 0.0, false, Qt::red, PlotTiming::liveRefreshMs};
    else if (name == QLatin1String("ch2"))
        config = {{Qt::red}, -15.0, false, Qt::blue, PlotTiming::liveRefreshMs};
    else if (name == QLatin1String("ch3"))
        config = {{Qt::green}, -15.0, false, Qt::red, PlotTiming::liveRefreshMs};
    else if (name == QLatin1String("ch4"))
        config = {{Qt::cyan}, -15.0, false, Qt::red, PlotTiming::liveRefreshMs};
    else if (name == QLatin1String("allFour"))
        config = {liveFour, -15.0, true, QColor(), PlotTiming::liveRefreshMs};
    else if (name == QLatin1String("postProcessing"))
        config = {liveFour + QList<QColor>{QColor(0xf3, 0x9c, 0x12)}, -15.0, false, QColor(),
                  PlotTiming::stillRefreshMs};

    for (const QColor &color : std::as_const(config.pens)) {
        QCPGraph *graph = plot->addGraph();
        graph->setPen(QPen(color));
        graph->setAdaptiveSampling(true);
    }
    if (name == QLatin1String("allFour")) {
        const QStringList names{tr("Channel 1"), tr("Channel 2"), tr("Channel 3"), tr("Channel 4")};
        for (int i = 0; i < names.size(); ++i)
            plot->graph(i)->setName(names.at(i));
    }
    // The starting range, kept until the first automatic or manual scaling.
    plot->yAxis->setRange(config.valueLower, 15.0);
    plot->legend->setVisible(config.legend);
    // The chart measures every legend entry at each layout, shown or not, and a live plot is
    // laid out twenty times a second; a hidden legend gets its entries when it is shown
    // (setGraphVisibility).
    if (!config.legend)
        plot->legend->clearItems();
    if (config.legend)
        plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);

    plot->axisRect()->setupFullAxesBox(false);
    // The chart does the dragging itself, from the mouse events that forwardMouseEvent() posts to
    // it; the wheel is handled in wheelEvent().
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot->xAxis->setLabel(tr("Time"));
    plot->yAxis->setLabel(d->axisUnit);
    // applyTheme() replaces these colours below when there is a graph; a plot without graphs keeps
    // them, as applyTheme() returns early there.
    for (QCPAxis *axis : plot->axisRect()->axes()) {
        axis->setTickLabelColor(Qt::white);
        axis->setLabelColor(Qt::white);
    }
    plot->setBackground(QBrush(QColor(0x31, 0x36, 0x3b)));
    plot->setNoAntialiasingOnDrag(true);
    plot->setAntialiasedElements(QCP::aeAll);

    QFont labelFont = QGuiApplication::font();
    labelFont.setWeight(QFont::Bold);
    // A font is sized either in pixels or in points, and pixelSize() is -1 for the second kind. A
    // 13 pixel font becomes 15, a 10 point font 11.5.
    if (labelFont.pixelSize() > 0)
        labelFont.setPixelSize(labelFont.pixelSize() + 2);
    else
        labelFont.setPointSizeF(labelFont.pointSizeF() * 1.15);
    plot->xAxis->setLabelFont(labelFont);
    plot->yAxis->setLabelFont(labelFont);

    auto ticker = QSharedPointer<UtcTimeTicker>::create();
    ticker->setDateTimeFormat(QStringLiteral("mm:ss"));
    ticker->setDateTimeSpec(Qt::UTC);
    ticker->setTickCount(8);
    ticker->setTickStepStrategy(QCPAxisTicker::tssReadability);
    plot->xAxis->setTicker(ticker);

    if (config.tracerColor.isValid() && plot->graphCount() > 0) {
        // Only graphs of the single-channel plots get here. Without interpolation the tracer sits
        // on a stored point, so the hover label shows a measured value and not one computed
        // between two.
        d->tracer->setGraph(plot->graph(0));
        d->tracer->setInterpolating(false);
        d->tracer->setStyle(QCPItemTracer::tsCircle);
        d->tracer->setSize(10);
        d->tracer->setPen(QPen(config.tracerColor));
        d->tracer->setBrush(QBrush(config.tracerColor));
        d->tracerConfigured = true;
    }

    // After the graphs exist, since it returns without them. It also replaces the pen colours
    // given above with those of the theme.
    applyTheme();
    updateChartLayout();
    d->refreshIntervalMs = config.refreshMs;
    // Must be set before updateRefreshTimer(), which does not start the timer without it.
    d->configured = true;
    updateRefreshTimer();
}

void CustomPlotItem::applyTheme()
{
    QCustomPlot *plot = d->chart.get();
    if (!plot || plot->graphCount() == 0)
        return;
    const Palette &colors = palette(d->themeIndex);
    plot->setBackground(QBrush(colors.background));
    for (QCPAxis *axis : plot->axisRect()->axes()) {
        axis->setTickLabelColor(colors.foreground);
        axis->setLabelColor(colors.foreground);
        // Each pen is copied, recoloured and put back, so its width and style stay as they were.
        QPen pen = axis->basePen();
        pen.setColor(colors.foreground);
        axis->setBasePen(pen);
        pen = axis->tickPen();
        pen.setColor(colors.foreground);
        axis->setTickPen(pen);
        pen = axis->subTickPen();
        pen.setColor(colors.foreground);
        axis->setSubTickPen(pen);
    }
    plot->legend->setBrush(QBrush(colors.legendBackground));
    plot->legend->setTextColor(colors.foreground);

    auto recolor = [](QCPGraph *graph, const QColor &color) {
        QPen pen = graph->pen();
        pen.setColor(color);
        graph->setPen(pen);
    };
    // A channel keeps its colour on every plot.
    if (const int channel = singleChannelOf(d->graphName); channel > 0) {
        // A single-channel plot has just graph 0, so the colour comes from the channel number:
        // "ch3" takes series entry 2, the same green that channel 3 has on the plot with all four.
        recolor(plot->graph(0), colors.series.at(channel - 1));
    } else {
        // The palette has five series colours; the bound keeps the index inside it.
        for (int i = 0; i < std::min(plot->graphCount(), PlotLimits::maxLegendGraphs); ++i)
            recolor(plot->graph(i), colors.series.at(i));
    }
    // Entries are null until showCursors() first needs the line; it gives a later line the colour
    // of the theme then in use.
    for (QCPItemStraightLine *line : d->cursorLines)
        if (line)
            line->setPen(QPen(colors.foreground, 1, Qt::DashLine));
    requestRepaint();
}

// ----------------------------------------------------------------- live data

void CustomPlotItem::applyMemoryLimit(int aGraphIndex)
{
    QCPGraph *graph = d->chart->graph(aGraphIndex);
    // Runs for every point of every graph: the count is read without taking a share of the data.
    const int count = graph->dataCount();
    if (count <= maxPointsPerGraph)
        return;
    QSharedPointer<QCPGraphDataContainer> data = graph->data();
    // The container is sorted by key, so the oldest points go. With one point too many, the
    // iterator stands on index 1 and everything before its key is removed. Points that share that
    // key stay, so the count may briefly remain above the limit.
    data->removeBefore((data->constBegin() + (count - maxPointsPerGraph))->key);
}

void CustomPlotItem::addDataPoint(double x, double y)
{
    QCustomPlot *plot = d->chart.get();
    if (!plot)
        return;
    // Started by the first sample, so the first automatic scaling comes more than a second after
    // it.
    if (!d->autoScaleClock.isValid())
        d->autoScaleClock.start();
    if (plot->graphCount() < 1)
        return;
    // A point without a value makes the library interrupt the line, so missing samples show as a
    // gap and not as a straight connection.
    if (const std::optional<double> breakKey = d->liveGaps.next(x))
        plot->graph(0)->addData(*breakKey, qQNaN());
    plot->graph(0)->addData(x, y);
    applyMemoryLimit(0);
    markDataAdded();
    // A still plot keeps the view the user holds.
    if (d->autoScaleClock.elapsed() > PlotTiming::autoScaleIntervalMs && d->isAutoScaleEnabled
        && d->shouldRefreshPlot) {
        bool found = false;
        // Looks just at the time range in view, so an old peak that has left the window no longer
        // sets the scale. No margin is added here, unlike on the plot with all four channels.
        const QCPRange range = plot->graph(0)->getValueRange(found, QCP::sdBoth, plot->xAxis->range());
        if (found)
            setValueRange(range);
        // Restarted even if nothing was found; otherwise the search would run again for every
        // sample.
        d->autoScaleClock.restart();
    }
}

void CustomPlotItem::addDataPointToAll(double x, double y1, double y2, double y3, double y4)
{
    QCustomPlot *plot = d->chart.get();
    if (!plot)
        return;
    if (!d->autoScaleClock.isValid())
        d->autoScaleClock.start();
    const std::array<double, PlotLimits::liveAllGraphs> values{y1, y2, y3, y4};
    const int graphs = std::min(plot->graphCount(), PlotLimits::liveAllGraphs);
    // Asked once per sample and used for every graph, so all lines break at the same key.
    const std::optional<double> breakKey = d->liveGaps.next(x);
    for (int i = 0; i < graphs; ++i) {
        if (breakKey)
            plot->graph(i)->addData(*breakKey, qQNaN());
        plot->graph(i)->addData(x, values.at(i));
        applyMemoryLimit(i);
    }
    markDataAdded();
    // A still plot keeps the view the user holds.
    if (d->autoScaleClock.elapsed() > PlotTiming::autoScaleIntervalMs && d->isAutoScaleEnabled
        && d->shouldRefreshPlot) {
        QCPRange range;
        if (d->visibleValueRange(range)) {
            // A range of -2..3 has size 5, so 0.5 is added at each end: -2.5..3.5. A flat signal
            // has no margin, and setValueRange() then widens it.
            const double margin = range.size() * PlotLimits::liveAutoScaleMargin;
            setValueRange(QCPRange(range.lower - margin, range.upper + margin));
        }
        d->autoScaleClock.restart();
    }
}

void CustomPlotItem::addStreamSample(const DeviceStreamData &aSample)
{
    addSampleValues(aSample.timeOfMeasurement, aSample.analogData);
}

void CustomPlotItem::addSampleValues(double aTime, const QList<float> &aValues)
{
    if (const int channel = singleChannelOf(d->graphName); channel > 0) {
        // Values are in channel order, channel 1 first. A sample too short for this plot's channel
        // is dropped.
        if (aValues.size() >= channel)
            addDataPoint(aTime, aValues.at(channel - 1));
    } else if (d->graphName == QLatin1String("allFour") && aValues.size() >= PlotLimits::liveAllGraphs) {
        // Needs all four values; with fewer, no graph gets a point. Values after the fourth are
        // ignored, and other plots, such as the post-processing one, take no samples.
        addDataPointToAll(aTime, aValues.at(0), aValues.at(1), aValues.at(2), aValues.at(3));
    }
}

void CustomPlotItem::updateTime(double aTime)
{
    // Stored without drawing; the next refreshStep() moves the axis to it.
    d->currentTime = aTime;
}

void CustomPlotItem::set_shouldRefreshPlot(bool aNewStatus)
{
    // Takes effect at the next timer tick. A plot set running again jumps back to the current time
    // with the width it had before, since zooms made while it was still do not change timeWindow.
    d->shouldRefreshPlot = aNewStatus;
}

void CustomPlotItem::markDataAdded()
{
    // A still plot stays as the user holds it: new points show once it runs again.
    if (d->shouldRefreshPlot)
        d->dirty = true;
}

// Applies an automatic scale. A flat signal at 5 on an axis of -15..15 has no height of its own,
// so it gets the current span of 30 around it: -10..20.
void CustomPlotItem::setValueRange(const QCPRange &aRange)
{
    const QCPRange current = d->chart->yAxis->range();
    QCPRange range = aRange;
    // A flat signal keeps the current span, centred on its value.
    if (range.lower == range.upper)
        range = QCPRange(range.lower - current.size() / 2, range.upper + current.size() / 2);
    // An unchanged range must not cost a redraw once a second.
    if (range.lower != current.lower || range.upper != current.upper)
        d->chart->yAxis->setRange(range);
}

void CustomPlotItem::updateRefreshTimer()
{
    // A plot nobody sees keeps its data but does not follow the clock.
    const bool run = d->configured && isVisible();
    // A timer that already runs is left alone, so its beat does not restart.
    if (run && !d->refreshTimer.isActive()) {
        d->refreshTimer.start(d->refreshIntervalMs);
        // Catches up at once with what happened while the plot was hidden, without waiting for the
        // first tick.
        refreshStep();
    } else if (!run) {
        d->refreshTimer.stop();
    }
}

void CustomPlotItem::refreshStep()
{
    if (d->shouldRefreshPlot) {
        // At time 100 with a window of 8 s the lead is 0.25 s, so the axis runs from 92.25 to
        // 100.25 and the newest sample stays clear of the right edge.
        const double upper = d->currentTime + PlotTiming::windowLeadFraction * d->timeWindow;
        const QCPRange current = d->chart->xAxis->range();
        if (current.lower != upper - d->timeWindow || current.upper != upper)
            d->chart->xAxis->setRange(upper - d->timeWindow, upper);
    }
    // New points alone do not repaint; the timer collects them.
    if (d->dirty)
        requestRepaint();
}

void CustomPlotItem::onTimeRangeChanged(double aLower, double aUpper)
{
    // On a running plot just the width of a new range is taken over. A zoom from 8 s to 7.2 s
    // therefore lasts, while a sideways drag is undone by the next refreshStep().
    if (d->shouldRefreshPlot) {
        const double width = aUpper - aLower;
        // A zoom beyond the limits shows until the next tick, which then sets the clamped width:
        // 0.1 s becomes 0.5 s.
        if (std::abs(width - d->timeWindow) > PlotTiming::windowEpsilonS)
            d->timeWindow = std::clamp(width, PlotTiming::minWindowS, PlotTiming::maxWindowS);
    } else {
        // start() on a running timer begins its time anew, so this fires after the last change of
        // a series.
        d->settleTimer.start();
    }
    requestRepaint();
}

// ------------------------------------------------------------------ commands

void CustomPlotItem::setLegendNames(const QString &legendName1, const QString &legendName2,
                                    const QString &legendName3, const QString &legendName4,
                                    const QString &legendName5)
{
    QCustomPlot *plot = d->chart.get();
    if (!plot)
        return;
    // The fifth name is that of the encoder and is ignored on plots with fewer graphs. The signal
    // list is built from these names, so set them before setGraphVisibility().
    const std::array<QString, PlotLimits::maxLegendGraphs> names{legendName1, legendName2, legendName3,
                                                                 legendName4, legendName5};
    for (int i = 0; i < std::min(plot->graphCount(), PlotLimits::maxLegendGraphs); ++i)
        plot->graph(i)->setName(names.at(i));
    requestRepaint();
}

void CustomPlotItem::setGraphVisibility(bool isAnalog1Selected, bool isAnalog2Selected, bool isAnalog3Selected,
                                        bool isAnalog4Selected, bool isEncoderSelected)
{
    QCustomPlot *plot = d->chart.get();
    if (!plot)
        return;
    const std::array<bool, PlotLimits::maxLegendGraphs> flags{isAnalog1Selected, isAnalog2Selected,
                                                              isAnalog3Selected, isAnalog4Selected,
                                                              isEncoderSelected};
    for (int i = 0; i < std::min(plot->graphCount(), PlotLimits::maxLegendGraphs); ++i)
        plot->graph(i)->setVisible(flags.at(i));

    // After the flags are set, because the list holds the names of visible graphs.
    updateSignalNames();

    // Rebuilt from nothing, so hidden graphs lose their entry and visible ones do not get a
    // second. This also fills a legend that the configuration left empty.
    plot->legend->clearItems();
    for (int i = 0; i < plot->plottableCount(); ++i)
        if (plot->plottable(i)->visible())
            plot->plottable(i)->addToLegend();
    plot->legend->setVisible(true);
    // The set of visible graphs has changed, and with it the range that fits them.
    autoScalePlot();
    requestRepaint();
}

void CustomPlotItem::updateSignalNames()
{
    QCustomPlot *plot = d->chart.get();
    d->signalNames.clear();
    for (int i = 0; i < plot->graphCount(); ++i)
        if (plot->graph(i)->visible())
            d->signalNames.append(plot->graph(i)->name());
    // The extra entry makes sense from two graphs on. setMaxMinForSelectedSignal() recognises it
    // by the same translated text, which is why retranslate() rebuilds the list.
    if (d->signalNames.size() > 1)
        d->signalNames.append(tr("All Signals"));
}

void CustomPlotItem::retranslate()
{
    QCustomPlot *plot = d->chart.get();
    if (!plot)
        return;
    plot->xAxis->setLabel(tr("Time"));
    // An empty list means no selection has been made or the plot was cleared, and it stays empty.
    if (!d->signalNames.isEmpty())
        updateSignalNames();
    requestRepaint();
}

QStringList CustomPlotItem::getSignalNamesModel() const
{
    return d->signalNames;
}

void CustomPlotItem::setZoomAxis(const QString &aZoomAxis)
{
    // Case matters: any text but "X" or "Y" selects both axes. The choice is applied at the next
    // turn of the wheel.
    if (aZoomAxis == QLatin1String("Y"))
        d->zoomAxis = ZoomAxis::Y;
    else if (aZoomAxis == QLatin1String("X"))
        d->zoomAxis = ZoomAxis::X;
    else
        d->zoomAxis = ZoomAxis::XY;
}

void CustomPlotItem::zoomWithRubberBand(double startX, double startY, double width, double height)
{
    QCustomPlot *plot = d->chart.get();
    if (!plot)
        return;
    // All four corners are converted before an axis is changed; after the first setRange() the
    // same pixel would stand for another time.
    const double keyLower = plot->xAxis->pixelToCoord(startX);
    const double keyUpper = plot->xAxis->pixelToCoord(startX + width);
    const double valueTop = plot->yAxis->pixelToCoord(startY);
    const double valueBottom = plot->yAxis->pixelToCoord(startY + height);
    plot->xAxis->setRange(keyLower, keyUpper);
    // Pixels grow downwards, so the top edge gives the larger value and comes first here; the
    // library puts the bounds in order. It also ignores a range of no height or width, as from a
    // rectangle without area.
    plot->yAxis->setRange(valueTop, valueBottom);
    requestRepaint();
}

void CustomPlotItem::setMaxMinForSelectedSignal(const QString &aSelectedSignalName)
{
    QCustomPlot *plot = d->chart.get();
    if (!plot)
        return;
    double minimum = 0.0;
    double maximum = 0.0;
    // Takes the range over all stored data of one graph, not just the part in view; an empty graph
    // leaves the limits as they are.
    auto takeGraph = [&](int index) {
        bool found = false;
        const QCPRange range = plot->graph(index)->getValueRange(found);
        if (found) {
            minimum = range.lower;
            maximum = range.upper;
        }
    };

    bool matched = false;
    // Names of the first four graphs are tried before the two special texts, so a channel that
    // bears one of those names wins.
    for (int i = 0; i < std::min(plot->graphCount(), PlotLimits::liveAllGraphs) && !matched; ++i) {
        if (aSelectedSignalName == plot->graph(i)->name()) {
            takeGraph(i);
            matched = true;
        }
    }
    if (!matched && aSelectedSignalName == tr("Encoder")) {
        // The encoder is found by position, not by name; a plot with fewer than five graphs leaves
        // both limits at 0.
        if (plot->graphCount() >= PlotLimits::maxLegendGraphs)
            takeGraph(PlotLimits::maxLegendGraphs - 1);
    } else if (!matched && aSelectedSignalName == tr("All Signals")) {
        bool any = false;
        for (int i = 0; i < plot->graphCount(); ++i) {
            QCPGraph *graph = plot->graph(i);
            if (!graph->visible())
                continue;
            bool found = false;
            const QCPRange range = graph->getValueRange(found);
            if (!found)
                continue;
            // The first graph with data sets the limits and later ones widen them, so the initial
            // zeros do not count.
            minimum = any ? std::min(minimum, range.lower) : range.lower;
            maximum = any ? std::max(maximum, range.upper) : range.upper;
            any = true;
        }
    }
    // Goes through text, as the setters take it, and so rounds to six digits. An unknown name or a
    // graph without data gives 0 for both.
    setMinValue(formatGeneral(minimum));
    setMaxValue(formatGeneral(maximum));
}

void CustomPlotItem::autoScalePlot()
{
    QCustomPlot *plot = d->chart.get();
    if (!plot || !d->hasData() || !d->anyGraphVisible())
        return;
    // A running plot scales its values alone, as the time axis belongs to the clock; a still one
    // fits both axes to the visible graphs.
    if (d->shouldRefreshPlot) {
        QCPRange range;
        if (!d->visibleValueRange(range))
            return;
        plot->yAxis->setRange(range);
    } else {
        plot->rescaleAxes(true);
    }
    const QCPRange range = plot->yAxis->range();
    // Values from 0 to 10 end up on an axis of -0.5 to 10.5.
    const double margin = range.size() * PlotLimits::manualAutoScaleMargin;
    plot->yAxis->setRange(range.lower - margin, range.upper + margin);
    requestRepaint();
}

void CustomPlotItem::clearPreviousData()
{
    QCustomPlot *plot = d->chart.get();
    if (!plot)
        return;
    // Empty text resets the limit to 0. Names, visibility and axis ranges are kept.
    setMinValue(QString());
    setMaxValue(QString());
    for (int i = 0; i < std::min(plot->graphCount(), PlotLimits::maxLegendGraphs); ++i)
        plot->graph(i)->data()->clear();
    // Gap detection starts over with the data, so the first new sample is not measured against one
    // that is gone.
    d->liveGaps.reset();
    requestRepaint();
}

void CustomPlotItem::clearCurrentGraph()
{
    QCustomPlot *plot = d->chart.get();
    if (!plot)
        return;
    // Goes further than clearPreviousData(): the cursors, the legend and the signal list are
    // removed as well.
    removeCursors();
    clearPreviousData();
    plot->legend->clearItems();
    plot->legend->setVisible(false);
    setMinValue(QString());
    setMaxValue(QString());
    d->signalNames.clear();
    requestRepaint();
}

bool CustomPlotItem::checkIfDataExistsInGraph() const
{
    return d->chart && d->hasData();
}

void CustomPlotItem::onSliderValueChanged(double aTimeValue)
{
    if (!d->chart)
        return;
    // The slider gives the right edge: 20 shows 12 to 20. Meant for a still plot, as a running one
    // is moved back to the clock by refreshStep().
    d->chart->xAxis->setRange(aTimeValue - PlotTiming::sliderWindowS, aTimeValue);
    requestRepaint();
}

// -------------------------------------------------------------------- saving

bool CustomPlotItem::saveGraphToFile(const QString &aFileName, const QString &aSelectedNameFilter)
{
    QCustomPlot *plot = d->chart.get();
    if (!plot || aFileName.isEmpty())
        return false;
    using namespace PlotLimits;
    bool saved = false;
    // Takes a plain path, unlike saveGraphAsPdf(). The filter alone decides the format; the
    // extension of the name is neither checked nor added.
    if (aSelectedNameFilter == kJpegFilter)
        saved = plot->saveJpg(aFileName, pictureWidth, pictureHeight, 1.0, -1, pictureDpi);
    else if (aSelectedNameFilter == kBmpFilter)
        saved = plot->saveBmp(aFileName, pictureWidth, pictureHeight, 1.0, pictureDpi);
    else if (aSelectedNameFilter == kPdfFilter)
        saved = savePdfFile(aFileName);
    else
        saved = plot->savePng(aFileName, pictureWidth, pictureHeight, 1.0, -1, pictureDpi);
    // Exporting lays the chart out at the picture size; pointer positions need the
    // layout of the item again.
    updateChartLayout();
    return saved;
}

bool CustomPlotItem::saveGraphAsPdf(const QString &aUrlString)
{
    if (!d->chart)
        return false;
    // Empty for a URL that names no local file, which ends in false with nothing written.
    QString path = DialogPath::toLocalPath(aUrlString);
    if (path.isEmpty())
        return false;
    // "report.PDF" is the file the user named, not "report.PDF.pdf".
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QLatin1String(".pdf");
    const bool saved = savePdfFile(path);
    updateChartLayout();
    return saved;
}

bool CustomPlotItem::savePdfFile(const QString &aFileName)
{
    // Lets pens of cosmetic width stay that way, so thin lines keep their width when the document
    // is enlarged. The export changes the chart's layout, so callers run updateChartLayout()
    // afterwards.
    return d->chart->savePdf(aFileName, PlotLimits::pdfWidth, PlotLimits::pdfHeight, QCP::epAllowCosmetic,
                      QStringLiteral("Telmora"), QStringLiteral("Measurement"));
}

// ------------------------------------------------------------ recorded files

void CustomPlotItem::processCSVFile(const QString &aCSVFilePath, const QString &ch1Name, const QString &ch2Name,
                                    const QString &ch3Name, const QString &ch4Name, bool isCh1Selected,
                                    bool isCh2Selected, bool isCh3Selected, bool isCh4Selected)
{
    if (!d->chart || aCSVFilePath.isEmpty())
        return;
    // A file that cannot be read, or is no recording, leaves the plot as it was.
    RecordingFileReader::Result result = RecordingFileReader::readFiles(
        {aCSVFilePath}, {isCh1Selected, isCh2Selected, isCh3Selected, isCh4Selected});
    // Tested before anything is cleared, since showRecording() begins by dropping the old data.
    if (result.outcome != RecordingFileReader::Outcome::Loaded) {
        qWarning() << "postProcessing:" << result.error;
        return;
    }
    showRecording(result.data, {ch1Name, ch2Name, ch3Name, ch4Name});
}

void CustomPlotItem::showRecording(const RecordingData &aData, const QStringList &aChannelNames)
{
    QCustomPlot *plot = d->chart.get();
    if (!plot)
        return;
    // Also empties the fifth graph, which a recording of four channels would not overwrite.
    clearPreviousData();
    const int channels = std::min(plot->graphCount(), RecordingFormat::channelCount);
    for (int n = 0; n < channels; ++n) {
        // Copies, because insertBreaks() adds points to both lists and the caller's data must stay
        // as it was.
        QList<double> keys = aData.keys.at(n);
        QList<double> values = aData.values.at(n);
        // A gap is a large step between neighbours, which has a meaning only when the keys are in
        // order. Unsorted data goes in without breaks and is sorted by the library.
        if (aData.sorted)
            LineGaps::insertBreaks(keys, values);
        plot->graph(n)->setData(keys, values, aData.sorted);
    }
    for (int i = 0; i < std::min(plot->graphCount(), PlotLimits::maxLegendGraphs); ++i)
        plot->graph(i)->setName(i < aChannelNames.size() && i < RecordingFormat::channelCount ? aChannelNames.at(i)
                                                                                              : QString());
    plot->rescaleAxes();
    requestRepaint();
}

// Replaces the series in place. Without aRescale the view stays, so other points can be loaded for
// the range the user is looking at. Each series must have at least as many values as keys.
void CustomPlotItem::showSeries(const std::array<RecordingSeries, 4> &aSeries, const QStringList &aChannelNames,
                                bool aRescale)
{
    QCustomPlot *plot = d->chart.get();
    if (!plot)
        return;
    const int channels = std::min(plot->graphCount(), RecordingFormat::channelCount);
    for (int n = 0; n < channels; ++n) {
        const RecordingSeries &series = aSeries.at(n);
        QVector<QCPGraphData> points(series.keys.size());
        for (qsizetype i = 0; i < series.keys.size(); ++i)
            points[i] = QCPGraphData(series.keys.at(i), series.values.at(i));
        // Checked here because the library trusts this flag: unsorted points passed as sorted
        // would break its searches by key.
        const bool sorted = std::is_sorted(series.keys.cbegin(), series.keys.cend());
        plot->graph(n)->data()->set(points, sorted);
        plot->graph(n)->setName(n < aChannelNames.size() ? aChannelNames.at(n) : QString());
    }
    if (aRescale) {
        plot->rescaleAxes();
        // On a still plot the rescaling has just started this timer. Stopping it keeps a range set
        // by the program from being reported as one the user settled on.
        d->settleTimer.stop();
    }
    requestRepaint();
}

double CustomPlotItem::timeLower() const
{
    return d->chart->xAxis->range().lower;
}

double CustomPlotItem::timeUpper() const
{
    return d->chart->xAxis->range().upper;
}

// ------------------------------------------------------------------ painting

void CustomPlotItem::requestRepaint()
{
    // Set even when nothing can be drawn, so the change is not lost while the item is hidden or
    // has no window.
    d->dirty = true;
    // Hidden plots are drawn when they become visible again.
    if (isVisible() && window()) {
        // Both calls are needed: polish() brings updatePolish(), which draws the picture, and
        // update() brings updatePaintNode(), which shows it.
        polish();
        update();
    }
}

void CustomPlotItem::updateChartLayout()
{
    const int w = qRound(width());
    const int h = qRound(height());
    if (w <= 0 || h <= 0)
        return;
    QCustomPlot *plot = d->chart.get();
    plot->setGeometry(0, 0, w, h);
    plot->setViewport(QRect(0, 0, w, h));
    // The library's own order of layout phases: preparation, margins, then positions. Done here
    // without a drawing, so that pixelToCoord() is right as soon as the size changes.
    plot->plotLayout()->update(QCPLayoutElement::upPreparation);
    plot->plotLayout()->update(QCPLayoutElement::upMargins);
    plot->plotLayout()->update(QCPLayoutElement::upLayout);
}

QImage CustomPlotItem::renderImage()
{
    const int w = qRound(width());
    const int h = qRound(height());
    // Without an area the last picture is returned and dirty stays set, so the drawing is made up
    // for later.
    if (w <= 0 || h <= 0)
        return d->images.at(d->front);
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Rounded up to whole device pixels: a width of 101 at a ratio of 1.5 needs 151.5 and gets
    // 152.
    const QSize pixels(qCeil(w * ratio), qCeil(h * ratio));
    const int back = 1 - d->front;
    QImage &image = d->images.at(back);
    // Opaque pixels: the scene graph takes the picture as it is, without converting it.
    if (image.size() != pixels) {
        image = QImage(pixels, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        d->chart->setGeometry(0, 0, w, h);
    }
    QCPPainter painter(&image);
    if (painter.isActive()) {
        // Set for each drawing, as an export may have left the viewport at its own size.
        d->chart->setViewport(QRect(0, 0, w, h));
        d->chart->drawInto(&painter);
    }
    painter.end();
    // Switched after the drawing has ended, so front does not point to a half-drawn picture.
    d->front = back;
    d->frameReady = true;
    d->dirty = false;
    return image;
}

void CustomPlotItem::updatePolish()
{
    // Qt may polish the item for reasons of its own; without a change the finished picture is used
    // again.
    if (d->dirty && isVisible())
        renderImage();
}

QSGNode *CustomPlotItem::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    // Runs on the render thread while the GUI thread waits: only the finished picture is
    // used here. The texture shares the picture's pixels; the next drawing goes into the
    // other one.
    auto *node = static_cast<QSGImageNode *>(oldNode);
    const QImage &image = d->images.at(d->front);
    // Before the first drawing there is no picture. Returning null after deleting the node tells
    // the scene graph that the item has nothing to show.
    if (image.isNull() || !window()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        // The node deletes its old texture when it gets a new one; without this each frame would
        // leave one behind.
        node->setOwnsTexture(true);
    }
    // The texture is made anew just for a new picture; a call for a mere move reuses it.
    if (d->frameReady || !node->texture()) {
        node->setTexture(window()->createTextureFromImage(image));
        d->frameReady = false;
    }
    // The target is in item units, the source in pixels: a picture of 400x200 at a ratio of 2
    // fills 200x100.
    node->setRect(QRectF(QPointF(0, 0), QSizeF(image.size()) / image.devicePixelRatio()));
    node->setSourceRect(QRectF(QPointF(0, 0), QSizeF(image.size())));
    return node;
}

void CustomPlotItem::paint(QPainter *painter) const
{
    // Draws the last finished picture and does not render the chart, so it may lag behind changes
    // that are still waiting.
    painter->drawImage(QPointF(0, 0), d->images.at(d->front));
}

void CustomPlotItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        // At once and not with the next drawing, because pointer positions may be converted before
        // that.
        updateChartLayout();
        requestRepaint();
    }
}

void CustomPlotItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged)
        updateRefreshTimer();
    // A scene change may bring the first window, before which requestRepaint() could do no more
    // than note the change.
    if ((change == ItemVisibleHasChanged && value.boolValue) || change == ItemSceneChange)
        requestRepaint();
}

// --------------------------------------------------------------------- input

void CustomPlotItem::forwardMouseEvent(QMouseEvent *event)
{
    // A copy, because postEvent() takes ownership and deletes the event after delivery. Positions
    // need no conversion: the chart lies at 0,0 with the item's size. The chart reacts once the
    // event loop runs, after the handler here has returned.
    auto *copy = new QMouseEvent(event->type(), event->position(), event->globalPosition(), event->button(),
                                 event->buttons(), event->modifiers(), QPointingDevice::primaryPointingDevice());
    QCoreApplication::postEvent(d->chart.get(), copy);
}

void CustomPlotItem::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // A drag on the chart moves or zooms the chart, never the page it is scrolled in.
    setKeepMouseGrab(true);
    d->pressPosition = event->position();
    d->draggedCursor = -1;
    if (d->graphName == QLatin1String("postProcessing") && event->button() == Qt::LeftButton) {
        QCPAxis *axis = d->chart->xAxis;
        const double time = axis->pixelToCoord(event->position().x());
        // Turns 6 pixels into seconds at the current zoom: with 8 s across 800 pixels it is 0.06
        // s.
        const double tolerance = std::abs(axis->pixelToCoord(event->position().x() + PlotTiming::cursorGrabPixels) - time);
        d->draggedCursor = d->cursors.grab(time, tolerance);
        if (d->draggedCursor >= 0)
            return;
    }
    // Skipped when a cursor was grabbed, so the chart does not pan under it.
    forwardMouseEvent(event);
}

void CustomPlotItem::mouseMoveEvent(QMouseEvent *event)
{
    if (d->draggedCursor >= 0) {
        event->accept();
        d->cursors.move(d->draggedCursor, d->chart->xAxis->pixelToCoord(event->position().x()));
        showCursors();
        return;
    }
    forwardMouseEvent(event);
    event->accept();
    // Empty texts and a false visibility flag take the label away while the button is held.
    if (d->tracer && d->hasData() && !d->isPlottingActive)
        emit labelPositionChanged(event->position().toPoint(), d->graphName, QString(), QString(), false);
}

void CustomPlotItem::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    setKeepMouseGrab(false);
    // The chart did not get the press of a cursor drag, so it is not sent the release either.
    if (d->draggedCursor >= 0) {
        d->draggedCursor = -1;
        showCursors();
        return;
    }
    // Goes to the chart for clicks as well, so that the drag it began at the press comes to an
    // end.
    forwardMouseEvent(event);
    // A release 3 pixels across and 2 down from the press is 3.6 away and counts as a click; 3 and
    // 3 make 4.2, a drag.
    const QPointF moved = event->position() - d->pressPosition;
    if (d->graphName == QLatin1String("postProcessing") && event->button() == Qt::LeftButton && d->hasData()
        && std::hypot(moved.x(), moved.y()) < PlotTiming::clickPixels) {
        d->cursors.click(d->chart->xAxis->pixelToCoord(event->position().x()));
        showCursors();
    }
}

void CustomPlotItem::setAlarmLevels(const QList<double> &aLevels)
{
    d->markers->setLevels(aLevels);
    requestRepaint();
}

void CustomPlotItem::setEventMarkers(const QList<PlotMarkers::Event> &aEvents)
{
    d->markers->setEvents(aEvents);
    requestRepaint();
}

const PlotMarkers &CustomPlotItem::markers() const
{
    return *d->markers;
}

void CustomPlotItem::addEventMarker(double aTime, int aChannel, const QString &aKind)
{
    const int shown = channel();
    // Channel 0 stands for an event of no single channel and is shown everywhere. The "ch2" plot
    // drops an event of channel 3, while plots with several channels show them all.
    if (shown > 0 && aChannel != 0 && aChannel != shown)
        return;
    d->markers->addEvent({aTime, aKind});
    requestRepaint();
}

void CustomPlotItem::showTime(double aTime)
{
    QCPAxis *axis = d->chart->xAxis;
    // Keeps the zoom and moves the middle: a view of 0 to 8 moved to time 20 shows 16 to 24.
    const double half = axis->range().size() / 2.0;
    axis->setRange(aTime - half, aTime + half);
    // Cleared first, so the click places a lone cursor at the time asked for.
    d->cursors.clear();
    d->cursors.click(aTime);
    showCursors();
}

void CustomPlotItem::removeCursors()
{
    d->cursors.clear();
    showCursors();
}

// Brings the lines in step with the cursors and reports them; each change of the cursors ends
// here.
void CustomPlotItem::showCursors()
{
    QCustomPlot *plot = d->chart.get();
    for (int i = 0; i < RecordingCursors::count; ++i) {
        const std::optional<double> &time = d->cursors.at(i);
        // A line is made the first time its cursor appears. Afterwards it is hidden and shown
        // again, not deleted.
        if (time && !d->cursorLines[i]) {
            d->cursorLines[i] = new QCPItemStraightLine(plot);
            d->cursorLines[i]->setPen(QPen(palette(d->themeIndex).foreground, 1, Qt::DashLine));
            d->cursorLines[i]->setSelectable(false);
        }
        if (QCPItemStraightLine *line = d->cursorLines[i]) {
            line->setVisible(time.has_value());
            if (time) {
                // Two points with the same time define an upright line, which the library extends
                // beyond both; the values 0 and 1 merely have to differ.
                line->point1->setCoords(*time, 0.0);
                line->point2->setCoords(*time, 1.0);
            }
        }
    }
    const std::optional<double> &first = d->cursors.at(0);
    const std::optional<double> &second = d->cursors.at(1);
    // A missing cursor is sent as 0.0, so receivers must look at the flag before the time.
    emit cursorsChanged(first.has_value(), first.value_or(0.0), second.has_value(), second.value_or(0.0));
    requestRepaint();
}

void CustomPlotItem::wheelEvent(QWheelEvent *event)
{
    QCustomPlot *plot = d->chart.get();
    QCPAxisRect *rect = plot->axisRect();
    // Written to the chart at each turn, so the list read below holds just the chosen axes.
    switch (d->zoomAxis) {
    case ZoomAxis::X:
        rect->setRangeZoomAxes(plot->xAxis, nullptr);
        break;
    case ZoomAxis::Y:
        rect->setRangeZoomAxes(nullptr, plot->yAxis);
        break;
    case ZoomAxis::XY:
        rect->setRangeZoomAxes(plot->xAxis, plot->yAxis);
        break;
    }
    // The direction counts, not the amount: one event is one step. A vertical delta of zero zooms
    // out.
    const double factor = event->angleDelta().y() > 0 ? 0.9 : 1.1;
    const QList<QCPAxis *> axes = rect->rangeZoomAxes(Qt::Horizontal) + rect->rangeZoomAxes(Qt::Vertical);
    for (QCPAxis *axis : axes)
        axis->scaleRange(factor, axis->range().center());
    event->accept();
    requestRepaint();
}

void CustomPlotItem::hoverEnterEvent(QHoverEvent *event)
{
    event->accept();
    if (d->isPlottingActive)
        return;
    setShouldLabelBeVisible(true);
    // Plots with several graphs have no configured tracer, so nothing is shown for them here.
    if (d->tracerConfigured && d->hasData()) {
        d->tracer->setVisible(true);
        requestRepaint();
    }
}

void CustomPlotItem::hoverMoveEvent(QHoverEvent *event)
{
    event->accept();
    if (d->isPlottingActive || !d->tracer || !d->hasData())
        return;
    const QPoint point = event->position().toPoint();
    // The pointer gives the time alone; its height does not matter. Without interpolation the
    // tracer goes to a stored point near that time.
    d->tracer->setGraphKey(d->chart->xAxis->pixelToCoord(point.x()));
    // The library otherwise moves the tracer when it draws, and the coordinates read below would
    // be those of the previous position.
    d->tracer->updatePosition();
    const QPointF coords = d->tracer->position->coords();
    const QString timeText =
        QDateTime::fromMSecsSinceEpoch(qRound64(coords.x() * 1000.0)).toString(QStringLiteral("hh:mm:ss.zzz"));
    // In a gap the tracer sits on the break point, which has no value.
    const QString valueText = qIsNaN(coords.y()) ? QString() : QString::number(coords.y(), 'f', d->precision);
    emit labelPositionChanged(point, d->graphName, timeText, valueText, d->shouldLabelBeVisible);
    requestRepaint();
}

void CustomPlotItem::hoverLeaveEvent(QHoverEvent *event)
{
    event->accept();
    if (d->isPlottingActive)
        return;
    // Off before the last signal, so that bindings and receivers of labelPositionChanged agree
    // that the label is gone.
    setShouldLabelBeVisible(false);
    if (d->tracerConfigured && d->hasData()) {
        d->tracer->setVisible(false);
        requestRepaint();
    }
    const QPoint point = event->position().toPoint();
    // The texts carry pixel positions here, not time and value; the false flag marks the label as
    // hidden.
    emit labelPositionChanged(point, d->graphName, QString::number(point.x()), QString::number(point.y()), false);
}
