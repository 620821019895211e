import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import ThemeModule 1.0
import Module_viewModelsUtility 1.0
import Module_customPlot 1.0

// A recorded file as a still plot: zoom by wheel, drag and a right-button rubber band, scaling
// on request, the extremes of a chosen signal and a PDF of the picture. The file is read on a
// worker thread while the page shows how far it got.
Rectangle {
    id: page
    objectName: "postProcessing.qml"
    color: Theme.backgroundColor

    property PostProcessingVM viewModel: appVMProvider.newPostProcessingVM()
    readonly property real fontFactor: Theme.fontSizeMultiplier
    // The file chosen while the split-recording question is open.
    property var pendingFile: null
    // The channel dialog's selection, applied once the file's data is in the plot.
    property var pendingSelection: null

    // Set when a recording is in the plot, cleared by "Clear": the empty page says how to open one.
    property bool hasRecording: false

    function openRecording(csvFilePath, ch1Name, ch2Name, ch3Name, ch4Name,
                           isCh1Selected, isCh2Selected, isCh3Selected, isCh4Selected) {
        console.log("postProcessing csvFilePath: " + csvFilePath)
        pendingSelection = null
        const file = { path: csvFilePath, names: [ch1Name, ch2Name, ch3Name, ch4Name],
                       selected: [isCh1Selected, isCh2Selected, isCh3Selected, isCh4Selected] }
        const parts = viewModel.recordingParts(csvFilePath)
        if (parts.length > 1) {
            pendingFile = file
            partsDialog.parts = parts
            partsDialog.open()
        } else {
            loadFiles([csvFilePath], file)
        }
    }

    function loadFiles(paths, file) {
        viewModel.loadRecording(plot, paths, file.names[0], file.names[1], file.names[2], file.names[3],
                                file.selected[0], file.selected[1], file.selected[2], file.selected[3])
    }

    function selectChannels(isSelected1, isSelected2, isSelected3, isSelected4, isSelected5) {
        pendingSelection = [isSelected1, isSelected2, isSelected3, isSelected4, isSelected5]
        // The selection belongs to a file still being read: it is applied with its data.
        if (!viewModel.isLoading && !partsDialog.visible)
            applyPendingSelection()
    }

    function applyPendingSelection() {
        if (!pendingSelection)
            return
        const s = pendingSelection
        pendingSelection = null
        plot.setGraphVisibility(s[0], s[1], s[2], s[3], s[4])
        refreshSignalSelector()
    }

    // After a new file a signal of the same name stays chosen, its extremes taken from the new
    // file; otherwise the selector starts with none (a new model would select its first item).
    function refreshSignalSelector() {
        const chosen = signalSelector.currentIndex >= 0 ? signalSelector.currentText : ""
        signalSelector.model = plot.getSignalNamesModel()
        const again = chosen !== "" ? signalSelector.find(chosen) : -1
        signalSelector.currentIndex = again
        if (again >= 0)
            plot.setMaxMinForSelectedSignal(chosen)
    }

    Connections {
        target: page.Window.window
        ignoreUnknownSignals: true
        function onCsvFileReadyToBeProcessed(csvFilePath, ch1Name, ch2Name, ch3Name, ch4Name,
                                             isCh1Selected, isCh2Selected, isCh3Selected, isCh4Selected) {
            page.openRecording(csvFilePath, ch1Name, ch2Name, ch3Name, ch4Name,
                               isCh1Selected, isCh2Selected, isCh3Selected, isCh4Selected)
        }
        function onNotifyPostProcessingAboutSelectedChannels(isSelected1, isSelected2, isSelected3,
                                                             isSelected4, isSelected5) {
            page.selectChannels(isSelected1, isSelected2, isSelected3, isSelected4, isSelected5)
        }
    }

    Connections {
        target: page.viewModel
        function onLanguageChanged() {
            plot.retranslate()
            const chosen = signalSelector.currentIndex
            signalSelector.model = plot.getSignalNamesModel()
            signalSelector.currentIndex = chosen
        }
        function onRecordingShown() {
            page.hasRecording = true
            page.applyPendingSelection()
        }
    }

    Component.onDestruction: console.log("!!!Destroyed --> postProcessing.qml")

    // ---- what is open ------------------------------------------------------------------------
    Column {
        id: openRecordingBar
        objectName: "openRecordingBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        topPadding: visible ? 6 : 0
        bottomPadding: visible ? 2 : 0
        visible: page.viewModel.openRecordingName !== ""
        spacing: 2
        Text {
            objectName: "openRecordingText"
            width: parent.width
            text: page.viewModel.openRecordingSpan === ""
                  ? page.viewModel.openRecordingName
                  : qsTr("%1 \u2014 %2").arg(page.viewModel.openRecordingName).arg(page.viewModel.openRecordingSpan)
            color: Theme.textColor
            font.bold: true
            font.pixelSize: Math.round(13 * page.fontFactor)
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        }
        Text {
            objectName: "openRecordingNotes"
            width: parent.width
            visible: page.viewModel.openRecordingNotes !== ""
            text: qsTr("Notes: %1").arg(page.viewModel.openRecordingNotes)
            color: Theme.textColorHint
            font.pixelSize: Math.round(12 * page.fontFactor)
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    // ---- plot -------------------------------------------------------------------------------
    Item {
        id: plotContainer
        objectName: "plotContainer"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: openRecordingBar.visible ? openRecordingBar.bottom : parent.top
        // The strip below wraps onto a second line at large fonts; the plot gives way.
        height: Math.min(Math.round(page.height * 0.9),
                         page.height - controlStrip.height - (openRecordingBar.visible ? openRecordingBar.height : 0))

        CustomPlotItem {
            id: plot
            objectName: "postProcessingPlot"
            anchors.fill: parent
            graphName: "postProcessing"
            themeIndex: Theme.themeIndex
            Component.onCompleted: set_shouldRefreshPlot(false)
        }

        Text {
            objectName: "emptyHint"
            anchors.centerIn: parent
            width: Math.min(parent.width - 40, 520)
            visible: !page.hasRecording && !page.viewModel.isLoading
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            color: Theme.textColor
            font.pixelSize: Math.round(15 * page.fontFactor)
            text: qsTr("No recording is open. Open one with the \"Open measurement file\" button, or drop a recording (.csv) on the window.")
        }

        // The recording's events: marks on the time axis, and this list; an entry moves the view
        // and the first cursor to its event.
        Rectangle {
            id: eventsPanel
            objectName: "eventsPanel"
            visible: page.viewModel.recordingEvents.length > 0
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.leftMargin: Math.round(70 * page.fontFactor)
            anchors.bottomMargin: Math.round(60 * page.fontFactor)
            width: Math.round(360 * page.fontFactor)
            height: Math.min(Math.round(160 * page.fontFactor), eventsTitle.height + eventsList.contentHeight + 16)
            color: Theme.panelBackground
            opacity: 0.92
            border.color: Theme.borderColor
            radius: 4
            Text {
                id: eventsTitle
                x: 8
                y: 4
                text: qsTr("Events (%1)").arg(page.viewModel.recordingEvents.length)
                color: Theme.textColor
                font.bold: true
                font.pixelSize: Math.round(12 * page.fontFactor)
            }
            ListView {
                id: eventsList
                objectName: "eventsList"
                anchors.fill: parent
                anchors.margins: 8
                anchors.topMargin: eventsTitle.height + 8
                clip: true
                model: page.viewModel.recordingEvents
                delegate: Text {
                    required property var modelData
                    required property int index
                    objectName: "eventEntry" + index
                    width: eventsList.width
                    elide: Text.ElideRight
                    color: Theme.textColor
                    font.pixelSize: Math.round(12 * page.fontFactor)
                    text: modelData.channel > 0
                          ? qsTr("%1  %2 (channel %3)  %4").arg(modelData.timeText).arg(modelData.kind)
                            .arg(modelData.channel).arg(modelData.text)
                          : qsTr("%1  %2  %3").arg(modelData.timeText).arg(modelData.kind).arg(modelData.text)
                    MouseArea {
                        anchors.fill: parent
                        onClicked: page.viewModel.showEvent(parent.index)
                    }
                }
            }
        }

        // Measurements between the cursors: a click on the plot places a cursor, a drag moves it.
        Rectangle {
            id: cursorPanel
            objectName: "cursorPanel"
            visible: page.viewModel.hasCursors
            // Bottom right, above the time axis: the legend and the load note sit at the top.
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 12
            anchors.bottomMargin: Math.round(60 * page.fontFactor)
            width: cursorColumn.width + 16
            height: cursorColumn.height + 16
            color: Theme.panelBackground
            opacity: 0.92
            border.color: Theme.borderColor
            radius: 4

            Column {
                id: cursorColumn
                x: 8
                y: 8
                spacing: 4
                Text {
                    objectName: "cursorTimes"
                    text: page.viewModel.cursorTimes
                    color: Theme.textColor
                    font.pixelSize: Math.round(12 * page.fontFactor)
                }
                Repeater {
                    objectName: "cursorRows"
                    model: page.viewModel.cursorMeasurements
                    delegate: Text {
                        color: Theme.textColor
                        font.pixelSize: Math.round(12 * page.fontFactor)
                        text: modelData.atB === undefined
                              ? qsTr("%1: %2").arg(modelData.name).arg(modelData.atA)
                              : qsTr("%1: A %2  B %3  \u0394 %4 | mean %5  min %6  max %7  RMS %8  std %9")
                                .arg(modelData.name).arg(modelData.atA).arg(modelData.atB).arg(modelData.delta)
                                .arg(modelData.mean).arg(modelData.min).arg(modelData.max).arg(modelData.rms)
                                .arg(modelData.std)
                    }
                }
                Row {
                    spacing: 8
                    Button {
                        objectName: "removeCursorsButton"
                        text: qsTr("Remove cursors")
                        onClicked: plot.removeCursors()
                    }
                    Button {
                        objectName: "exportRangeButton"
                        text: qsTr("Export range")
                        enabled: page.viewModel.canExportRange
                        onClicked: exportRangeDialog.open()
                    }
                }
            }
        }

        // Right button only: left drags and the wheel reach the plot beneath.
        MouseArea {
            id: rubberBandArea
            objectName: "rubberBandArea"
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            property real startX: 0
            property real startY: 0

            onPressed: function(mouse) {
                startX = mouse.x
                startY = mouse.y
                rubberBand.x = mouse.x
                rubberBand.y = mouse.y
                rubberBand.width = 0
                rubberBand.height = 0
                rubberBand.visible = true
            }
            onPositionChanged: function(mouse) {
                rubberBand.x = Math.min(startX, mouse.x)
                rubberBand.y = Math.min(startY, mouse.y)
                rubberBand.width = Math.abs(mouse.x - startX)
                let bandHeight = Math.abs(mouse.y - startY)
                if (mouse.y > plotContainer.height)
                    bandHeight -= mouse.y - plotContainer.height
                rubberBand.height = bandHeight
            }
            onReleased: {
                rubberBand.visible = false
                plot.zoomWithRubberBand(rubberBand.x, rubberBand.y, rubberBand.width, rubberBand.height)
            }
        }

        Rectangle {
            id: rubberBand
            objectName: "rubberBand"
            visible: false
            color: Theme.buttonBackground
            border.width: 1
            border.color: Qt.darker(Theme.buttonBackground, 1.5)
            opacity: 0.3
        }

        // ---- reading in progress ----------------------------------------------------------
        Rectangle {
            id: loadingPanel
            objectName: "loadingPanel"
            visible: page.viewModel.isLoading
            anchors.centerIn: parent
            width: Math.min(parent.width - 40, Math.round(460 * page.fontFactor))
            height: loadingColumn.implicitHeight + 32
            radius: 4
            color: Theme.panelBackground
            border.width: 1
            border.color: Theme.borderColor

            // Clicks on the panel do not reach the plot beneath.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                onWheel: function(wheel) { wheel.accepted = true }
            }

            Column {
                id: loadingColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: 16
                spacing: 10

                Text {
                    objectName: "loadingText"
                    width: parent.width
                    text: qsTr("Reading %1").arg(page.viewModel.loadingFileName)
                    color: Theme.textColor
                    font.pixelSize: Math.round(14 * page.fontFactor)
                    elide: Text.ElideMiddle
                }
                ProgressBar {
                    id: loadProgressBar
                    objectName: "loadProgressBar"
                    width: parent.width
                    height: 10
                    from: 0
                    to: 1
                    value: page.viewModel.loadProgress
                    background: Rectangle {
                        implicitHeight: 10
                        radius: 3
                        color: Theme.disabledBorder
                    }
                    contentItem: Item {
                        implicitHeight: 10
                        Rectangle {
                            width: loadProgressBar.visualPosition * parent.width
                            height: parent.height
                            radius: 3
                            color: Theme.buttonBackground
                        }
                    }
                }
                Item {
                    width: parent.width
                    height: cancelLoadingButton.height
                    Text {
                        objectName: "loadPercentText"
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("%1 % read").arg(Math.floor(page.viewModel.loadProgress * 100))
                        color: Theme.textColorHint
                        font.pixelSize: Math.round(13 * page.fontFactor)
                    }
                    ButtonNOX {
                        id: cancelLoadingButton
                        objectName: "cancelLoadingButton"
                        anchors.right: parent.right
                        width: 100
                        height: 34
                        text: qsTr("Cancel")
                        onClicked: page.viewModel.cancelLoading()
                    }
                }
            }
        }

        // ---- what could not be read -------------------------------------------------------
        Rectangle {
            id: loadNote
            objectName: "loadNote"
            visible: page.viewModel.loadMessage !== ""
            anchors.top: parent.top
            anchors.topMargin: 8
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width - 40, noteText.implicitWidth + closeNote.width + 36)
            height: Math.max(noteText.implicitHeight, closeNote.height) + 12
            radius: 4
            color: Theme.panelBackground
            border.width: 1
            border.color: page.viewModel.isLoadMessageWarning ? Theme.warningText : Theme.borderColor

            Text {
                id: noteText
                objectName: "loadNoteText"
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.right: closeNote.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: page.viewModel.loadMessage
                wrapMode: Text.WordWrap
                color: page.viewModel.isLoadMessageWarning ? Theme.warningText : Theme.textColor
                font.pixelSize: Math.round(13 * page.fontFactor)
            }
            Text {
                id: closeNote
                objectName: "loadNoteClose"
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: "\u2715"
                color: Theme.textColorHint
                font.pixelSize: Math.round(14 * page.fontFactor)
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -6
                    onClicked: page.viewModel.dismissLoadMessage()
                }
            }
        }
    }

    // ---- control strip ----------------------------------------------------------------------
    Item {
        id: controlStrip
        objectName: "controlStrip"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Math.max(Math.min(Math.round(page.height * 0.1), 65), stripFlow.height + 8)

        Flow {
            id: stripFlow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

        Row {
            id: selectorRow
            spacing: 8

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Zoom Axis:")
                color: Theme.textColor
                font.pixelSize: Math.round(13 * page.fontFactor)
            }
            CustomRadioButton {
                id: zoomY
                objectName: "zoomY"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Y")
                onCheckedChanged: if (checked) plot.setZoomAxis("Y")
            }
            CustomRadioButton {
                id: zoomX
                objectName: "zoomX"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("X")
                onCheckedChanged: if (checked) plot.setZoomAxis("X")
            }
            CustomRadioButton {
                id: zoomXY
                objectName: "zoomXY"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("X-Y")
                checked: true
                onCheckedChanged: if (checked) plot.setZoomAxis("XY")
            }

            Item { width: 12; height: 1 }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Signal:")
                color: Theme.textColor
                font.pixelSize: Math.round(13 * page.fontFactor)
            }
            ComboBoxNOX {
                id: signalSelector
                objectName: "signalSelector"
                anchors.verticalCenter: parent.verticalCenter
                buttonWidth: 120
                width: 120
                model: []
                currentIndex: -1
                onActivated: plot.setMaxMinForSelectedSignal(currentText)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Max:")
                color: Theme.textColor
                font.pixelSize: Math.round(13 * page.fontFactor)
            }
            // A read-out, not a field: framed, on the page's own colour.
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(100, maxFieldText.implicitWidth + 12)
                height: Math.round(30 * page.fontFactor)
                color: "transparent"
                radius: 2
                border.width: 1
                border.color: Theme.borderColor
                Text {
                    id: maxFieldText
                    objectName: "maxField"
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    anchors.rightMargin: 6
                    verticalAlignment: Text.AlignVCenter
                    text: plot.maxValue
                    color: Theme.textColor
                    font.pixelSize: Math.round(13 * page.fontFactor)
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Min:")
                color: Theme.textColor
                font.pixelSize: Math.round(13 * page.fontFactor)
            }
            // A read-out, not a field: framed, on the page's own colour.
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(100, minFieldText.implicitWidth + 12)
                height: Math.round(30 * page.fontFactor)
                color: "transparent"
                radius: 2
                border.width: 1
                border.color: Theme.borderColor
                Text {
                    id: minFieldText
                    objectName: "minField"
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    anchors.rightMargin: 6
                    verticalAlignment: Text.AlignVCenter
                    text: plot.minValue
                    color: Theme.textColor
                    font.pixelSize: Math.round(13 * page.fontFactor)
                }
            }
        }

        Row {
            id: buttonRow
            spacing: 8
            readonly property real buttonWidth: 100

            ButtonNOX {
                objectName: "autoScaleButton"
                width: buttonRow.buttonWidth
                height: 40
                imgSource: "qrc:/My_resource/Files/fullscreen-11-32 (3).png"
                toolTipVisible: true
                toolTipText: qsTr("Auto Scale")
                onClicked: plot.autoScalePlot()
            }
            ButtonNOX {
                objectName: "saveGraphButton"
                width: buttonRow.buttonWidth
                height: 40
                imgSource: "qrc:/My_resource/Files/save.png"
                toolTipVisible: true
                toolTipText: qsTr("Save Graph")
                onClicked: if (plot.checkIfDataExistsInGraph()) saveGraphDialog.open()
            }
            ButtonNOX {
                objectName: "clearButton"
                width: buttonRow.buttonWidth
                height: 40
                imgSource: "qrc:/My_resource/Files/close.png"
                toolTipVisible: true
                toolTipText: qsTr("Clear")
                onClicked: {
                    page.hasRecording = false
                    page.viewModel.closeRecording()
                    plot.clearCurrentGraph()
                    page.refreshSignalSelector()
                    page.viewModel.dismissLoadMessage()
                }
            }
        }
        }
    }

    FileChooser {
        id: saveGraphDialog
        objectName: "saveGraphDialog"
        // The dialog's texts follow the font size setting.
        fontPixelSize: Math.round(13 * Theme.fontSizeMultiplier)
        title: qsTr("Save Graph")
        mode: FileChooser.SaveFile
        // Not translated: the plot saves a PDF whatever the filter reads.
        nameFilters: ["PDF (*.pdf)"]
        currentFolder: page.viewModel.graphFolderUrl()
        onAccepted: {
            if (plot.saveGraphAsPdf(selectedFile.toString()))
                page.viewModel.reportGraphSaved(selectedFile.toString())
        }
    }

    FileChooser {
        id: exportRangeDialog
        objectName: "exportRangeDialog"
        // The dialog's texts follow the font size setting.
        fontPixelSize: Math.round(13 * Theme.fontSizeMultiplier)
        title: qsTr("Export range")
        mode: FileChooser.SaveFile
        nameFilters: [qsTr("CSV files (*.csv)")]
        currentFolder: page.viewModel.dataFolderUrl()
        onAccepted: page.viewModel.exportRange(selectedFile.toString())
    }

    // ---- a part of a split recording was chosen ------------------------------------------------
    Dialog {
        id: partsDialog
        objectName: "partsDialog"
        property var parts: []
        readonly property string firstName: parts.length > 0 ? parts[0].replace(/^.*[\\/]/, "") : ""
        readonly property string lastName: parts.length > 0 ? parts[parts.length - 1].replace(/^.*[\\/]/, "") : ""

        title: qsTr("Split recording")
        modal: true
        width: 480
        anchors.centerIn: Overlay.overlay
        closePolicy: Popup.CloseOnEscape
        Overlay.modal: Rectangle { color: Theme.overlayColor }
        background: Rectangle {
            color: Theme.panelBackground
            border.color: Theme.borderColor
            radius: 4
        }
        header: Label {
            text: partsDialog.title
            color: Theme.textColor
            font.pixelSize: Math.round(18 * page.fontFactor)
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            topPadding: 20
            bottomPadding: 10
        }

        function answer(allParts) {
            const file = page.pendingFile
            page.pendingFile = null
            close()
            if (file)
                page.loadFiles(allParts ? parts : [file.path], file)
        }

        Column {
            width: parent.width
            spacing: 16
            Text {
                objectName: "partsDialogText"
                width: parent.width
                // File names have no spaces to break at.
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                text: qsTr("This file is one part of a recording split into %1 parts (%2 to %3). Open all parts as one recording?")
                      .arg(partsDialog.parts.length).arg(partsDialog.firstName).arg(partsDialog.lastName)
                color: Theme.textColor
                font.pixelSize: Math.round(14 * page.fontFactor)
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16
                ButtonNOX {
                    objectName: "allPartsButton"
                    width: 180
                    text: qsTr("All Parts")
                    onClicked: partsDialog.answer(true)
                }
                ButtonNOX {
                    objectName: "thisPartButton"
                    width: 180
                    text: qsTr("This Part Only")
                    onClicked: partsDialog.answer(false)
                }
            }
        }

        // Escape answers "this part only".
        onClosed: if (page.pendingFile) answer(false)
    }
}
