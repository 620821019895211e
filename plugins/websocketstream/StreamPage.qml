import QtQuick
import QtQuick.Controls.Basic
import ThemeModule 1.0
import Module_viewModelsUtility 1.0
import "qrc:/"

// Entry page of the live stream plug-in: switch it on and off, choose the port, and watch who
// reads the stream. Also hands the channel names and units to the stream.
Rectangle {
    id: page
    objectName: "webSocketStreamPage"
    color: Theme.backgroundColor

    readonly property string title: qsTr("Live Stream")
    property BroadcastingVM viewModel: appVMProvider.newBroadcastingVM()
    readonly property var settings: viewModel.settingsManager()
    // The plug-in's object, shown to QML under the plug-in's name.
    readonly property QtObject stream: webSocketStream
    readonly property int labelWidth: 200
    readonly property int textSize: Math.round(14 * Theme.fontSizeMultiplier)

    Binding {
        target: page.stream
        property: "channelNames"
        value: [page.settings.an_in1_name, page.settings.an_in2_name, page.settings.an_in3_name,
                page.settings.an_in4_name]
    }
    Binding {
        target: page.stream
        property: "channelUnits"
        value: [page.settings.an_in1_unit, page.settings.an_in2_unit, page.settings.an_in3_unit,
                page.settings.an_in4_unit]
    }

    component Label: Text {
        color: Theme.textColor
        font.pixelSize: page.textSize
    }

    Column {
        x: 24
        y: 24
        width: Math.min(page.width - 48, 640)
        spacing: 16

        Label {
            text: page.title
            font.pixelSize: Math.round(22 * Theme.fontSizeMultiplier)
            font.bold: true
        }

        Label {
            width: parent.width
            wrapMode: Text.WordWrap
            color: Theme.textColorHint
            text: qsTr("Publishes every sample of the running measurement as JSON over a WebSocket. Only programs on this computer can connect (127.0.0.1).")
        }

        CustomCheckBox {
            id: runningBox
            objectName: "streamRunningBox"
            indicatorWidth: 23
            text: qsTr("Stream live samples")
            font.pixelSize: page.textSize
            checked: page.stream.running
            onToggled: {
                page.stream.setRunning(checked)
                checked = Qt.binding(function() { return page.stream.running })
            }
        }

        Row {
            spacing: 0
            Label {
                width: page.labelWidth
                height: portField.height
                verticalAlignment: Text.AlignVCenter
                text: qsTr("Port")
            }
            TextFieldNOX {
                id: portField
                objectName: "streamPortField"
                width: 120
                enabled: !page.stream.running
                text: page.stream.port
                validator: IntValidator { bottom: 1024; top: 65535 }
                onEditingFinished: page.stream.port = parseInt(text)
            }
        }

        Grid {
            columns: 2
            rowSpacing: 10
            Label { width: page.labelWidth; text: qsTr("Address") }
            Label {
                objectName: "streamAddressText"
                text: "ws://127.0.0.1:" + page.stream.port
                color: page.stream.running ? Theme.linkText : Theme.textColorDisabled
            }
            Label { width: page.labelWidth; text: qsTr("Connected clients") }
            Label { objectName: "streamClientsText"; text: page.stream.clientCount }
            Label { width: page.labelWidth; text: qsTr("Messages per second") }
            Label { objectName: "streamRateText"; text: page.stream.messagesPerSecond }
            Label { width: page.labelWidth; text: qsTr("Dropped messages") }
            Label { objectName: "streamDroppedText"; text: page.stream.droppedMessages }
        }

        Label {
            objectName: "streamErrorText"
            width: parent.width
            wrapMode: Text.WordWrap
            visible: text !== ""
            color: Theme.warningText
            text: page.stream.errorText
        }
    }
}
