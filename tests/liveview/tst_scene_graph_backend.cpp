/*
 * Tests how a scene graph backend is chosen from the OpenGL renderer name, an override and Qt's
 * own backend variable. Each data row goes through choose(), which must return the expected
 * backend and a reason for it. A deciding override comes first, then Qt's variable, then the
 * renderer. The same rows also check that needsRenderer() agrees with what choose() does.
 */
#include "platform/SceneGraphBackend.h"

#include <QTest>

using SceneGraphBackend::Backend;

// QTest stores column values by meta type, so the enum has to be declared before addColumn and
// QFETCH use it.
Q_DECLARE_METATYPE(SceneGraphBackend::Backend)

class TestSceneGraphBackend : public QObject
{
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
};

void TestSceneGraphBackend::choice_data()
{
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<QString>("override");
    QTest::addColumn<QString>("qtBackend");
    QTest::addColumn<Backend>("expected");
    QTest::addColumn<QString>("reasonPart");

    const QString llvmpipe = QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)");
    // The name contains "Mesa" but belongs to a graphics card, so that word alone must not lead to
    // software.
    const QString gpu = QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)");

    // The renderer decides when nothing overrides it.
    QTest::newRow("llvmpipe") << llvmpipe << "" << "" << Backend::Software << "software rasteriser";
    QTest::newRow("softpipe") << "softpipe" << "" << "" << Backend::Software << "softpipe";
    QTest::newRow("swrast") << "Gallium 0.4 on swrast" << "" << "" << Backend::Software << "swrast";
    // An empty last column accepts any reason, as every string contains the empty one.
    QTest::newRow("Mesa software rasterizer") << "Software Rasterizer" << "" << "" << Backend::Software << "";
    QTest::newRow("SwiftShader") << "Google SwiftShader" << "" << "" << Backend::Software << "";
    QTest::newRow("Windows without driver") << "GDI Generic" << "" << "" << Backend::Software << "";
    QTest::newRow("upper case") << "LLVMPIPE" << "" << "" << Backend::Software << "";
    QTest::newRow("no OpenGL") << "" << "" << "" << Backend::Software << "no OpenGL context";
    QTest::newRow("graphics card") << gpu << "" << "" << Backend::Hardware << gpu;
    QTest::newRow("NVIDIA") << "NVIDIA GeForce RTX 3060/PCIe/SSE2" << "" << "" << Backend::Hardware << "";
    QTest::newRow("auto is the default") << llvmpipe << "auto" << "" << Backend::Software << "";

    // The override wins over the renderer and over Qt's own variable.
    QTest::newRow("software over a card") << gpu << "software" << "" << Backend::Software << "KORVEX4_SCENE_GRAPH";
    QTest::newRow("hardware over llvmpipe") << llvmpipe << "hardware" << "" << Backend::Hardware << "KORVEX4_SCENE_GRAPH";
    QTest::newRow("hardware without OpenGL") << "" << "hardware" << "" << Backend::Hardware << "";
    QTest::newRow("override in capitals, blanks") << gpu << " Software " << "" << Backend::Software << "";
    QTest::newRow("override over Qt variable") << gpu << "hardware" << "software" << Backend::Hardware << "";

    // Qt's own variable is left to Qt when the override does not decide.
    QTest::newRow("Qt variable") << gpu << "" << "software" << Backend::Environment << "QT_QUICK_BACKEND=software";
    // "auto" decides nothing, so Qt's variable wins here even though llvmpipe alone would give
    // software.
    QTest::newRow("Qt variable, auto") << llvmpipe << "auto" << "rhi" << Backend::Environment << "";

    // An unknown override is named in the reason and the renderer decides.
    QTest::newRow("unknown override") << llvmpipe << "fast" << "" << Backend::Software << "\"fast\" is not";
    // Hardware comes from the card's name here, not from the override.
    QTest::newRow("unknown override, card") << gpu << "opengl" << "" << Backend::Hardware << "\"opengl\" is not";
}

void TestSceneGraphBackend::choice()
{
    QFETCH(QString, renderer);
    QFETCH(QString, override);
    QFETCH(QString, qtBackend);
    QFETCH(Backend, expected);
    QFETCH(QString, reasonPart);

    const SceneGraphBackend::Choice choice = SceneGraphBackend::choose(renderer, override, qtBackend);
    QCOMPARE(choice.backend, expected);
    // Needed on its own, because rows with an empty reasonPart would let an empty reason through
    // below.
    QVERIFY(!choice.reason.isEmpty());
    QVERIFY2(choice.reason.contains(reasonPart), qPrintable(choice.reason));
    // The renderer is probed only when the choice depends on it.
    const bool rendererDecides = SceneGraphBackend::needsRenderer(override, qtBackend);
    // Asks with one software and one hardware name: results that differ mean the renderer decides.
    // With "fast" they are Software and Hardware, so needsRenderer() must be true; with "hardware"
    // both are Hardware, so it must be false.
    QCOMPARE(SceneGraphBackend::choose(QStringLiteral("llvmpipe"), override, qtBackend).backend
                 != SceneGraphBackend::choose(QStringLiteral("NVIDIA"), override, qtBackend).backend,
             rendererDecides);
}

QTEST_APPLESS_MAIN(TestSceneGraphBackend)
#include "tst_scene_graph_backend.moc"
