pragma Singleton
import QtQuick

// Colour palettes and font scaling shared by every page. The main window injects the
// settings store once it is complete; from then on theme, font size and font family
// follow the store live.
QtObject {
    id: theme

    property var settings: null
    property int themeIndex: 0
    property real fontSizeMultiplier: 1.0
    property string fontFamily: ""

    readonly property bool isLight: themeIndex === 1

    readonly property color backgroundColor: isLight ? "#F0F1F3" : "#2E2F30"
    readonly property color panelBackground: isLight ? "#FFFFFF" : "#404142"
    readonly property color textColor: isLight ? "#1A1A1A" : "#FFFFFF"
    readonly property color textColorSecondary: isLight ? "#5A5A5A" : "#808080"
    readonly property color textColorDisabled: isLight ? "#9E9E9E" : "#666666"
    readonly property color textColorHint: isLight ? "#5A5A5A" : "#B0B0B0"
    readonly property color borderColor: isLight ? "#C9CCD0" : "#626364"
    readonly property color borderColorLight: isLight ? "#B5B9BE" : "#606060"
    readonly property color inputBackground: "#FFFFFF"
    readonly property color inputText: isLight ? "#1A1A1A" : "#000000"
    readonly property color inputBorder: isLight ? "#9AA0A6" : "#808080"
    readonly property color comboHighlight: "#dddedf"
    readonly property color buttonBackground: "#0168B8"
    readonly property color buttonText: "#FFFFFF"
    readonly property color disabledBorder: "#bdbebf"
    readonly property color overlayColor: isLight ? "#EEF0F1F3" : "#EE2E2F30"
    readonly property color menuBackground: isLight ? "#E4E7EA" : "#404142"
    readonly property color menuSelected: isLight ? "#CBD1D8" : "#212222"
    readonly property color menuSubItem: isLight ? "#EDEFF2" : "#323334"
    readonly property color menuHover: isLight ? "#D6DADF" : "#606263"
    readonly property color menuSubItemHover: isLight ? "#DFE3E8" : "#4B4C4E"
    readonly property color infoBackground: isLight ? "#E8EDF2" : "#5A6675"
    readonly property color servicePanel: isLight ? "#F2F3F5" : "#242526"
    readonly property color servicePanelBorder: isLight ? "#C9CCD0" : "#3E3F40"
    readonly property color warningText: isLight ? "#B9530E" : "#E67E22"
    readonly property color linkText: isLight ? "#0B5CAB" : "lightblue"
    readonly property color chSeries1: isLight ? "#B58900" : "#ffff00"
    readonly property color chSeries2: isLight ? "#C0392B" : "#ff0000"
    readonly property color chSeries3: isLight ? "#1E8449" : "#00ff00"
    readonly property color chSeries4: isLight ? "#0E7490" : "#00ffff"

    function readFontSizeMultiplier() {
        if (settings && settings.ui_fontSizeMultiplier !== undefined)
            fontSizeMultiplier = settings.ui_fontSizeMultiplier / 100
    }
    function readFontFamily() {
        if (settings && settings.ui_fontFamily !== undefined)
            fontFamily = settings.ui_fontFamily
    }
    function readThemeIndex() {
        if (settings && settings.ui_themeIndex !== undefined)
            themeIndex = settings.ui_themeIndex
    }

    onSettingsChanged: {
        if (!settings) {
            console.warn("Theme: settings NULL enjekte edildi - tema/font ayarlari izlenmeyecek")
            return
        }
        console.info("Theme: Settings injected")
        readFontSizeMultiplier()
        readFontFamily()
        readThemeIndex()
    }

    property Connections settingsConnections: Connections {
        target: theme.settings
        ignoreUnknownSignals: true
        function onUi_fontSizeMultiplierChanged() { theme.readFontSizeMultiplier() }
        function onUi_fontFamilyChanged() { theme.readFontFamily() }
        function onUi_themeIndexChanged() { theme.readThemeIndex() }
    }

    Component.onCompleted: console.info("Theme singleton loaded")
}
