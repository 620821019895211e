import QtQuick
import QtQuick.Controls.Basic
import ThemeModule 1.0

// Push button of the pages: optional icon beside a bold text, tool tip on hover.
Button {
    id: control

    property url imgSource: ""
    property bool toolTipVisible: false
    property string toolTipText: ""
    property color backgroundColor: Theme.buttonBackground

    // The width that shows the label without cutting a word: a word does not break onto a line
    // of its own, so a narrower button draws it past its edge.
    readonly property int wholeWordsWidth: Math.ceil(wordsProbe.contentWidth) + leftPadding + rightPadding
                                           + (icon.visible ? icon.width + contentRow.spacing : 0)

    hoverEnabled: true
    scale: control.enabled && control.pressed ? 0.96 : 1.0

    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 40
        radius: 4
        color: control.hovered && control.enabled ? Qt.lighter(control.backgroundColor, 1.5)
                                                  : control.backgroundColor
        opacity: control.enabled ? 1.0 : 0.3
    }

    contentItem: Item {
        implicitWidth: contentRow.implicitWidth
        implicitHeight: contentRow.implicitHeight
        Row {
            id: contentRow
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            spacing: 6

            Image {
                id: icon
                visible: control.imgSource.toString() !== ""
                source: control.imgSource
                width: 22
                height: 22
                sourceSize.width: 22
                sourceSize.height: 22
                fillMode: Image.PreserveAspectFit
                anchors.verticalCenter: parent.verticalCenter
                opacity: control.enabled ? 1.0 : 0.4
            }

            Text {
                id: label
                objectName: "buttonLabel"
                visible: control.text !== ""
                text: control.text
                width: Math.min(implicitWidth,
                                control.availableWidth - (icon.visible ? icon.width + contentRow.spacing : 0))
                anchors.verticalCenter: parent.verticalCenter
                font.bold: true
                font.family: control.font.family
                font.pixelSize: Math.round(14 * Theme.fontSizeMultiplier)
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: control.enabled ? Theme.buttonText : Theme.textColorSecondary
            }
        }
    }

    Text {
        id: wordsProbe
        visible: false
        text: control.text.replace(/\s+/g, "\n")
        font: label.font
    }

    ToolTipNOX {
        visible: control.toolTipVisible && control.hovered && control.toolTipText !== ""
        text: control.toolTipText
    }
}
