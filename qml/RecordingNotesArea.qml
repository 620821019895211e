import QtQuick
import QtQuick.Controls.Basic
import ThemeModule 1.0

// The notes of the next recording. Every page that starts recordings shows the same text (the
// view model keeps it), cut at the view model's limit while typing, and kept after a recording
// until the user clears it.
ScrollView {
    id: notesView

    // A view model with recordingNotes and noteLimit.
    required property var viewModel
    property alias textArea: notesArea
    property real fontFactor: Theme.fontSizeMultiplier

    background: Rectangle {
        color: Theme.inputBackground
        border.width: 1
        border.color: Theme.inputBorder
        radius: 2
    }

    TextArea {
        id: notesArea
        objectName: "notesArea"
        wrapMode: TextEdit.Wrap
        color: Theme.inputText
        font.pixelSize: Math.round(13 * notesView.fontFactor)
        background: null
        text: notesView.viewModel.recordingNotes
        onTextChanged: {
            if (length > notesView.viewModel.noteLimit) {
                const cursor = Math.min(cursorPosition, notesView.viewModel.noteLimit)
                text = text.substring(0, notesView.viewModel.noteLimit)
                cursorPosition = cursor
            }
            if (text !== notesView.viewModel.recordingNotes)
                notesView.viewModel.recordingNotes = text
        }
        // Typing replaces the binding above; the other page's edits and a clear still arrive.
        Connections {
            target: notesView.viewModel
            function onRecordingNotesChanged() {
                if (notesArea.text !== notesView.viewModel.recordingNotes)
                    notesArea.text = notesView.viewModel.recordingNotes
            }
        }
    }
}
