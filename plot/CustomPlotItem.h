#pragma once

#include "plot/PlotMarkers.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QQuickItem>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class QCPRange;
class QCustomPlot;
struct DeviceStreamData;
struct RecordingData;
struct RecordingSeries;

// Chart element of the pages: an off-screen QCustomPlot painted into the QML scene.
// One class serves the live channel plots ("ch1".."ch4"), the live plot of all four
// channels ("allFour") and the plot of a recorded file ("postProcessing"); the name
// picks the configuration and can be set only once.
//
// The chart is drawn into a QImage on the GUI thread (in updatePolish), and the scene graph
// shows that image as a texture: under a threaded scene graph updatePaintNode runs on the
// render thread, where the chart widget must not be touched. The chart is drawn only when
// what it shows changed. A plot that is not visible keeps taking data but is not drawn
// until it becomes visible again.
class CustomPlotItem : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QString graphName READ graphName WRITE setGraphName NOTIFY graphNameChanged)
    Q_PROPERTY(QString axisUnit READ axisUnit WRITE setAxisUnit NOTIFY axisUnitChanged)
    Q_PROPERTY(int precision READ precision WRITE setPrecision NOTIFY precisionChanged)
    Q_PROPERTY(int themeIndex READ themeIndex WRITE setThemeIndex NOTIFY themeIndexChanged)
    Q_PROPERTY(QString minValue READ minValue WRITE setMinValue NOTIFY minValueChanged)
    Q_PROPERTY(QString maxValue READ maxValue WRITE setMaxValue NOTIFY maxValueChanged)
    Q_PROPERTY(bool isAutoScaleEnabled READ isAutoScaleEnabled WRITE setIsAutoScaleEnabled
                   NOTIFY isAutoScaleEnabledChanged)
    Q_PROPERTY(bool isPlottingActive READ isPlottingActive WRITE setIsPlottingActive
                   NOTIFY isPlottingActiveChanged)
    Q_PROPERTY(bool shouldLabelBeVisible READ shouldLabelBeVisible WRITE setShouldLabelBeVisible
                   NOTIFY shouldLabelBeVisibleChanged)

