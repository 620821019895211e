import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ThemeModule 1.0

// Statistics of one channel: last value, maximum, mean and minimum as read-only fields, and
// the channel's digital-filter selector. The page feeds the texts and the filter index; the
// box reports every index change of its selector through relayCurrentIndexChanged.
Rectangle {
    id: box

    property string textValueField: ""
    property string textMaxField: ""
    property string textMinField: ""
    property string textMeanField: ""
    property string boxName: ""
    property color channelColor: "transparent"
    property int filterCurrentIndex: 0
    property var filterNames: []
    property bool isFilterComboBoxEnabled: true
    // The values are the last ones received, not live: they are drawn greyed, with their age.
    property bool stale: false
    property string staleAge: ""
    // An alarm of this channel is raised now.
    property bool alarmed: false

    signal relayCurrentIndexChanged(int newCurrentIndex)

    readonly property real fontFactor: Theme.fontSizeMultiplier
    readonly property int fieldHeight: Math.round(30 * fontFactor)
    readonly property int fieldWidth: Math.round(Math.max(112 * fontFactor, width - 58 * fontFactor))
    readonly property int labelWidth: Math.round(44 * fontFactor)
    // The box width that shows the chosen filter's name whole.
    readonly property int filterNeededWidth: filterSelector.currentTextWidth + Math.round(58 * fontFactor)

    color: alarmed ? Qt.rgba(0.85, 0.1, 0.1, 0.18) : "transparent"
    radius: 4
    border.width: alarmed ? 3 : 1
    border.color: alarmed ? "#D32F2F" : Theme.inputBorder

    // Turning the selector off (4/s sample rate) falls back to "Disable"; the binding to the
    // page's index is put back afterwards so that later changes of the setting still show.
    function forceFilterOff() {
        if (filterSelector.currentIndex === 0)
            return
        filterSelector.currentIndex = 0
        filterSelector.currentIndex = Qt.binding(function() { return box.filterCurrentIndex })
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6
        spacing: 4

        Row {
            objectName: "titleRow"
            Layout.fillWidth: true
            spacing: 6

            Rectangle {
                id: colorSquare
                objectName: "colorSquare"
                width: 12
                height: 12
                anchors.verticalCenter: parent.verticalCenter
                visible: box.channelColor.a > 0
                color: box.channelColor
                border.width: 1
                border.color: Theme.borderColorLight
            }
            Text {
                objectName: "boxTitle"
                text: box.boxName
                color: Theme.textColor
                font.bold: true
                font.pixelSize: Math.round(14 * box.fontFactor)
                // The age of stale values goes on the line below: it never takes the title's room.
                // A name wider than the box goes on onto a second line rather than being cut.
                width: Math.max(0, box.width - 12 - (colorSquare.visible ? colorSquare.width + parent.spacing : 0))
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        Text {
            id: staleAgeText
            objectName: "staleAgeText"
            Layout.fillWidth: true
            visible: box.stale
            text: box.staleAge
            color: Theme.warningText
            wrapMode: Text.WordWrap
            font.pixelSize: Math.round(12 * box.fontFactor)
        }

        // The labels are translated in the rows, not in the model: a language switch then
        // renames the rows in place instead of rebuilding them inside a running layout.
        Repeater {
            model: [
                { label: QT_TR_NOOP("Value:"), field: "value" },
                { label: QT_TR_NOOP("Max:"), field: "max" },
                { label: QT_TR_NOOP("Mean:"), field: "mean" },
                { label: QT_TR_NOOP("Min:"), field: "min" }
            ]

            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 2

                Text {
                    objectName: modelData.field + "Label"
                    Layout.preferredWidth: box.labelWidth
                    text: qsTr(modelData.label)
                    color: Theme.textColor
                    font.pixelSize: Math.round(12 * box.fontFactor)
                    elide: Text.ElideRight
                }
                TextField {
                    objectName: modelData.field + "Field"
                    Layout.preferredWidth: box.fieldWidth
                    Layout.maximumWidth: box.fieldWidth
                    Layout.preferredHeight: box.fieldHeight
                    readOnly: true
                    maximumLength: 14
                    text: modelData.field === "value" ? box.textValueField
                        : modelData.field === "max" ? box.textMaxField
                        : modelData.field === "mean" ? box.textMeanField
                        : box.textMinField
                    color: box.stale ? Theme.textColorDisabled : Theme.inputText
                    font.italic: box.stale
                    font.pixelSize: Math.round(13 * box.fontFactor)
                    leftPadding: 6
                    topPadding: 0
                    bottomPadding: 0
                    verticalAlignment: TextInput.AlignVCenter
                    selectByMouse: true
                    background: Rectangle {
                        radius: 2
                        color: Theme.inputBackground
                        border.width: 1
                        border.color: Theme.inputBorder
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                Layout.preferredWidth: box.labelWidth
                text: qsTr("Filter:")
                color: Theme.textColor
                font.pixelSize: Math.round(12 * box.fontFactor)
                elide: Text.ElideRight
            }
            ComboBoxNOX {
                id: filterSelector
                objectName: "filterSelector"
                Layout.preferredWidth: box.fieldWidth
                Layout.maximumWidth: box.fieldWidth
                Layout.preferredHeight: box.fieldHeight
                buttonWidth: box.fieldWidth
                font.pixelSize: Math.round(12 * box.fontFactor)
                model: box.filterNames
                textRole: "text"
                currentIndex: box.filterCurrentIndex
                enabled: box.isFilterComboBoxEnabled

                onEnabledChanged: {
                    if (!enabled)
                        box.forceFilterOff()
                }
                onCurrentIndexChanged: box.relayCurrentIndexChanged(currentIndex)
            }
        }

        Item { Layout.fillHeight: true }
    }

    Component.onCompleted: {
        if (!isFilterComboBoxEnabled)
            forceFilterOff()
    }
}
