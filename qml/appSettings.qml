import QtQuick
import QtQuick.Controls.Basic
import ThemeModule 1.0
import Module_viewModelsUtility 1.0

// Settings of the whole device and of the program: excitation, sampling rate, displayed
// decimals, language, theme and font, and the save to permanent memory. Device settings are
// sent only when the user acts while connected; program settings never reach the device.
Rectangle {
    id: page
    objectName: "appSettings.qml"
    color: Theme.backgroundColor

    property AppSettingsVM viewModel: appVMProvider.newAppSettingsVM()
    readonly property var settings: viewModel.settingsManager()
    readonly property real fontFactor: Theme.fontSizeMultiplier
    readonly property bool connected: viewModel.isDeviceConnected
    readonly property int labelSize: Math.round(13 * fontFactor)
    readonly property int controlHeight: Math.round(30 * Math.max(1, fontFactor))
    // Labels keep their room as large fonts widen them.
    readonly property int columnWidth: Math.round(270 * Math.max(1, fontFactor))
    readonly property int selectorWidth: 120
    // The decimals field's text as last accepted: 1 to 7, or empty before any.
    property string lastAcceptedDigits: ""

    // A label at the left that wraps when long, and its control at the right.
    component SettingRow: Item {
        id: settingRow
        property alias label: rowLabel.text
        property int controlWidth: page.selectorWidth
        default property alias control: controlSlot.data
        width: page.columnWidth
        height: Math.max(rowLabel.implicitHeight, page.controlHeight)
        Text {
            id: rowLabel
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - settingRow.controlWidth - 8
            wrapMode: Text.WordWrap
            color: Theme.textColor
            font.pixelSize: page.labelSize
        }
        Item {
            id: controlSlot
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: settingRow.controlWidth
            height: page.controlHeight
        }
    }

    component Selector: RenamableComboBox {
        anchors.fill: parent
        font.pixelSize: page.labelSize
    }

    // Shows the stored number of decimals again, which also reports it to the controller.
    function showStoredDigits() {
        digitsField.text = String(settings.significant_digit)
    }
    function onDigitsEdited(aText) {
        if (aText === "")
            return
        if (!/^[1-7]$/.test(aText)) {
            digitsField.text = lastAcceptedDigits
            return
        }
        lastAcceptedDigits = aText
        settings.significant_digit = parseInt(aText)
        viewModel.notifySignificantDigitChange()
    }

    // The font entry from the store; a family this computer lacks falls back to the default.
    function selectStoredFont() {
        const family = settings.ui_fontFamily
        if (family === "") {
            fontSelector.currentIndex = 0
            return
        }
        const index = fontSelector.texts.indexOf(family)
        if (index > 0) {
            fontSelector.currentIndex = index
            return
        }
        console.warn("appSettings: kayitli yazi tipi sistemde yok, varsayilana donuluyor:", family)
        settings.ui_fontFamily = ""
        fontSelector.currentIndex = 0
    }

    onVisibleChanged: showStoredDigits()
    Component.onCompleted: {
        showStoredDigits()
        selectStoredFont()
    }

    Connections {
        target: page.viewModel
        function onFlashWriteCompleted() { flashDialog.showIfPageVisible() }
        function onLanguageChanged() { page.selectStoredFont() }
    }

    Flickable {
        id: scroller
        objectName: "appSettingsScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: settingsColumn.y + settingsColumn.height + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {
            policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        Column {
            id: settingsColumn
            objectName: "settingsColumn"
            x: 12
            y: 24
            width: page.columnWidth
            spacing: 20

            CustomCheckBox {
                objectName: "excitation10VCheckBox"
                width: parent.width
                indicatorWidth: 22
                font.pixelSize: page.labelSize
                text: qsTr("10V excitation enable")
                checked: page.settings.enable_10V
                onClicked: {
                    page.settings.enable_10V = checked
                    if (page.connected)
                        page.viewModel.notifyDeviceAbout10VChange()
                }
            }

            SettingRow {
                label: qsTr("Sensor excitation")
                Selector {
                    objectName: "sensorExcitationSelector"
                    texts: ["5V", "2.5V"]
                    currentIndex: page.settings.sensor_V
                    onActivated: (index) => {
                        page.settings.sensor_V = index
                        if (page.connected)
                            page.viewModel.notifyDeviceAboutSensorVoltageChange()
                    }
                }
            }

            SettingRow {
                label: qsTr("Sampling rate (sps):")
                Selector {
                    objectName: "samplingRateSelector"
                    texts: ["1000", "500", "200", "100", "50", "20", "4"]
                    currentIndex: page.settings.freq_sel
                    onActivated: (index) => {
                        page.settings.freq_sel = index
                        if (page.connected)
                            page.viewModel.notifyDeviceAboutFrequencyChange()
                    }
                }
            }

            SettingRow {
                label: qsTr("Significant digit:")
                controlWidth: Math.round(40 * Math.max(1, page.fontFactor))
                TextFieldNOX {
                    id: digitsField
                    objectName: "significantDigitField"
                    anchors.fill: parent
                    font.pixelSize: page.labelSize
                    topPadding: 0
                    bottomPadding: 0
                    horizontalAlignment: TextInput.AlignHCenter
                    verticalAlignment: TextInput.AlignVCenter
                    inputMask: "9"
                    onTextChanged: page.onDigitsEdited(text)
                }
            }

            SettingRow {
                label: qsTr("Language:")
                Selector {
                    objectName: "languageSelector"
                    // Each language is named in itself, never translated.
                    texts: ["English", "T\u00fcrk\u00e7e"]
                    currentIndex: page.settings.appLanguage
                    onActivated: (index) => {
                        page.settings.appLanguage = index
                        page.viewModel.requestToChangeLanguage()
                    }
                }
            }

            Item { width: 1; height: 10 - settingsColumn.spacing }

            SettingRow {
                label: qsTr("Theme:")
                Selector {
                    objectName: "themeSelector"
                    texts: [qsTr("Dark"), qsTr("Light")]
                    currentIndex: page.settings.ui_themeIndex
                    onActivated: (index) => page.settings.ui_themeIndex = index
                }
            }

            Column {
                width: parent.width
                spacing: 4
                Row {
                    spacing: 8
                    Text {
                        text: qsTr("Font size:")
                        color: Theme.textColor
                        font.pixelSize: page.labelSize
                    }
                    Text {
                        objectName: "fontSizeValue"
                        // The size in force, which a configuration file may have set beyond the slider's end.
                        text: Math.round(page.settings.ui_fontSizeMultiplier) + "%"
                        color: Theme.textColor
                        font.pixelSize: page.labelSize
                    }
                }
                Slider {
                    id: fontSizeSlider
                    objectName: "fontSizeSlider"
                    width: 180
                    from: 90
                    to: 120
                    stepSize: 10
                    snapMode: Slider.SnapAlways
                    value: page.settings.ui_fontSizeMultiplier
                    onMoved: page.settings.ui_fontSizeMultiplier = Math.round(value)
                }
            }

            SettingRow {
                label: qsTr("Font:")
                controlWidth: 220
                RenamableComboBox {
                    id: fontSelector
                    objectName: "fontSelector"
                    anchors.fill: parent
                    font.pixelSize: page.labelSize
                    popupMaxHeight: 320
                    texts: [qsTr("System default")].concat(page.viewModel.fontFamilies())
                    onActivated: (index) => page.settings.ui_fontFamily = index === 0 ? "" : texts[index]
                }
            }

            Column {
                width: parent.width
                spacing: 8
                Text {
                    objectName: "fontHint"
                    width: parent.width
                    text: qsTr("Font family takes full effect after restart")
                    wrapMode: Text.WordWrap
                    color: Theme.textColorHint
                    font.pixelSize: Math.round(11 * page.fontFactor)
                }
                ButtonNOX {
                    objectName: "resetFontButton"
                    width: 150
                    height: Math.round(36 * Math.max(1, page.fontFactor))
                    // Stays readable whatever family is chosen.
                    font.family: "Arial"
                    text: qsTr("Reset font")
                    onClicked: {
                        page.settings.ui_fontFamily = ""
                        page.settings.ui_fontSizeMultiplier = 100
                        page.selectStoredFont()
                    }
                }
            }

            ButtonNOX {
                objectName: "saveToPermanentMemoryButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(page.columnWidth, Math.round(240 * Math.max(1, page.fontFactor)))
                height: Math.round(44 * Math.max(1, page.fontFactor))
                text: qsTr("Save to permanent memory")
                enabled: page.connected
                onClicked: page.viewModel.requestToSaveToPermanentMemory()
            }
        }
    }

    FlashWriteDialog {
        id: flashDialog
        hostPage: page
    }
}