public:
    // Points kept per live graph; older points are dropped.
    static constexpr int maxPointsPerGraph = 1000000;

    explicit CustomPlotItem(QQuickItem *parent = nullptr);
    ~CustomPlotItem() override;

    // Registers the type as CustomPlotItem in module Module_customPlot 1.0.
    static void registerQmlType();

    QString graphName() const;
    // The channel (1..4) a single-channel plot shows, 0 for the plot of all of them.
    int channel() const;
    void setGraphName(const QString &aGraphName);
    QString axisUnit() const;
    void setAxisUnit(const QString &aAxisUnit);
    int precision() const;
    void setPrecision(int aPrecision);
    int themeIndex() const;
    void setThemeIndex(int aThemeIndex);
    QString minValue() const;
    void setMinValue(const QString &aText);
    QString maxValue() const;
    void setMaxValue(const QString &aText);
    bool isAutoScaleEnabled() const;
    void setIsAutoScaleEnabled(bool aEnabled);
    bool isPlottingActive() const;
    void setIsPlottingActive(bool aActive);
    bool shouldLabelBeVisible() const;
    void setShouldLabelBeVisible(bool aVisible);

    Q_INVOKABLE void addDataPoint(double x, double y);
    Q_INVOKABLE void addDataPointToAll(double x, double y1, double y2, double y3, double y4);
    Q_INVOKABLE void updateTime(double aTime);
    Q_INVOKABLE void set_shouldRefreshPlot(bool aNewStatus);
    Q_INVOKABLE void setLegendNames(const QString &legendName1, const QString &legendName2,
                                    const QString &legendName3, const QString &legendName4,
                                    const QString &legendName5);
    Q_INVOKABLE void setGraphVisibility(bool isAnalog1Selected, bool isAnalog2Selected,
                                        bool isAnalog3Selected, bool isAnalog4Selected,
                                        bool isEncoderSelected);
    // Both savers return whether the file was written.
    Q_INVOKABLE bool saveGraphToFile(const QString &aFileName, const QString &aSelectedNameFilter);
    Q_INVOKABLE void setZoomAxis(const QString &aZoomAxis);
    Q_INVOKABLE void zoomWithRubberBand(double startX, double startY, double width, double height);
    Q_INVOKABLE QStringList getSignalNamesModel() const;
    Q_INVOKABLE void setMaxMinForSelectedSignal(const QString &aSelectedSignalName);
    Q_INVOKABLE void autoScalePlot();
    Q_INVOKABLE void clearPreviousData();
    Q_INVOKABLE void clearCurrentGraph();
    // Takes a file URL or a plain path.
    Q_INVOKABLE bool saveGraphAsPdf(const QString &aUrlString);
    Q_INVOKABLE bool checkIfDataExistsInGraph() const;
    Q_INVOKABLE void onSliderValueChanged(double aTimeValue);
    Q_INVOKABLE void processCSVFile(const QString &aCSVFilePath, const QString &ch1Name,
                                    const QString &ch2Name, const QString &ch3Name,
                                    const QString &ch4Name, bool isCh1Selected, bool isCh2Selected,
                                    bool isCh3Selected, bool isCh4Selected);

    // Puts a finished recording into graphs 1 to 4 in one step (replacing what they held),
    // names them, rescales all axes to the data and redraws.
    void showRecording(const RecordingData &aData, const QStringList &aChannelNames);
    // Puts the given series into graphs 1 to 4 (an empty series empties its graph) and names
    // them. aRescale rescales all axes to the data; otherwise the view stays where it is.
    void showSeries(const std::array<RecordingSeries, 4> &aSeries, const QStringList &aChannelNames, bool aRescale);
    // Texts of the chart and the signal-name list again in the active language.
    Q_INVOKABLE void retranslate();
    // Removes both measurement cursors.
    Q_INVOKABLE void removeCursors();
    // The alarm rules' levels, drawn as lines across the plot.
    void setAlarmLevels(const QList<double> &aLevels);
    // The events of a recording, drawn as marks on the time axis.
    void setEventMarkers(const QList<PlotMarkers::Event> &aEvents);
    const PlotMarkers &markers() const;
    // Moves the view so that aTime is in its middle (the width stays) and puts the first
    // cursor there, the second away.
    Q_INVOKABLE void showTime(double aTime);
    // The shown time range (seconds since the epoch).
    double timeLower() const;
    double timeUpper() const;

    // Draws the chart at the item's size now (normally done once per frame, only while
    // visible) and returns the picture paint() shows.
    QImage renderImage();

    // The chart itself, for code that needs more than the QML interface (tests, tools).
    QCustomPlot *customPlot() const;

    // Paints the newest picture at the origin, as the scene graph shows it (tools, benchmarks).
    void paint(QPainter *painter) const;

public slots:
    // One sample of the stream, routed by the configuration: "chN" takes value N,
    // "allFour" all four values; other configurations ignore it. Lets a page connect the
    // view model's sample signal straight to the plot without script code per sample.
    void addStreamSample(const DeviceStreamData &aSample);
    void addSampleValues(double aTime, const QList<float> &aValues);
    // An event of the live stream: a channel plot marks those of its channel and those of no
    // channel, the other plots every one.
    void addEventMarker(double aTime, int aChannel, const QString &aKind);

signals:
    void graphNameChanged();
    void axisUnitChanged();
    void precisionChanged();
    void themeIndexChanged();
    void minValueChanged();
    void maxValueChanged();
    void isAutoScaleEnabledChanged();
    void isPlottingActiveChanged();
    void shouldLabelBeVisibleChanged();
    // The measurement cursors of the "postProcessing" plot were placed, moved or removed
    // (times in seconds since the epoch; a cursor that is not placed has its flag false).
    void cursorsChanged(bool hasFirst, double first, bool hasSecond, double second);
    // The time range of a still plot stopped changing (after a zoom, drag or rubber band).
    void timeRangeSettled(double aLower, double aUpper);
    void labelPositionChanged(QPoint aNewPoint, QString graphName, QString valueX, QString valueY,
                              bool isVisible);

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void updatePolish() override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void hoverEnterEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void configureGraphProperties();

private:
    struct Private;
    std::unique_ptr<Private> d;

    void refreshStep();
    void updateRefreshTimer();
    void markDataAdded();
    void setValueRange(const QCPRange &aRange);
    void onTimeRangeChanged(double aLower, double aUpper);
    void applyTheme();
    void applyMemoryLimit(int aGraphIndex);
    void forwardMouseEvent(QMouseEvent *event);
    void requestRepaint();
    void updateChartLayout();
    bool savePdfFile(const QString &aFileName);
    void showCursors();
    void updateSignalNames();
};
