import QtQuick
import QtQuick.Controls.Basic
import ThemeModule 1.0

// Tool tip in the colours of the theme, shown shortly after the pointer rests.
ToolTip {
    id: control
    visible: false
    delay: 125

    contentItem: Text {
        text: control.text
        font: control.font
        color: Theme.textColor
        wrapMode: Text.WordWrap
    }

    background: Rectangle {
        color: Theme.backgroundColor
        border.color: Theme.borderColor
        border.width: 1
        radius: 2
    }
}
