import QtQuick
import QtQuick.Controls.Basic
import ThemeModule 1.0
import Module_viewModelsUtility 1.0

// The four analog input channels: which are in use, and per channel its input type, name,
// range, unit, sensor subtype, bridge and strain-gauge settings, linear scaling and shunt,
// with its live value and tare. Every edit goes into the settings store first; the view
// model then tells the device where a command exists for it.
Rectangle {
    id: page
    objectName: "analogInputs.qml"
    color: Theme.backgroundColor

    property AnalogInputsVM viewModel: appVMProvider.newAnalogInputsVM()
    readonly property var settings: viewModel.settingsManager()
    readonly property real fontFactor: Theme.fontSizeMultiplier
    readonly property bool connected: viewModel.isDeviceConnected
    // Every edit here changes the device: none while a recording runs, which the page says.
    readonly property bool recordingLocked: viewModel.isRecordingInProgress
    readonly property int labelSize: Math.round(13 * fontFactor)
    // Controls grow with larger fonts only; below 100 % they keep their size.
    readonly property int controlHeight: Math.round(30 * Math.max(1, fontFactor))
    // Handlers store and send only once the page is built: building it changes nothing.
    property bool ready: false

    Component.onCompleted: ready = true

    component FieldLabel: Text {
        color: Theme.textColor
        font.pixelSize: page.labelSize
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    component TextEntry: TextFieldNOX {
        height: page.controlHeight
        font.pixelSize: page.labelSize
        leftPadding: 6
        rightPadding: 4
        topPadding: 0
        bottomPadding: 0
        verticalAlignment: TextInput.AlignVCenter
    }

    // Takes at most `limit` characters from the user, yet shows a longer text the program put
    // in whole: the field never cuts what it did not get from the user. Fields store (and
    // send) on textEdited only, so a value the program sets is never written back.
    component LimitedEntry: TextEntry {
        id: entry
        property int limit: 10
        // What the text may hold, without anchors.
        property string form: ".*"
        readonly property int allowedLength: Math.max(limit, text.length)
        // A text longer than the field shows its beginning while the user is not editing it.
        function showStart() {
            if (!activeFocus)
                cursorPosition = 0
        }
        onTextChanged: showStart()
        onActiveFocusChanged: showStart()
        // The length is held by the field itself: a length test inside the expression would make
        // every text a possible beginning of a valid one, and a validator takes those while typing.
        // Only while the user edits, so that a longer text the program sets is never cut.
        maximumLength: activeFocus ? allowedLength : 32767
        validator: RegularExpressionValidator {
            regularExpression: new RegExp("^(?:" + entry.form + ")$")
        }
        // What the field takes, said when it refuses a character for its form.
        property string formHint: ""
        // A key or a paste that left the text as it was was refused: the field says why, for a
        // few seconds, rather than dropping the input without a word.
        function sayRefused(aWasFull) {
            refusedTip.text = aWasFull || formHint === "" ? qsTr("At most %1 characters.").arg(limit) : formHint
            refusedTip.open()
            refusedTimer.restart()
        }
        Keys.onPressed: (event) => {
            // Shortcuts carry a text too (Ctrl+A reads "a"): only plain characters and a paste.
            const shortcut = event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)
            const printable = !shortcut && event.text.length > 0 && event.text.charCodeAt(0) >= 32
                              && event.text.charCodeAt(0) !== 127
            if (readOnly || !(printable || event.matches(StandardKey.Paste)))
                return
            const before = text
            const wasFull = text.length - selectedText.length >= allowedLength
            const paste = !printable
            Qt.callLater(() => {
                // A paste that fills the field was cut at its end.
                if (text === before || (paste && text.length >= allowedLength))
                    sayRefused(wasFull || text !== before)
            })
        }
        ToolTipNOX {
            id: refusedTip
            objectName: "refusedTip"
            y: entry.height + 2
            delay: 0
        }
        Timer {
            id: refusedTimer
            interval: 4000
            onTriggered: refusedTip.close()
        }
    }

    // An optional minus, digits with at most one point, an optional exponent; never a comma.
    component NumberEntry: LimitedEntry {
        form: "-?\\d*\\.?\\d*([eE][+-]?\\d+)?"
        formHint: qsTr("Numbers only: digits, one point and an exponent such as 1e-3; no comma.")
    }

    component Selector: RenamableComboBox {
        height: page.controlHeight
        font.pixelSize: page.labelSize
    }

    // A column of a channel row with a one-pixel line at its right, hidden with it.
    component ColumnCell: Item {
        property bool separator: true
        height: parent ? parent.height : 0
        Rectangle {
            visible: parent.separator
            anchors.right: parent.right
            width: 1
            height: parent.height
            color: Theme.inputBorder
        }
    }

    // One channel row: a framed box of fixed columns, the columns that do not apply to the
    // channel's input type hidden.
    component ChannelRow: Rectangle {
        id: row

        required property int channel
        readonly property var store: page.settings
        readonly property int inputType: store["ain_type_" + channel]
        readonly property int bridgeMode: store["bridge_type_" + channel]
        readonly property int strainType: store["strain_type_" + channel]
        readonly property string unit: store["an_in" + channel + "_unit"]
        readonly property bool tared: store["tare_status_" + channel]
        readonly property bool poissonEnabled: [2, 6, 8, 9].indexOf(strainType) >= 0
        // A thermocouple row is covered right of its type and name, for mouse and keyboard.
        readonly property bool covered: inputType === 3
        readonly property int padding: 6
        readonly property int columnHeight: Math.max(typeColumn.implicitHeight, rangeColumn.implicitHeight,
                                                     subtypeCell.visible ? subtypeColumn.implicitHeight : 0,
                                                     strainCell.visible ? strainColumn.implicitHeight : 0,
                                                     scalingCell.visible ? scalingColumn.implicitHeight : 0,
                                                     valueColumn.implicitHeight)
        // The input type the user applied last: a pick of another type resets the scaling.
        property int lastAppliedType: -1

        objectName: "channelRow" + channel
        // Columns widen where an entry of their selector needs it; the page then scrolls sideways.
        width: Math.max(1000, columns.implicitWidth)
        height: Math.max(158, columnHeight + 2 * padding)
        color: "transparent"
        radius: 4
        border.width: 1
        border.color: Theme.inputBorder
        visible: store["ain_enable_" + channel]

        function key(aPrefix, aSuffix) {
            return aPrefix + channel + (aSuffix === undefined ? "" : aSuffix)
        }
        function refreshRanges() {
            rangeSelector.texts = page.viewModel.getRange(channel, store[key("ain_type_")])
        }
        function applyPickedType(aType) {
            const units = ["V", "mA", "mV/V", "C", "C"]
            store[key("an_in", "_unit")] = units[aType]
            if (aType === 2)
                store[key("bridge_type_")] = 0
            if (aType !== lastAppliedType) {
                store[key("xmin_range_")] = "0"
                store[key("xmax_range_")] = "1"
                store[key("ymin_range_")] = "0"
                store[key("ymax_range_")] = "1"
            }
            refreshRanges()
            if (page.connected)
                page.viewModel.notifyDeviceAboutTheChange(channel, aType)
            lastAppliedType = aType
        }
        // A connection type without a Poisson ratio works with 1.
        function resetPoissonIfUnused() {
            if (poissonEnabled || store[key("traverse_")] === "1")
                return
            store[key("traverse_")] = "1"
            if (!page.ready)
                return
            refreshRanges()
            page.viewModel.notifyDeviceAboutTransverseStrainChange(channel, "1")
        }

        onPoissonEnabledChanged: resetPoissonIfUnused()
        Component.onCompleted: {
            lastAppliedType = store[key("ain_type_")]
            resetPoissonIfUnused()
            refreshRanges()
        }

        Row {
            id: columns
            anchors.fill: parent

            ColumnCell {
                width: 36
                FieldLabel {
                    objectName: "channelLabel" + row.channel
                    anchors.centerIn: parent
                    width: parent.width - 4
                    horizontalAlignment: Text.AlignHCenter
                    // The column is narrow: large fonts shrink to fit it.
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 10
                    text: "Ch" + row.channel
                    font.bold: true
                }
            }

            ColumnCell {
                width: Math.max(137, typeSelector.fullWidth + 10)
                Column {
                    id: typeColumn
                    x: 5
                    y: row.padding
                    width: parent.width - 10
                    spacing: 4

                    FieldLabel { width: parent.width; text: qsTr("Input Type:") }
                    Selector {
                        id: typeSelector
                        objectName: "typeSelector" + row.channel
                        width: parent.width
                        buttonWidth: width
                        texts: page.viewModel.inputTypeNames
                        // Thermocouples cannot be set up yet: offered faint, with the reason.
                        unavailable: ({ 3: qsTr("Currently not available.") })
                        currentIndex: row.inputType
                        onCurrentIndexChanged: {
                            if (!page.ready || currentIndex < 0)
                                return
                            // The keyboard steps onto every entry: one that cannot be chosen
                            // gives the choice back.
                            if (currentIndex === 3 && row.inputType !== 3) {
                                currentIndex = Qt.binding(() => row.inputType)
                                return
                            }
                            row.lastAppliedType = row.store[row.key("ain_type_")]
                            row.store[row.key("ain_type_")] = currentIndex
                            row.refreshRanges()
                        }
                        onActivated: (index) => {
                            if (index !== 3)
                                row.applyPickedType(index)
                        }
                    }
                    Item { width: 1; height: 4 }
                    FieldLabel { width: parent.width; text: qsTr("Input Name:") }
                    LimitedEntry {
                        objectName: "nameField" + row.channel
                        width: parent.width
                        limit: 10
                        text: row.store[row.key("an_in", "_name")]
                        onTextEdited: row.store[row.key("an_in", "_name")] = text
                    }
                }
            }

            ColumnCell {
                id: rangeCell
                width: Math.max(234, rangeSelector.fullWidth + 10,
                                row.inputType === 2 ? bridgeLabel.implicitWidth + 6 + bridgeSelector.fullWidth + 10 : 0)
                enabled: !row.covered
                Column {
                    id: rangeColumn
                    x: 5
                    y: row.padding
                    width: parent.width - 10
                    spacing: 4

                    FieldLabel { width: parent.width; text: qsTr("Range:") }
                    Selector {
                        id: rangeSelector
                        objectName: "rangeSelector" + row.channel
                        width: parent.width
                        buttonWidth: width
                        popupMaxHeight: 400
                        currentIndex: row.store[row.key("ain_range_")]
                        onActivated: (index) => {
                            row.store[row.key("ain_range_")] = index
                            if (page.connected)
                                page.viewModel.notifyDeviceAboutRangeCurrentIndexChange(row.channel, index)
                        }
                    }
                    Item { width: 1; height: 4 }
                    // Label and field share a line where they fit, else the field goes below.
                    Flow {
                        width: parent.width
                        spacing: 6
                        FieldLabel {
                            width: Math.min(implicitWidth, rangeColumn.width)
                            height: page.controlHeight
                            text: qsTr("Physical Unit:")
                        }
                        LimitedEntry {
                            id: unitField
                            objectName: "unitField" + row.channel
                            width: Math.round(64 * Math.max(1, page.fontFactor))
                            limit: 4
                            text: row.unit
                            // The range texts follow the value, whoever set it.
                            onTextChanged: if (page.ready) row.refreshRanges()
                            onTextEdited: {
                                row.store[row.key("an_in", "_unit")] = text
                                row.refreshRanges()
                            }
                        }
                    }
                    Row {
                        spacing: 6
                        visible: row.inputType === 2
                        FieldLabel {
                            id: bridgeLabel
                            width: Math.min(implicitWidth, rangeColumn.width / 3)
                            height: page.controlHeight
                            text: qsTr("Type:")
                        }
                        Selector {
                            id: bridgeSelector
                            objectName: "bridgeSelector" + row.channel
                            width: rangeColumn.width - bridgeLabel.width - 6
                            buttonWidth: width
                            texts: page.viewModel.bridgeModeNames
                            currentIndex: row.bridgeMode
                            onCurrentIndexChanged: {
                                if (!page.ready)
                                    return
                                row.store[row.key("bridge_type_")] = currentIndex
                                page.viewModel.notifyDeviceAboutBridgeTypeChange(row.channel, currentIndex)
                            }
                            onActivated: (index) => {
                                row.store[row.key("an_in", "_unit")] = index === 1 ? "uE" : "V"
                                row.refreshRanges()
                            }
                        }
                    }
                }
            }

            ColumnCell {
                id: subtypeCell
                width: Math.max(240, subtypeSelector.fullWidth + 10)
                enabled: !row.covered
                visible: row.inputType === 3 || row.inputType === 4
                Column {
                    id: subtypeColumn
                    x: 5
                    y: row.padding
                    width: parent.width - 10
                    spacing: 4

                    FieldLabel { width: parent.width; text: qsTr("Type:") }
                    Selector {
                        id: subtypeSelector
                        objectName: "subtypeSelector" + row.channel
                        width: parent.width
                        buttonWidth: width
                        texts: row.inputType === 3 ? page.viewModel.thermocoupleTypeNames
                                                   : page.viewModel.rtdTypeNames
                        currentIndex: row.store[row.key("rtd_type_")]
                        onCurrentIndexChanged: {
                            if (!page.ready)
                                return
                            row.store[row.key("rtd_type_")] = currentIndex
                            row.refreshRanges()
                            if (row.store[row.key("ain_type_")] === 4)
                                row.store[row.key("an_in", "_unit")] = currentIndex === 2 ? "ohm" : "C"
                            page.viewModel.notifyDeviceAboutRTDorThermoIndexChange(row.channel, currentIndex)
                        }
                    }
                    CustomCheckBox {
                        objectName: "csjDisable" + row.channel
                        visible: row.inputType === 3
                        indicatorWidth: 20
                        font.pixelSize: page.labelSize
                        text: qsTr("CSJ disable")
                    }
                }
            }

            ColumnCell {
                id: strainCell
                width: Math.max(370, strainSelector.fullWidth + 10)
                enabled: !row.covered
                visible: row.inputType === 2 && row.bridgeMode === 1
                Column {
                    id: strainColumn
                    x: 5
                    y: row.padding
                    width: parent.width - 10
                    spacing: 4

                    FieldLabel { width: parent.width; text: qsTr("Connection Type:") }
                    Selector {
                        id: strainSelector
                        objectName: "strainSelector" + row.channel
                        width: parent.width
                        buttonWidth: width
                        texts: page.viewModel.strainTypeNames
                        currentIndex: row.strainType
                        onCurrentIndexChanged: {
                            if (!page.ready)
                                return
                            row.store[row.key("strain_type_")] = currentIndex
                            row.refreshRanges()
                            page.viewModel.notifyDeviceAboutStrainTypeCurrentIndexChange(row.channel, currentIndex)
                        }
                    }
                    Item { width: 1; height: 4 }
                    Row {
                        spacing: 10
                        Column {
                            spacing: 4
                            width: Math.floor((strainColumn.width - 10) / 2)
                            FieldLabel { width: parent.width; text: qsTr("Gauge Factor:") }
                            NumberEntry {
                                objectName: "gaugeField" + row.channel
                                width: Math.round(80 * Math.max(1, page.fontFactor))
                                limit: 4
                                text: row.store[row.key("gauge_")]
                                // The range texts follow the value, whoever set it.
                                onTextChanged: if (page.ready) row.refreshRanges()
                                onTextEdited: {
                                    row.store[row.key("gauge_")] = text
                                    row.refreshRanges()
                                    page.viewModel.notifyDeviceAboutGaugeFactorChange(row.channel, text)
                                }
                            }
                        }
                        Column {
                            spacing: 4
                            width: Math.floor((strainColumn.width - 10) / 2)
                            FieldLabel {
                                width: parent.width
                                text: qsTr("Poisson ratio:")
                                opacity: row.poissonEnabled ? 1.0 : 0.5
                            }
                            NumberEntry {
                                objectName: "poissonField" + row.channel
                                width: Math.round(80 * Math.max(1, page.fontFactor))
                                limit: 4
                                enabled: row.poissonEnabled
                                opacity: enabled ? 1.0 : 0.5
                                text: row.store[row.key("traverse_")]
                                // The range texts follow the value, whoever set it.
                                onTextChanged: if (page.ready) row.refreshRanges()
                                onTextEdited: {
                                    row.store[row.key("traverse_")] = text
                                    row.refreshRanges()
                                    page.viewModel.notifyDeviceAboutTransverseStrainChange(row.channel, text)
                                }
                            }
                        }
                    }
                }
            }

            ColumnCell {
                id: scalingCell
                width: 300
                enabled: !row.covered
                visible: row.inputType === 0 || row.inputType === 1 || (row.inputType === 2 && row.bridgeMode === 0)
                Column {
                    id: scalingColumn
                    x: 5
                    y: row.padding
                    width: parent.width - 10
                    spacing: 4

                    readonly property string inputUnit: row.inputType === 0 ? "V" : row.inputType === 1 ? "mA" : ""
                    readonly property int unitWidth: Math.round(36 * Math.max(1, page.fontFactor))
                    readonly property int fieldWidth: Math.floor((width - 2 * unitWidth - 3 * 6) / 2)

                    Repeater {
                        model: [
                            { title: QT_TR_NOOP("Scaling: 1st"), x: "xmin_range_", y: "ymin_range_", name: "Min" },
                            { title: QT_TR_NOOP("Scaling: 2nd"), x: "xmax_range_", y: "ymax_range_", name: "Max" }
                        ]
                        delegate: Column {
                            id: point
                            required property var modelData
                            spacing: 4
                            FieldLabel { width: scalingColumn.width; text: qsTr(point.modelData.title) }
                            Row {
                                spacing: 6
                                NumberEntry {
                                    objectName: "x" + point.modelData.name + "Field" + row.channel
                                    width: scalingColumn.fieldWidth
                                    limit: 10
                                    text: row.store[row.key(point.modelData.x)]
                                    // The range texts follow the value, whoever set it.
                                    onTextChanged: if (page.ready) row.refreshRanges()
                                    onTextEdited: {
                                        row.store[row.key(point.modelData.x)] = text
                                        row.refreshRanges()
                                    }
                                }
                                FieldLabel {
                                    width: scalingColumn.unitWidth
                                    height: page.controlHeight
                                    text: scalingColumn.inputUnit
                                }
                                NumberEntry {
                                    objectName: "y" + point.modelData.name + "Field" + row.channel
                                    width: scalingColumn.fieldWidth
                                    limit: 10
                                    text: row.store[row.key(point.modelData.y)]
                                    // The range texts follow the value, whoever set it.
                                    onTextChanged: if (page.ready) row.refreshRanges()
                                    onTextEdited: {
                                        row.store[row.key(point.modelData.y)] = text
                                        row.refreshRanges()
                                    }
                                }
                                FieldLabel {
                                    width: scalingColumn.unitWidth
                                    height: page.controlHeight
                                    text: row.unit
                                }
                            }
                        }
                    }
                }
            }

            ColumnCell {
                width: 175
                separator: false
                enabled: !row.covered
                Column {
                    id: valueColumn
                    x: 5
                    y: row.padding
                    width: parent.width - 10
                    spacing: 4

                    FieldLabel {
                        objectName: "valueLabel" + row.channel
                        width: parent.width
                        // With the age of a stale value the label may need a second line.
                        elide: Text.ElideNone
                        wrapMode: Text.WordWrap
                        text: page.viewModel.valuesStale ? qsTr("Value:") + " " + page.viewModel.lastSampleAgeText
                                                         : qsTr("Value:")
                    }
                    TextEntry {
                        objectName: "valueField" + row.channel
                        width: parent.width
                        readOnly: true
                        text: page.viewModel["ch" + row.channel + "Value"]
                        // The last value received, not a live one, while the stream is interrupted.
                        color: page.viewModel.valuesStale ? Theme.textColorDisabled : Theme.inputText
                        font.italic: page.viewModel.valuesStale
                    }
                    ButtonNOX {
                        objectName: "tareButton" + row.channel
                        width: parent.width
                        height: Math.round(32 * Math.max(1, page.fontFactor))
                        text: row.tared ? qsTr("Cancel Tare") : qsTr("Tare")
                        enabled: page.connected
                        onClicked: {
                            const applying = !row.tared
                            row.store[row.key("tare_status_")] = applying
                            page.viewModel.tareButtonPressed(row.channel - 1, applying)
                        }
                    }
                    Flow {
                        width: parent.width
                        spacing: 6
                        visible: row.inputType === 1
                        FieldLabel {
                            width: Math.min(implicitWidth, valueColumn.width)
                            height: page.controlHeight
                            text: qsTr("Resistor: (\u03A9)")
                        }
                        NumberEntry {
                            id: resistorField
                            objectName: "resistorField" + row.channel
                            width: Math.round(70 * Math.max(1, page.fontFactor))
                            limit: 10
                            text: row.store[row.key("resistor_")]
                            // The range texts follow the value, whoever set it.
                            onTextChanged: if (page.ready) row.refreshRanges()
                            onTextEdited: {
                                row.store[row.key("resistor_")] = text
                                row.refreshRanges()
                                page.viewModel.notifyDeviceAboutCurrentResistorValueChange(row.channel, text)
                            }
                        }
                    }
                }
            }
        }

        // Thermocouples cannot be set up here yet: only the type and the name stay usable.
        Rectangle {
            objectName: "thermocoupleCover" + row.channel
            // Where the row lays out the first covered column.
            x: rangeCell.x
            y: 1
            width: row.width - x - 1
            height: row.height - 2
            visible: row.covered
            color: Theme.backgroundColor
            opacity: 0.95
            radius: 4

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                hoverEnabled: true
                preventStealing: true
                onWheel: (wheel) => wheel.accepted = true
            }
            Text {
                anchors.centerIn: parent
                text: qsTr("Currently not available.")
                color: Theme.textColor
                font.pixelSize: 26
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "analogInputsScroller"
        anchors.fill: parent
        contentWidth: Math.max(width, content.x + content.width + 16)
        contentHeight: content.y + content.height + 16
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {
            policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }
        ScrollBar.horizontal: ScrollBar {
            policy: scroller.contentWidth > scroller.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        Column {
            id: content
            x: 16
            y: 12
            spacing: 10

            Row {
                objectName: "recordingLockNotice"
                visible: page.recordingLocked
                spacing: 16
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("A recording is running. Changing the analog inputs will stop it.")
                    color: Theme.warningText
                    font.pixelSize: page.labelSize
                }
                ButtonNOX {
                    objectName: "recordingLockStopButton"
                    anchors.verticalCenter: parent.verticalCenter
                    height: page.controlHeight
                    text: qsTr("Stop the recording")
                    onClicked: page.viewModel.stopRecording()
                }
            }

            Row {
                spacing: 24
                enabled: !page.recordingLocked

                Rectangle {
                    id: channelGroup
                    objectName: "channelGroup"
                    width: groupRow.width + 24
                    height: groupTitle.height + groupRow.height + 24
                    color: "transparent"
                    radius: 4
                    border.width: 1
                    border.color: Theme.inputBorder

                    Text {
                        id: groupTitle
                        x: 12
                        y: 6
                        text: qsTr("Analog Inputs")
                        color: Theme.textColor
                        font.bold: true
                        font.pixelSize: Math.round(14 * page.fontFactor)
                    }
                    Row {
                        id: groupRow
                        x: 12
                        anchors.top: groupTitle.bottom
                        anchors.topMargin: 8
                        spacing: 20
                        Repeater {
                            model: 4
                            CustomCheckBox {
                                required property int index
                                objectName: "enableChannel" + (index + 1)
                                indicatorWidth: 22
                                font.pixelSize: page.labelSize
                                text: "Ch" + (index + 1)
                                checked: page.settings["ain_enable_" + (index + 1)]
                                onToggled: page.settings["ain_enable_" + (index + 1)] = checked
                            }
                        }
                    }
                }

                ButtonNOX {
                    objectName: "saveToPermanentMemoryButton"
                    anchors.verticalCenter: channelGroup.verticalCenter
                    width: Math.round(240 * Math.max(1, page.fontFactor))
                    height: Math.round(44 * Math.max(1, page.fontFactor))
                    text: qsTr("Save to permanent memory")
                    enabled: page.connected
                    onClicked: page.viewModel.requestToSaveToPermanentMemory()
                }
            }

            Repeater {
                model: 4
                ChannelRow {
                    required property int index
                    channel: index + 1
                    enabled: !page.recordingLocked
                }
            }
        }
    }

    FlashWriteDialog {
        id: flashDialog
        hostPage: page
    }

    Connections {
        target: page.viewModel
        function onFlashWriteCompleted() { flashDialog.showIfPageVisible() }
    }
}
