import QtQuick
import QtQuick.Controls.Basic
import ThemeModule 1.0
import Module_viewModelsUtility 1.0

// The recording page's alarm rules and its choice between continuous recording and recording on
// trigger. The rules are written as everywhere else ("1 > 0.9 for 100ms hysteresis 0.05"); one
// that cannot be read stays in its field with the reason below it.
Column {
    id: section
    required property RecordingVM viewModel
    readonly property int labelWidth: Math.round(90 * Theme.fontSizeMultiplier)
    // The fields take the section's width less what stands beside them.
    readonly property int fieldWidth: Math.max(Math.round(120 * Theme.fontSizeMultiplier), width - addButton.width - 6)
    spacing: 8

    Text {
        text: qsTr("Alarms")
        color: Theme.textColor
        font.bold: true
    }
    Row {
        spacing: 6
        TextFieldNOX {
            id: ruleField
            objectName: "alarmRuleField"
            width: section.fieldWidth
            placeholderText: qsTr("e.g. 1 > 0.9 for 100ms")
            onAccepted: addButton.clicked()
        }
        ButtonNOX {
            id: addButton
            objectName: "addAlarmRuleButton"
            height: ruleField.height
            text: qsTr("Add Alarm")
            onClicked: {
                const error = section.viewModel.addAlarmRule(ruleField.text)
                ruleError.text = error
                if (error === "")
                    ruleField.text = ""
            }
        }
    }
    Text {
        objectName: "alarmRuleSyntax"
        width: section.width
        text: qsTr("CHANNEL > or < LEVEL, or CHANNEL outside LOW..HIGH; then \"for\" a time (100ms, 2s, 1min) and \"hysteresis\" a number, e.g. 1 > 0.9 for 100ms hysteresis 0.05 or 2 outside 4.5..5.5 for 2s")
        color: Theme.textColorHint
        wrapMode: Text.WordWrap
        font.pixelSize: Math.round(11 * Theme.fontSizeMultiplier)
    }
    Text {
        id: ruleError
        objectName: "alarmRuleError"
        width: section.width
        visible: text !== ""
        color: Theme.warningText
        wrapMode: Text.WordWrap
    }
    Repeater {
        objectName: "alarmRuleList"
        model: section.viewModel.alarmRules
        Row {
            required property var modelData
            required property int index
            spacing: 6
            CustomCheckBox {
                objectName: "alarmRuleEnabled" + index
                width: Math.min(implicitWidth, section.width - removeButton.width - 6)
                indicatorWidth: 20
                text: modelData.text
                checked: modelData.enabled
                onToggled: section.viewModel.setAlarmRuleEnabled(index, checked)
            }
            ButtonNOX {
                id: removeButton
                objectName: "removeAlarmRule" + index
                height: 26
                text: qsTr("Remove")
                onClicked: section.viewModel.removeAlarmRule(index)
            }
        }
    }
    Text {
        visible: section.viewModel.alarmRules.length === 0
        text: qsTr("No alarm rules.")
        color: Theme.textColorHint
    }

    Item { width: 1; height: 10 }
    Text {
        text: qsTr("Recording")
        color: Theme.textColor
        font.bold: true
    }
    Row {
        spacing: 12
        CustomRadioButton {
            objectName: "continuousRecording"
            text: qsTr("Continuous")
            checked: !section.viewModel.recordsOnTrigger
            onToggled: if (checked) section.viewModel.recordsOnTrigger = false
        }
        CustomRadioButton {
            objectName: "recordingOnTrigger"
            text: qsTr("On trigger")
            checked: section.viewModel.recordsOnTrigger
            onToggled: if (checked) section.viewModel.recordsOnTrigger = true
        }
    }
    Column {
        spacing: 6
        enabled: section.viewModel.recordsOnTrigger
        opacity: enabled ? 1.0 : 0.5
        Row {
            spacing: 6
            Text {
                width: section.labelWidth
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Trigger:")
                color: Theme.textColor
            }
            TextFieldNOX {
                id: triggerField
                objectName: "triggerRuleField"
                width: section.width - section.labelWidth - 6
                text: section.viewModel.triggerRule
                placeholderText: qsTr("e.g. 1 rises 2.5")
                onEditingFinished: triggerError.text = section.viewModel.setTriggerRule(text)
            }
        }
        Text {
            id: triggerError
            objectName: "triggerRuleError"
            width: section.width
            visible: text !== ""
            color: Theme.warningText
            wrapMode: Text.WordWrap
        }
        Row {
            spacing: 6
            Text {
                width: section.labelWidth
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Before (s):")
                color: Theme.textColor
            }
            TextFieldNOX {
                id: preField
                objectName: "preSecondsField"
                width: 80
                text: section.viewModel.preSeconds
                validator: DoubleValidator { bottom: 0; top: section.viewModel.maximumPreSeconds; locale: "C" }
                onEditingFinished: section.applyTimes()
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("After (s):")
                color: Theme.textColor
            }
            TextFieldNOX {
                id: postField
                objectName: "postSecondsField"
                width: 80
                text: section.viewModel.postSeconds
                validator: DoubleValidator { bottom: 0; locale: "C" }
                onEditingFinished: section.applyTimes()
            }
        }
        CustomCheckBox {
            id: countsBox
            objectName: "retriggerCountsBox"
            // Its long text wraps under the fields above rather than running off the page.
            width: Math.min(implicitWidth, section.width)
            indicatorWidth: 20
            text: qsTr("A trigger during a capture is only counted (otherwise it extends the capture)")
            checked: section.viewModel.retriggerCounts
            onToggled: section.applyTimes()
        }
    }

    function applyTimes() {
        viewModel.setCaptureTimes(Number(preField.text), Number(postField.text), countsBox.checked)
    }
}
