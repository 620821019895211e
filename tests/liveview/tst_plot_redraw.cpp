// The live plots are drawn only when what they show changed: not while paused with samples
// arriving beyond the view, and not while their tab (or their page) is hidden.
#include "plot/CustomPlotItem.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <qcustomplot.h>

namespace {
constexpr double kStart = 1784645414.0;
constexpr double kPeriod = 0.001;
// Several refresh periods of the plot (50 ms).
constexpr int kObservedMs = 400;
} // namespace

class TestPlotRedraw : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(400, 300);
        m_page = new QQuickItem(m_window->contentItem());
        m_page->setSize(QSizeF(400, 300));
        m_shown = makePlot(QStringLiteral("ch1"));
        m_hidden = makePlot(QStringLiteral("allFour"));
        m_hidden->setVisible(false);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    void livePlotFollowsSamples()
    {
        QSignalSpy draws(m_shown->customPlot(), &QCustomPlot::afterLayout);
        feedFor(kObservedMs);
        QVERIFY2(draws.count() >= 2, qPrintable(QString::number(draws.count())));
    }

    void pausedPlotIsNotRedrawn()
    {
        feedFor(100);
        m_shown->set_shouldRefreshPlot(false);
        m_hidden->set_shouldRefreshPlot(false);
        QTest::qWait(100);  // the drawing already asked for is done
        QSignalSpy draws(m_shown->customPlot(), &QCustomPlot::afterLayout);
        // Longer than the once-a-second auto-scale, which must not redraw an unchanged view.
        feedFor(1300);
        QCOMPARE(draws.count(), 0);

        // Resumed: it follows the samples again.
        m_shown->set_shouldRefreshPlot(true);
        feedFor(100);
        QTRY_VERIFY(draws.count() > 0);
    }

    void hiddenTabAndHiddenPageAreNotRedrawn()
    {
        QSignalSpy hiddenDraws(m_hidden->customPlot(), &QCustomPlot::afterLayout);
        feedFor(kObservedMs);
        QCOMPARE(hiddenDraws.count(), 0);

        // The whole page hidden (another page shown): neither plot is drawn.
        m_page->setVisible(false);
        QTest::qWait(100);
        QSignalSpy shownDraws(m_shown->customPlot(), &QCustomPlot::afterLayout);
        feedFor(kObservedMs);
        QCOMPARE(shownDraws.count(), 0);
        QCOMPARE(hiddenDraws.count(), 0);

        // Shown again: drawn at once, at the newest time.
        m_page->setVisible(true);
        QTRY_VERIFY(shownDraws.count() > 0);
        QVERIFY(m_shown->customPlot()->xAxis->range().contains(m_time));
    }

    // The drawn picture is what the window shows: the chart's background at the plot's corner.
    void shownPictureReachesWindow()
    {
        feedFor(100);
        QTRY_VERIFY(!m_shown->renderImage().isNull());
        const QColor background = m_shown->renderImage().pixelColor(1, 1);
        QTRY_COMPARE(m_window->grabWindow().pixelColor(1, 1), background);
        QVERIFY(background != m_window->color());
    }

private:
    CustomPlotItem *makePlot(const QString &aName)
    {
        auto *plot = new CustomPlotItem(m_page);
        plot->setSize(QSizeF(400, 300));
        plot->setGraphName(aName);
        return plot;
    }

    // Samples at 1000/s and the display time, as the page receives them, for aMs of real time.
    void feedFor(int aMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < aMs) {
            for (int i = 0; i < 15; ++i) {
                m_time = kStart + (m_sample++) * kPeriod;
                const QList<float> values{1.0f, 2.0f, 3.0f, float(m_sample % 7)};
                m_shown->addSampleValues(m_time, values);
                m_hidden->addSampleValues(m_time, values);
            }
            m_shown->updateTime(m_time);
            m_hidden->updateTime(m_time);
            QTest::qWait(15);
        }
    }

    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_page = nullptr;
    CustomPlotItem *m_shown = nullptr;
    CustomPlotItem *m_hidden = nullptr;
    qint64 m_sample = 0;
    double m_time = kStart;
};

QTEST_MAIN(TestPlotRedraw)
#include "tst_plot_redraw.moc"
