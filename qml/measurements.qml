import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ThemeModule 1.0
import Module_viewModelsUtility 1.0
import Module_customPlot 1.0

// Live measurement: one plot per channel plus all four together, the commands to pause,
// scroll, zoom, save a picture and record, the running statistics with each channel's
// filter, and a small information box.
Rectangle {
    id: page
    objectName: "measurements.qml"
    color: Theme.backgroundColor

    property MeasurementsVM viewModel: appVMProvider.newMeasurementsVM()
    readonly property var settings: viewModel.settingsManager()
    readonly property real fontFactor: Theme.fontSizeMultiplier

    // Show flags of the "All" plot, the shared auto-scale flag and the zoom-axis choice.
    property bool showChannel1: true
    property bool showChannel2: true
    property bool showChannel3: true
    property bool showChannel4: true
    property bool autoScaleEnabled: true
    property string zoomAxis: "XY"
    property bool allPlotReady: false
    property string cardVersion: viewModel.getCardVersion()
    readonly property int statisticsRowMinimumWidth: {
        let boxes = 0
        for (let n = 1; n <= 4; ++n)
            if (settings["ain_enable_" + n])
                ++boxes
        return boxes * (statisticsBoxMinimumWidth + 6) + resetButtonWidth + 6
    }
    // Every statistics box is as wide as the one whose filter choice needs the most room.
    readonly property int statisticsBoxMinimumWidth: {
        let widest = Math.round(172 * fontFactor)
        for (let i = 0; i < statisticsBoxes.count; ++i) {
            const box = statisticsBoxes.itemAt(i)
            if (box)
                widest = Math.max(widest, box.filterNeededWidth)
        }
        return widest
    }

    // Never narrower than its longest word ("İstatistikleri" in Turkish).
    readonly property int resetButtonWidth: Math.max(Math.round(120 * fontFactor), resetStatisticsButton.wholeWordsWidth)

    // Room the plots and their commands keep at any font size; below it the page scrolls.
    readonly property int minimumUpperHeight: Math.round(360 * Math.max(1, fontFactor))
    readonly property int minimumContentHeight: 20 + minimumUpperHeight + recordingBar.height
                                                + recordingBar.anchors.topMargin + statisticsStrip.anchors.topMargin
                                                + statisticsStrip.height

    readonly property var plots: [plotCh1, plotCh2, plotCh3, plotCh4, plotAll]
    readonly property var currentPlot: plots[plotTabs.currentIndex]

    // One row of the information box: a caption above its value.
    component InfoRow: Column {
        property string label
        property string value
        property string valueName
        spacing: 1
        Text {
            text: parent.label
            color: Theme.textColorHint
            font.pixelSize: Math.round(12 * page.fontFactor)
        }
        Text {
            objectName: parent.valueName
            text: parent.value
            color: Theme.textColor
            font.pixelSize: Math.round(13 * page.fontFactor)
        }
    }

    function tabName(n) {
        const name = settings["an_in" + n + "_name"]
        return name !== "" ? name : "Ch" + n
    }
    function channelName(n) {
        const name = settings["an_in" + n + "_name"]
        return name !== "" ? name : qsTr("Channel %1").arg(n)
    }
    function displayNameOfGraph(graphName) {
        const n = ["ch1", "ch2", "ch3", "ch4"].indexOf(graphName) + 1
        return n > 0 ? channelName(n) : graphName
    }
    function updateLegendNames() {
        plotAll.setLegendNames(channelName(1), channelName(2), channelName(3), channelName(4), "")
    }
    function updateGraphVisibility() {
        if (allPlotReady)
            plotAll.setGraphVisibility(showChannel1, showChannel2, showChannel3, showChannel4, false)
    }
    function applyZoomAxis(axis) {
        zoomAxis = axis
        for (let i = 0; i < plots.length; ++i)
            plots[i].setZoomAxis(axis)
    }
    function anySignalSelectedForSaving() {
        return settings.save_ain1_enable || settings.save_ain2_enable || settings.save_ain3_enable
            || settings.save_ain4_enable || settings.save_temperature_enable
    }

    Connections {
        target: page.viewModel
        function onShouldRefreshPlotChanged(aNewStatus) {
            for (let i = 0; i < page.plots.length; ++i)
                page.plots[i].set_shouldRefreshPlot(aNewStatus)
        }
        function onSaveGraphOfCurrentPlot(aFileName, aSelectedNameFilter) {
            if (page.currentPlot.saveGraphToFile(aFileName, aSelectedNameFilter))
                page.viewModel.reportGraphSaved(aFileName)
            else
                page.viewModel.reportPictureNotSaved(aFileName)
        }
        // A moving plot zooms only vertically.
        function onIsPlottingActiveChanged() {
            if (page.viewModel.isPlottingActive)
                zoomY.checked = true
        }
        function onIsDeviceConnectedChanged() {
            if (page.viewModel.isDeviceConnected)
                firmwareVersionTimer.restart()
        }
    }

    // Renamed in place: a language switch keeps every filter selector's choice, where a new
    // list would reset the selectors to "Disable" and send that to the device.
    TextListModel {
        id: filterNameItems
        texts: page.viewModel.filterNames
    }

    Connections {
        target: page.settings
        function onAn_in1_nameChanged() { page.updateLegendNames() }
        function onAn_in2_nameChanged() { page.updateLegendNames() }
        function onAn_in3_nameChanged() { page.updateLegendNames() }
        function onAn_in4_nameChanged() { page.updateLegendNames() }
    }

    // The controller knows the firmware version only once the connection is made.
    Timer {
        id: firmwareVersionTimer
        interval: 2000
        repeat: false
        onTriggered: page.cardVersion = page.viewModel.getCardVersion()
    }

    Timer {
        id: timeLabelTimer
        interval: 1000
        repeat: true
        running: true
        triggeredOnStart: true
        // While paused the label follows the slider: the date and time at its position.
        onTriggered: if (!timeSlider.enabled) timeLabel.text = page.viewModel.updateTimeLabel()
    }

    onShowChannel1Changed: updateGraphVisibility()
    onShowChannel2Changed: updateGraphVisibility()
    onShowChannel3Changed: updateGraphVisibility()
    onShowChannel4Changed: updateGraphVisibility()

    Component.onCompleted: {
        for (let i = 0; i < plots.length; ++i)
            viewModel.routeSamplesToPlot(plots[i])
        updateLegendNames()
        // A page first opened while the plots already move zooms only vertically, as after
        // every resume.
        if (viewModel.isPlottingActive)
            zoomY.checked = true
    }

    // Large fonts make the statistics strip taller than the window leaves beside plots of a
    // usable height: then the page scrolls instead of squeezing the plots.
    Flickable {
        id: pageScroll
        objectName: "pageScroll"
        anchors.fill: parent
        // A clip costs the renderer on every frame: only while there is something to hide.
        clip: contentHeight > height
        contentWidth: width
        contentHeight: Math.max(height, page.minimumContentHeight)
        interactive: contentHeight > height
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: pageScroll.contentHeight > pageScroll.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        Item {
            id: content
            x: 10
            y: 10
            width: pageScroll.width - 20
            height: pageScroll.contentHeight - 20

            // ---- plots and commands ---------------------------------------------------------
            Item {
                id: upperArea
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: Math.min(Math.round(parent.height * 0.6),
                                 parent.height - statisticsStrip.height - statisticsStrip.anchors.topMargin
                                 - recordingBar.height)

                Rectangle {
                    id: plotArea
                    objectName: "plotArea"
                    anchors.left: parent.left
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    anchors.right: commandColumn.left
                    anchors.rightMargin: 10
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.inputBorder

                    // The tabs take what their names need; the "All" plot's check boxes follow on
                    // the same line where they fit, else on the next, and the plot starts below.
                    Flow {
                        id: plotHeader
                        objectName: "plotHeader"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 4
                        spacing: 12
                        readonly property int lineHeight: Math.round(34 * Math.max(1, page.fontFactor))

                        TabBar {
                            id: plotTabs
                            objectName: "plotTabs"
                            readonly property int minimumWidth: 260
                            width: Math.min(plotHeader.width, Math.max(minimumWidth, implicitWidth))
                            height: plotHeader.lineHeight
                            currentIndex: 0
                            background: Rectangle { color: "transparent" }

                            Repeater {
                                model: 5
                                TabButton {
                                    required property int index
                                    text: index < 4 ? page.tabName(index + 1) : qsTr("All")
                                    leftPadding: 8
                                    rightPadding: 8
                                    width: Math.max(implicitWidth, plotTabs.minimumWidth / 5)
                                    font.pixelSize: Math.round(12 * page.fontFactor)
                                    height: plotTabs.height
                                    contentItem: Text {
                                        text: parent.text
                                        font: parent.font
                                        elide: Text.ElideRight
                                        horizontalAlignment: Text.AlignHCenter
                                        verticalAlignment: Text.AlignVCenter
                                        color: Theme.textColor
                                    }
                                    background: Rectangle {
                                        color: plotTabs.currentIndex === index ? Theme.menuSelected : Theme.menuBackground
                                        border.width: 1
                                        border.color: Theme.inputBorder
                                    }
                                }
                            }
                        }

                        Row {
                            id: allShowBoxes
                            objectName: "allShowBoxes"
                            visible: plotTabs.currentIndex === 4
                            height: plotHeader.lineHeight
                            spacing: 10

                            Repeater {
                                model: 4
                                Row {
                                    required property int index
                                    height: allShowBoxes.height
                                    spacing: 2

                                    CustomCheckBox {
                                        objectName: "showChannel" + (index + 1)
                                        anchors.verticalCenter: parent.verticalCenter
                                        indicatorWidth: 20
                                        checked: true
                                        onToggled: page["showChannel" + (index + 1)] = checked
                                    }
                                    Rectangle {
                                        width: 14
                                        height: 14
                                        anchors.verticalCenter: parent.verticalCenter
                                        color: Theme["chSeries" + (index + 1)]
                                        border.width: 1
                                        border.color: Theme.borderColorLight
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: page.tabName(index + 1)
                                        color: Theme.textColor
                                        font.pixelSize: Math.round(12 * page.fontFactor)
                                    }
                                }
                            }
                        }
                    }

                    Item {
                        id: plotCell
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: plotHeader.bottom
                        anchors.bottom: plotControls.top
                        anchors.topMargin: 4

                        CustomPlotItem {
                            id: plotCh1
                            objectName: "plotCh1"
                            graphName: "ch1"
                            anchors.centerIn: parent
                            width: parent.width * 0.95
                            height: parent.height * 0.95
                            visible: plotTabs.currentIndex === 0
                            axisUnit: page.settings.an_in1_unit
                            precision: page.settings.significant_digit
                            themeIndex: Theme.themeIndex
                            isAutoScaleEnabled: page.autoScaleEnabled
                            isPlottingActive: page.viewModel.isPlottingActive
                            onLabelPositionChanged: (p, name, x, y, shown) => hoverBox.show(plotCh1, p, name, x, y, shown)
                        }
                        CustomPlotItem {
                            id: plotCh2
                            objectName: "plotCh2"
                            graphName: "ch2"
                            anchors.centerIn: parent
                            width: parent.width * 0.95
                            height: parent.height * 0.95
                            visible: plotTabs.currentIndex === 1
                            axisUnit: page.settings.an_in2_unit
                            precision: page.settings.significant_digit
                            themeIndex: Theme.themeIndex
                            isAutoScaleEnabled: page.autoScaleEnabled
                            isPlottingActive: page.viewModel.isPlottingActive
                            onLabelPositionChanged: (p, name, x, y, shown) => hoverBox.show(plotCh2, p, name, x, y, shown)
                        }
                        CustomPlotItem {
                            id: plotCh3
                            objectName: "plotCh3"
                            graphName: "ch3"
                            anchors.centerIn: parent
                            width: parent.width * 0.95
                            height: parent.height * 0.95
                            visible: plotTabs.currentIndex === 2
                            axisUnit: page.settings.an_in3_unit
                            precision: page.settings.significant_digit
                            themeIndex: Theme.themeIndex
                            isAutoScaleEnabled: page.autoScaleEnabled
                            isPlottingActive: page.viewModel.isPlottingActive
                            onLabelPositionChanged: (p, name, x, y, shown) => hoverBox.show(plotCh3, p, name, x, y, shown)
                        }
                        CustomPlotItem {
                            id: plotCh4
                            objectName: "plotCh4"
                            graphName: "ch4"
                            anchors.centerIn: parent
                            width: parent.width * 0.95
                            height: parent.height * 0.95
                            visible: plotTabs.currentIndex === 3
                            axisUnit: page.settings.an_in4_unit
                            precision: page.settings.significant_digit
                            themeIndex: Theme.themeIndex
                            isAutoScaleEnabled: page.autoScaleEnabled
                            isPlottingActive: page.viewModel.isPlottingActive
                            onLabelPositionChanged: (p, name, x, y, shown) => hoverBox.show(plotCh4, p, name, x, y, shown)
                        }
                        CustomPlotItem {
                            id: plotAll
                            objectName: "plotAll"
                            graphName: "allFour"
                            anchors.centerIn: parent
                            width: parent.width * 0.95
                            height: parent.height * 0.95
                            visible: plotTabs.currentIndex === 4
                            themeIndex: Theme.themeIndex
                            isAutoScaleEnabled: page.autoScaleEnabled
                            isPlottingActive: page.viewModel.isPlottingActive
                            onLabelPositionChanged: hoverBox.visible = false
                            Component.onCompleted: page.allPlotReady = true
                        }
                    }

                    // ---- slider, auto scale, time label, zoom axis --------------------------
                    Item {
                        id: plotControls
                        objectName: "plotControls"
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        width: parent.width * 0.95
                        height: 84 + (timeLabel.fitsBetween ? 0 : timeLabel.height + 4)

                        Slider {
                            id: timeSlider
                            objectName: "timeSlider"
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.top: parent.top
                            height: 36
                            enabled: !page.viewModel.isPlottingActive
                            opacity: enabled ? 1.0 : 0.35
                            from: 0
                            to: 1
                            value: 1
                            property bool settingRange: false

                            // Paused: the last 128 seconds up to the stop time, starting at its end.
                            function followPlotting() {
                                settingRange = true
                                if (enabled) {
                                    const stop = page.viewModel.getStopTime()
                                    to = stop
                                    from = stop - 128
                                    value = stop
                                } else {
                                    value = to
                                }
                                settingRange = false
                            }
                            onEnabledChanged: {
                                followPlotting()
                                showTime()
                            }
                            Component.onCompleted: followPlotting()
                            onValueChanged: {
                                if (enabled && !settingRange)
                                    page.currentPlot.onSliderValueChanged(value)
                                showTime()
                            }
                            function showTime() {
                                timeLabel.text = enabled ? page.viewModel.dateTimeText(value)
                                                         : page.viewModel.updateTimeLabel()
                            }

                            background: Rectangle {
                                x: timeSlider.leftPadding
                                y: timeSlider.topPadding + timeSlider.availableHeight / 2 - height / 2
                                width: timeSlider.availableWidth
                                height: 4
                                radius: 2
                                color: Theme.disabledBorder
                                Rectangle {
                                    width: timeSlider.visualPosition * parent.width
                                    height: parent.height
                                    radius: 2
                                    color: Theme.buttonBackground
                                }
                            }
                            handle: Rectangle {
                                x: timeSlider.leftPadding + timeSlider.visualPosition * (timeSlider.availableWidth - width)
                                y: timeSlider.topPadding + timeSlider.availableHeight / 2 - height / 2
                                width: 18
                                height: 18
                                radius: 9
                                color: timeSlider.pressed ? Theme.comboHighlight : Theme.inputBackground
                                border.color: Theme.inputBorder
                            }
                        }

                        CustomCheckBox {
                            id: autoScaleBox
                            objectName: "autoScaleBox"
                            anchors.left: parent.left
                            anchors.bottom: parent.bottom
                            height: 40
                            indicatorWidth: 20
                            text: qsTr("Auto Scale")
                            checked: true
                            onToggled: page.autoScaleEnabled = checked
                        }

                        Text {
                            id: timeLabel
                            objectName: "timeLabel"
                            // In the middle of the room between the auto-scale box and the zoom
                            // choice, which grows with its caption at large fonts; where that room
                            // is too small, on a line of its own above them.
                            readonly property real room: zoomAxisRow.x - autoScaleBox.x - autoScaleBox.width
                            readonly property bool fitsBetween: room >= implicitWidth + 24
                            x: fitsBetween ? autoScaleBox.x + autoScaleBox.width + (room - width) / 2
                                           : (parent.width - width) / 2
                            y: fitsBetween ? autoScaleBox.y + (autoScaleBox.height - height) / 2
                                           : timeSlider.y + timeSlider.height + 2
                            color: Theme.textColor
                            font.pixelSize: Math.round(13 * page.fontFactor)
                        }

                        Row {
                            id: zoomAxisRow
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            height: 40
                            spacing: 6

                            Text {
                                objectName: "zoomAxisCaption"
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("Zoom Axis:")
                                color: Theme.textColor
                                font.pixelSize: Math.round(13 * page.fontFactor)
                            }
                            CustomRadioButton {
                                id: zoomY
                                objectName: "zoomY"
                                anchors.verticalCenter: parent.verticalCenter
                                // Locked while the plots move, but still telling which axis zooms.
                                disabledTextColor: Theme.textColorHint
                                text: qsTr("Y")
                                enabled: !page.viewModel.isPlottingActive
                                onCheckedChanged: if (checked) page.applyZoomAxis("Y")
                            }
                            CustomRadioButton {
                                id: zoomX
                                objectName: "zoomX"
                                anchors.verticalCenter: parent.verticalCenter
                                // Locked while the plots move, but still telling which axis zooms.
                                disabledTextColor: Theme.textColorHint
                                text: qsTr("X")
                                enabled: !page.viewModel.isPlottingActive
                                onCheckedChanged: if (checked) page.applyZoomAxis("X")
                            }
                            CustomRadioButton {
                                id: zoomXY
                                objectName: "zoomXY"
                                anchors.verticalCenter: parent.verticalCenter
                                // Locked while the plots move, but still telling which axis zooms.
                                disabledTextColor: Theme.textColorHint
                                text: qsTr("X-Y")
                                checked: true
                                enabled: !page.viewModel.isPlottingActive
                                onCheckedChanged: if (checked) page.applyZoomAxis("XY")
                            }
                        }
                    }
                }

                // ---- command column ---------------------------------------------------------
                Column {
                    id: commandColumn
                    objectName: "commandColumn"
                    anchors.right: parent.right
                    anchors.top: parent.top
                    // Wider where a word of a button's label needs it (large fonts, Turkish).
                    width: Math.max(140, saveToFileButton.wholeWordsWidth, stopSavingButton.wholeWordsWidth,
                                    saveGraphicButton.wholeWordsWidth)
                    spacing: 8

                    ButtonNOX {
                        id: saveToFileButton
                        objectName: "saveToFileButton"
                        width: parent.width
                        height: 50
                        text: qsTr("Save to File")
                        imgSource: "qrc:/My_resource/Files/save.png"
                        visible: page.settings.record_enable
                        enabled: !page.viewModel.isRecordingInProgress && page.anySignalSelectedForSaving()
                        onClicked: page.viewModel.requestToSaveToFile(page.viewModel.recordingNotes)
                    }
                    Text {
                        objectName: "saveToFileReason"
                        width: parent.width
                        visible: saveToFileButton.visible && !page.viewModel.isRecordingInProgress
                                 && !page.anySignalSelectedForSaving()
                        text: qsTr("No signal is selected for recording. Tick one on the Recording page.")
                        color: Theme.warningText
                        wrapMode: Text.WordWrap
                        font.pixelSize: Math.round(12 * page.fontFactor)
                    }
                    ButtonNOX {
                        id: stopSavingButton
                        objectName: "stopSavingButton"
                        width: parent.width
                        height: 50
                        text: qsTr("Stop Saving")
                        imgSource: "qrc:/My_resource/Files/Stop.png"
                        visible: page.settings.record_enable
                        enabled: page.viewModel.isRecordingInProgress
                        // The notes stay for the next recording.
                        onClicked: page.viewModel.requestToStopSavingToFile()
                    }
                    Text {
                        objectName: "recordingOffHint"
                        width: parent.width
                        visible: !page.settings.record_enable
                        text: qsTr("Recording is off. Enable it on the Recording page.")
                        color: Theme.textColorHint
                        wrapMode: Text.WordWrap
                        font.pixelSize: Math.round(12 * page.fontFactor)
                    }
                    ButtonNOX {
                        id: playPauseButton
                        objectName: "playPauseButton"
                        width: parent.width
                        height: 50
                        toolTipVisible: true
                        toolTipText: page.viewModel.isPlottingActive ? qsTr("Pause") : qsTr("Play")
                        contentItem: Item {
                            Image {
                                anchors.centerIn: parent
                                width: 32
                                height: 32
                                sourceSize.width: 32
                                sourceSize.height: 32
                                source: page.viewModel.isPlottingActive ? "qrc:/My_resource/Files/Pause.png"
                                                                        : "qrc:/My_resource/Files/Play.png"
                            }
                        }
                        onClicked: {
                            page.viewModel.isPlottingActive = !page.viewModel.isPlottingActive
                            page.viewModel.set_shouldRefreshPlot(page.viewModel.isPlottingActive)
                        }
                    }
                    ButtonNOX {
                        id: saveGraphicButton
                        objectName: "saveGraphicButton"
                        width: parent.width
                        height: 50
                        text: qsTr("Save Graphic")
                        imgSource: "qrc:/My_resource/Files/bar-chart.png"
                        enabled: !page.viewModel.isPlottingActive
                        onClicked: {
                            // Every save starts in the Graph folder, wherever the last one went.
                            saveDialog.currentFolder = page.viewModel.getGraphFolderPath()
                            saveDialog.open()
                        }
                    }
                    // The clear button goes below the caption where both do not fit on one line.
                    Flow {
                        width: parent.width
                        spacing: 4
                        Text {
                            id: notesLabel
                            height: clearNotesButton.height
                            verticalAlignment: Text.AlignVCenter
                            text: qsTr("Record Notes:")
                            color: Theme.textColor
                            font.pixelSize: Math.round(13 * page.fontFactor)
                        }
                        ButtonNOX {
                            id: clearNotesButton
                            objectName: "clearNotesButton"
                            width: wholeWordsWidth
                            height: Math.round(24 * page.fontFactor)
                            leftPadding: 6
                            rightPadding: 6
                            text: qsTr("Clear")
                            toolTipVisible: true
                            toolTipText: qsTr("Clear the notes of the next recording")
                            enabled: page.viewModel.recordingNotes !== ""
                            onClicked: page.viewModel.recordingNotes = ""
                        }
                    }
                    RecordingNotesArea {
                        id: notesView
                        width: parent.width
                        viewModel: page.viewModel
                        fontFactor: page.fontFactor
                        // Shorter when large fonts shorten the plot area, so it stays above the statistics.
                        height: Math.max(48, Math.min(170, upperArea.height - y))
                    }
                }
            }

            // ---- what the recording does: its file, time and size, where it went, its gaps --------
            Column {
                id: recordingBar
                objectName: "recordingBar"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: upperArea.bottom
                anchors.topMargin: height > 0 ? 4 : 0
                spacing: 2

                Text {
                    id: recordingProgress
                    objectName: "recordingProgressText"
                    width: parent.width
                    visible: text !== ""
                    color: Theme.textColor
                    elide: Text.ElideMiddle
                    font.pixelSize: Math.round(12 * page.fontFactor)
                    text: ""
                    function refresh() { text = page.viewModel.recordingProgressText() }
                    Timer {
                        interval: 1000
                        repeat: true
                        triggeredOnStart: true
                        running: page.viewModel.isRecordingInProgress
                        onTriggered: recordingProgress.refresh()
                        onRunningChanged: recordingProgress.refresh()
                    }
                }
                Text {
                    objectName: "recordingSavedText"
                    width: parent.width
                    visible: text !== "" && !page.viewModel.isRecordingInProgress
                    text: page.viewModel.recordingSavedText
                    color: Theme.textColor
                    elide: Text.ElideMiddle
                    font.pixelSize: Math.round(12 * page.fontFactor)
                }
                // A note typed while recording is an event of the record, at the newest sample's time.
                Row {
                    objectName: "eventNoteRow"
                    width: parent.width
                    spacing: 8
                    visible: page.viewModel.isRecordingInProgress
                    TextFieldNOX {
                        id: eventNoteField
                        objectName: "eventNoteField"
                        width: Math.min(Math.round(400 * page.fontFactor), parent.width - addNoteButton.width - parent.spacing)
                        height: Math.round(26 * page.fontFactor)
                        placeholderText: qsTr("Note for the event record")
                        maximumLength: page.viewModel.noteLimit
                        onAccepted: addNoteButton.clicked()
                    }
                    ButtonNOX {
                        id: addNoteButton
                        objectName: "addNoteButton"
                        width: Math.round(110 * page.fontFactor)
                        height: eventNoteField.height
                        text: qsTr("Add Note")
                        enabled: eventNoteField.text.trim() !== ""
                        onClicked: {
                            page.viewModel.addNote(eventNoteField.text)
                            eventNoteField.text = ""
                        }
                    }
                }
                // Raised alarms, each until it has cleared and the user has acknowledged it.
                Repeater {
                    objectName: "alarmLines"
                    // A count, not the list: rows are made only when lines come or go, and a
                    // changing line only changes its texts.
                    model: page.viewModel.alarmLines.length
                    Row {
                        required property int index
                        readonly property var line: page.viewModel.alarmLines[index] ?? ({})
                        objectName: "alarmLine" + index
                        width: recordingBar.width
                        spacing: 8
                        Text {
                            width: parent.width - acknowledgeButton.width - parent.spacing
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Alarm on %1: %2").arg(page.tabName(parent.line.channel ?? 0)).arg(parent.line.text ?? "")
                            color: parent.line.cleared ? Theme.textColor : "#D32F2F"
                            font.bold: !parent.line.cleared
                            elide: Text.ElideRight
                            font.pixelSize: Math.round(12 * page.fontFactor)
                        }
                        ButtonNOX {
                            id: acknowledgeButton
                            objectName: "acknowledgeAlarm" + parent.index
                            width: Math.round(110 * page.fontFactor)
                            height: Math.round(24 * page.fontFactor)
                            enabled: !parent.line.acknowledged
                            text: qsTr("Acknowledge")
                            onClicked: page.viewModel.acknowledgeAlarm(parent.index)
                        }
                    }
                }
                Text {
                    objectName: "recordingDiskNotice"
                    width: parent.width
                    visible: text !== ""
                    text: page.viewModel.recordingDiskNotice
                    color: Theme.warningText
                    wrapMode: Text.Wrap
                    font.pixelSize: Math.round(12 * page.fontFactor)
                }
                Row {
                    objectName: "recordingGapsRow"
                    width: parent.width
                    spacing: 8
                    visible: page.viewModel.recordingGaps.length > 0
                    Text {
                        objectName: "recordingGapsText"
                        width: parent.width - dismissGapsButton.width - parent.spacing
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Gaps in this recording (%1): %2").arg(page.viewModel.recordingGapsFile)
                                                                      .arg(page.viewModel.recordingGaps.join(", "))
                        color: Theme.warningText
                        wrapMode: Text.WordWrap
                        maximumLineCount: 3
                        elide: Text.ElideLeft
                        font.pixelSize: Math.round(12 * page.fontFactor)
                    }
                    ButtonNOX {
                        id: dismissGapsButton
                        objectName: "dismissGapsButton"
                        width: Math.round(90 * page.fontFactor)
                        height: Math.round(26 * page.fontFactor)
                        text: qsTr("Dismiss")
                        onClicked: page.viewModel.dismissRecordingGaps()
                    }
                }
            }

            // ---- statistics strip and information box ---------------------------------------
            Item {
                id: statisticsStrip
                objectName: "statisticsStrip"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: recordingBar.bottom
                anchors.topMargin: 4
                height: Math.round(270 * page.fontFactor)

                TabBar {
                    id: statisticsTabs
                    anchors.left: parent.left
                    anchors.top: parent.top
                    width: Math.round(140 * page.fontFactor)
                    height: Math.round(30 * page.fontFactor)
                    background: Rectangle { color: "transparent" }
                    TabButton {
                        text: qsTr("Analog Channels")
                        height: statisticsTabs.height
                        font.pixelSize: Math.round(12 * page.fontFactor)
                        contentItem: Text {
                            text: parent.text
                            font: parent.font
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            color: Theme.textColor
                        }
                        background: Rectangle {
                            color: Theme.menuSelected
                            border.width: 1
                            border.color: Theme.inputBorder
                        }
                    }
                }

                Rectangle {
                    id: statisticsFrame
                    anchors.left: parent.left
                    anchors.top: statisticsTabs.bottom
                    anchors.bottom: parent.bottom
                    anchors.right: infoBox.left
                    anchors.rightMargin: 10
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.inputBorder

                    // At large fonts the boxes do not fit beside the information box: they scroll
                    // inside the frame rather than run under it.
                    Flickable {
                        id: statisticsViewport
                        objectName: "statisticsViewport"
                        anchors.fill: parent
                        anchors.margins: 6
                        clip: true
                        // From the boxes' smallest widths rather than the row's implicit width: a
                        // width that follows the row's own implicit width re-enters its layout.
                        contentWidth: Math.max(width, page.statisticsRowMinimumWidth)
                        contentHeight: height
                        interactive: contentWidth > width
                        flickableDirection: Flickable.HorizontalFlick
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.horizontal: ScrollBar {
                            policy: statisticsViewport.contentWidth > statisticsViewport.width ? ScrollBar.AlwaysOn
                                                                                               : ScrollBar.AlwaysOff
                        }

                        RowLayout {
                            id: statisticsRow
                            width: statisticsViewport.contentWidth
                            height: statisticsViewport.height
                            spacing: 6

                            Repeater {
                                id: statisticsBoxes
                                model: 4
                                ChannelStatisticsBox {
                                    required property int index
                                    readonly property int channel: index + 1
                                    objectName: "statisticsBox" + channel
                                    visible: page.settings["ain_enable_" + channel]
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: Math.max(Math.round(200 * page.fontFactor),
                                                                    page.statisticsBoxMinimumWidth)
                                    Layout.maximumWidth: Layout.preferredWidth
                                    Layout.minimumWidth: page.statisticsBoxMinimumWidth
                                    Layout.preferredHeight: Math.round(220 * page.fontFactor)
                                    Layout.alignment: Qt.AlignTop
                                    boxName: page.tabName(channel)
                                    channelColor: Theme["chSeries" + channel]
                                    textValueField: page.viewModel.channelValues[index] ?? ""
                                    textMaxField: page.viewModel.channelMaxs[index] ?? ""
                                    textMinField: page.viewModel.channelMins[index] ?? ""
                                    textMeanField: page.viewModel.channelMeans[index] ?? ""
                                    filterNames: filterNameItems
                                    filterCurrentIndex: page.settings["digital_filter_" + channel]
                                    isFilterComboBoxEnabled: page.settings.freq_sel !== 6
                                    stale: page.viewModel.linkState >= 2
                                    alarmed: page.viewModel.alarmChannels[index] ?? false
                                    staleAge: page.viewModel.lastSampleAgeText
                                    onRelayCurrentIndexChanged: (newIndex) => {
                                        page.settings["digital_filter_" + channel] = newIndex
                                        page.viewModel.notifyDeviceAboutFilterComboBoxCurrentIndexChange(channel, newIndex)
                                    }
                                }
                            }

                            ButtonNOX {
                                id: resetStatisticsButton
                                objectName: "resetStatisticsButton"
                                Layout.preferredWidth: page.resetButtonWidth
                                Layout.minimumWidth: page.resetButtonWidth
                                Layout.preferredHeight: 60
                                Layout.alignment: Qt.AlignVCenter
                                text: qsTr("Reset\nStatistics")
                                imgSource: "qrc:/My_resource/Files/refresh-icon.png"
                                onClicked: page.viewModel.resetStatistics()
                            }

                            Item { Layout.fillWidth: true }
                        }
                    }
                }

                Rectangle {
                    id: infoBox
                    objectName: "infoBox"
                    anchors.right: parent.right
                    anchors.top: statisticsFrame.top
                    anchors.bottom: parent.bottom
                    width: Math.round(150 * page.fontFactor)
                    color: "transparent"
                    radius: 4
                    border.width: 1
                    border.color: Theme.inputBorder

                    Column {
                        anchors.fill: parent
                        anchors.margins: 8
                        spacing: 6

                        Text {
                            text: qsTr("Info")
                            color: Theme.textColor
                            font.bold: true
                            font.pixelSize: Math.round(14 * page.fontFactor)
                        }
                        Row {
                            spacing: 8
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("Save status:")
                                color: Theme.textColor
                                font.pixelSize: Math.round(12 * page.fontFactor)
                            }
                            Rectangle {
                                id: recordingLamp
                                objectName: "recordingLamp"
                                width: 22
                                height: 22
                                radius: 11
                                border.width: 2
                                border.color: Theme.inputBorder
                                color: page.viewModel.isRecordingInProgress ? "red" : "#4D0000"
                            }
                        }
                        InfoRow {
                            label: qsTr("Sample rate:")
                            // The idle rate of a link that is gone is no rate of the device.
                            value: page.viewModel.isDeviceConnected ? page.viewModel.frequency + " sps" : "-"
                            valueName: "sampleRateText"
                        }
                        InfoRow {
                            label: qsTr("10V Enable:")
                            value: page.settings.enable_10V ? qsTr("enabled") : qsTr("disabled")
                            valueName: "enable10VText"
                        }
                        InfoRow {
                            label: qsTr("GUI version:")
                            value: page.viewModel.getGUIVersion()
                            valueName: "guiVersionText"
                        }
                        InfoRow {
                            label: qsTr("Firmware ver.:")
                            value: page.cardVersion
                            valueName: "firmwareVersionText"
                        }
                    }
                }
            }
        }
    }

    // ---- hover read-out -----------------------------------------------------------------
    Rectangle {
        id: hoverBox
        objectName: "hoverBox"
        width: 150
        height: 70
        radius: 4
        color: Theme.infoBackground
        visible: false
        z: 5

        property string title: ""
        property string timeText: ""
        property string valueText: ""

        function show(plot, point, graphName, valueX, valueY, isVisible) {
            const mapped = plot.mapToItem(page, point.x, point.y)
            x = mapped.x + 7
            y = mapped.y + 20
            title = page.displayNameOfGraph(graphName)
            timeText = valueX
            valueText = valueY
            visible = isVisible
        }

        Column {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 2
            anchors.topMargin: 3
            spacing: 0
            Text {
                objectName: "hoverTitle"
                text: hoverBox.title
                color: Theme.textColor
                font.pixelSize: 20
                elide: Text.ElideRight
                width: parent.width
            }
            Text {
                text: qsTr("Time:") + " " + hoverBox.timeText
                color: Theme.textColor
                font.pixelSize: 15
            }
            Text {
                text: qsTr("Value:") + " " + hoverBox.valueText
                color: Theme.textColor
                font.pixelSize: 15
            }
        }
    }

    FileChooser {
        id: saveDialog
        objectName: "saveGraphDialog"
        // The dialog's texts follow the font size setting.
        fontPixelSize: Math.round(13 * Theme.fontSizeMultiplier)
        title: qsTr("Save File")
        currentFolder: page.viewModel.getGraphFolderPath()
        mode: FileChooser.SaveFile
        // Not translated: the view model and the plot pick the format by these exact texts.
        nameFilters: ["JPEG (*.jpg)", "Bitmap (*.bmp)", "PNG (*.png)", "PDF (*.pdf)"]
        onAccepted: page.viewModel.processFileName(selectedFile.toString(), selectedNameFilter)
    }

    // ---- not connected --------------------------------------------------------------------
    // The stream has stopped or the port is being reopened: say so over the frozen plots,
    // below their tabs, which stay in reach.
    Rectangle {
        id: linkStateBanner
        objectName: "linkStateBanner"
        parent: plotCell
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 4
        z: 9
        visible: page.viewModel.linkStateText !== ""
        width: linkStateBannerText.implicitWidth + 32
        height: linkStateBannerText.implicitHeight + 12
        radius: 6
        color: "#E0A030"
        Text {
            id: linkStateBannerText
            anchors.centerIn: parent
            text: page.viewModel.linkStateText
            horizontalAlignment: Text.AlignHCenter
            color: "black"
            font.pixelSize: 16 * page.fontFactor
            font.bold: true
        }
    }

    Rectangle {
        id: notConnectedCover
        objectName: "notConnectedCover"
        anchors.fill: parent
        z: 10
        radius: 4
        color: Theme.backgroundColor
        opacity: 0.95
        // While the link reopens a lost port the page stays, with the banner below.
        visible: !page.viewModel.isDeviceConnected && page.viewModel.linkState !== 3

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            preventStealing: true
            onWheel: (wheel) => wheel.accepted = true
        }
        Text {
            anchors.centerIn: parent
            text: qsTr("Please connect to a device first.")
            color: Theme.textColor
            font.pixelSize: 26
        }
    }
}
