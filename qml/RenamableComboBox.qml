import QtQuick
import QtQuick.Controls.Basic

// Selector over a list of texts that may be renamed without moving its choice: a language
// switch or relabelled entries keep the current index (see TextListModel).
ComboBoxNOX {
    id: control

    property var texts: []

    textRole: "text"
    model: TextListModel { texts: control.texts }
}
