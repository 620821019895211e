import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import ThemeModule 1.0
import Module_viewModelsUtility 1.0

ApplicationWindow {
    id: rootQmlWindow
    objectName: "rootQmlWindow"

    property string startPage: "analogInputs.qml"
    property MainWindowVM viewModel: appVMProvider.newMainWindowVM()
    property string appGUIVersion: viewModel.getGUIVersion()
    property int minWidth: 1200
    property int minHeight: 719
    property bool isDeviceConnected: viewModel.isDeviceConnected
    // The link reopens a lost port on its own: no Connect offer meanwhile (MainWindow::LinkState).
    readonly property bool isLinkReconnecting: viewModel.linkState === 3
    property bool isWindowEnabled: true
    property var stackViewRows: []
    property string overlayMessage: ""

    signal notifyPostProcessingAboutSelectedChannels(bool isSelected1, bool isSelected2, bool isSelected3,
                                                     bool isSelected4, bool isSelected5)
    signal notifyBackendAboutActivePage(string aNewPage)
    signal csvFileReadyToBeProcessed(string csvFilePath, string ch1Name, string ch2Name, string ch3Name,
                                     string ch4Name, bool isCh1Selected, bool isCh2Selected,
                                     bool isCh3Selected, bool isCh4Selected)

    width: minWidth
    height: minHeight
    minimumWidth: minWidth
    minimumHeight: minHeight
    visible: true
    visibility: Window.Maximized
    title: qsTr("KORVEX-4")
    color: Theme.backgroundColor
    font.pixelSize: Math.round(13 * viewModel.settingsManager().ui_fontSizeMultiplier / 100)

    // ---- page cache and navigation ---------------------------------------------------------

    function findPage(name) {
        for (let i = 0; i < stackViewRows.length; ++i) {
            if (stackViewRows[i] && stackViewRows[i].objectName === name)
                return stackViewRows[i]
        }
        return null
    }

    function loadRow(name) {
        const cached = findPage(name)
        if (cached)
            return cached
        const component = Qt.createComponent(name)
        if (component.status === Component.Ready) {
            const page = component.createObject(rootQmlWindow)
            if (page) {
                stackViewRows.push(page)
                console.log("Successfully loaded:", name)
                return page
            }
        }
        console.error("Failed to load component:", name)
        console.error("Error:", component.errorString())
        return null
    }

    // Calibration mode changes the device: with a recording running the user is asked first
    // and may stay where they are.
    function navigateToPage(name) {
        const question = name === "calibration.qml" && currentPageName() !== name
                         ? viewModel.runStopQuestion(qsTr("Calibration mode")) : ""
        if (question !== "") {
            askBeforeStoppingRecording(question, function() {
                viewModel.stopRecording()
                showPage(name)
            }, function() { synchroniseMenu() })
            return
        }
        showPage(name)
    }

    function askBeforeStoppingRecording(question, proceed, stay) {
        runStopDialog.question = question
        runStopDialog.proceed = proceed
        runStopDialog.stay = stay
        runStopDialog.open()
    }

    function showPage(name) {
        let page = findPage(name)
        if (!page)
            page = loadRow(name)
        if (!page)
            return
        if (stackView.currentItem && stackView.currentItem.objectName === page.objectName)
            return
        if (stackView.depth > 0)
            stackView.replace(null, page)
        else
            stackView.push(page)
    }

    function currentPageName() {
        return stackView.currentItem ? stackView.currentItem.objectName : ""
    }

    // The only place that tells the backend which page is shown.
    function synchroniseMenu() {
        const name = currentPageName()
        if (name === "")
            return
        for (let i = 0; i < menuModel.count; ++i) {
            const entry = menuModel.get(i)
            if (entry.subPage === name || entry.page === name) {
                menuList.currentIndex = i
                if (entry.subPage === name) {
                    menuList.expandedIndex = i
                    menuList.selectedSubPage = name
                }
                break
            }
        }
        rootQmlWindow.notifyBackendAboutActivePage(name)
    }

    onNotifyBackendAboutActivePage: function(aNewPage) {
        console.log("Current page --> " + aNewPage)
        viewModel.toggleMeasurementBackend(aNewPage === "measurements.qml")
        viewModel.toggleCalibrationBackend(aNewPage === "calibration.qml")
    }

    // The connection sequence raises the connection flag while the window is still blocked, so
    // the backend of the page already shown starts when the controller releases the window.
    onIsWindowEnabledChanged: {
        if (!isDeviceConnected)
            return
        const name = currentPageName()
        if (name === "measurements.qml")
            viewModel.toggleMeasurementBackend(true)
        else if (name === "calibration.qml")
            viewModel.toggleCalibrationBackend(true)
    }

    onClosing: function(close) {
        console.log("Closing the QML ApplicationWindow")
        close.accepted = false
        viewModel.initiateClosing()
    }

    Component.onCompleted: {
        Theme.settings = viewModel.settingsManager()
        addPluginsMenuEntry()
    }

    // Plug-ins with pages of their own get one menu entry above the hidden ones; without
    // them the menu stays as it is.
    property BroadcastingVM pluginsViewModel: appVMProvider.newBroadcastingVM()
    function addPluginsMenuEntry() {
        const names = pluginsViewModel.getPluginNames()
        if (!names.some(function(name) { return pluginsViewModel.getPluginEntryComponentByName(name) !== "" }))
            return
        let at = 0
        while (at < menuModel.count && !menuModel.get(at).hiddenEntry)
            ++at
        menuModel.insert(at, { category: QT_TR_NOOP("Plug-ins"), page: "plugins.qml", subName: "", subPage: "",
                               hiddenEntry: false })
    }

    Connections {
        target: rootQmlWindow.viewModel

        function onToggleWidgetInteraction(aShouldEnable, aDisplayMessage) {
            rootQmlWindow.isWindowEnabled = aShouldEnable
            rootQmlWindow.overlayMessage = aDisplayMessage
        }
        function onConfigurationProcessingCompleted() {
            if (rootQmlWindow.currentPageName() === "measurements.qml") {
                console.log("Restarting measurement after config processing completed...")
                rootQmlWindow.viewModel.toggleMeasurementBackend(false)
                rootQmlWindow.viewModel.toggleMeasurementBackend(true)
            }
        }
        function onRequestForChannelSelectionDialog(load_analog_ch1, load_analog_ch2, load_analog_ch3,
                                                    load_analog_ch4, load_encoder) {
            const present = [load_analog_ch1, load_analog_ch2, load_analog_ch3, load_analog_ch4]
            // Every recorded channel, or the choice made the last time this file was opened.
            const last = rootQmlWindow.viewModel.lastChannelChoice()
            const boxes = [channelCheckBox1, channelCheckBox2, channelCheckBox3, channelCheckBox4]
            for (let i = 0; i < 4; ++i) {
                boxes[i].enabled = present[i]
                boxes[i].checked = present[i] && (last.length === 4 ? last[i] : true)
            }
            encoderCheckBox.enabled = load_encoder
            channelSelectionDialog.nothingChosen = false
            channelSelectionDialog.open()
        }
        function onRequestToShowPostProcessingScreen() {
            rootQmlWindow.navigateToPage("postProcessing.qml")
        }
        function onRunQuestionAsked(aQuestion) {
            rootQmlWindow.askBeforeStoppingRecording(aQuestion,
                function() { rootQmlWindow.viewModel.answerRunQuestion(true) },
                function() { rootQmlWindow.viewModel.answerRunQuestion(false) })
        }
        function onShowNotice(aMessage) {
            noticeText.text = aMessage
            noticeBar.visible = true
            noticeTimer.restart()
        }
        function onShowWarningMessage(aTitle, aMessage) {
            warningDialog.title = aTitle
            warningDialogText.text = aMessage
            warningDialog.open()
        }
        function onCsvFileReadyToBeProcessed(csvFilePath, ch1Name, ch2Name, ch3Name, ch4Name,
                                             isCh1Selected, isCh2Selected, isCh3Selected, isCh4Selected) {
            console.log("Passing csv file info to postProcessing.qml")
            rootQmlWindow.csvFileReadyToBeProcessed(csvFilePath, ch1Name, ch2Name, ch3Name, ch4Name,
                                                    isCh1Selected, isCh2Selected, isCh3Selected, isCh4Selected)
        }
    }

    // ---- menu -------------------------------------------------------------------------------

    // Category texts are kept untranslated here and passed through qsTr() where shown, so a
    // language switch renames the entries at once.
    ListModel {
        id: menuModel
        ListElement { category: QT_TR_NOOP("Device Configuration"); page: ""; subName: QT_TR_NOOP("Analog Inputs"); subPage: "analogInputs.qml"; hiddenEntry: false }
        ListElement { category: QT_TR_NOOP("Measurements"); page: "measurements.qml"; subName: ""; subPage: ""; hiddenEntry: false }
        ListElement { category: QT_TR_NOOP("Recording"); page: "recordNOX.qml"; subName: ""; subPage: ""; hiddenEntry: false }
        ListElement { category: QT_TR_NOOP("Post-Processing"); page: "postProcessing.qml"; subName: ""; subPage: ""; hiddenEntry: false }
        ListElement { category: QT_TR_NOOP("Settings"); page: "appSettings.qml"; subName: ""; subPage: ""; hiddenEntry: false }
        ListElement { category: QT_TR_NOOP("Updates"); page: "updates.qml"; subName: ""; subPage: ""; hiddenEntry: false }
        ListElement { category: QT_TR_NOOP("About"); page: "about.qml"; subName: ""; subPage: ""; hiddenEntry: false }
        ListElement { category: QT_TR_NOOP("Calibration"); page: "calibration.qml"; subName: ""; subPage: ""; hiddenEntry: true }
    }

    Drawer {
        id: drawer
        objectName: "menuDrawer"
        width: 168
        height: rootQmlWindow.height
        edge: Qt.LeftEdge
        modal: false
        interactive: false
        dim: false
        closePolicy: Popup.NoAutoClose
        position: 1.0
        visible: true
        enter: Transition {}
        exit: Transition {}
        padding: 0

        // The entries' own colour, so that the list and the buttons below are one panel in both themes.
        background: Rectangle { color: Theme.menuBackground }

        ListView {
            id: menuList
            objectName: "menuList"

            property int expandedIndex: -1
            property string selectedSubPage: ""

            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: bottomArea.top
            interactive: false
            clip: true
            currentIndex: -1
            model: menuModel

            // At most one entry is expanded: the current one.
            onCurrentIndexChanged: {
                if (expandedIndex !== currentIndex)
                    expandedIndex = -1
            }

            delegate: Column {
                id: entryColumn
                required property int index
                required property string category
                required property string page
                required property string subName
                required property string subPage
                required property bool hiddenEntry
                readonly property bool isCurrent: ListView.isCurrentItem
                readonly property bool hasSubEntry: subPage !== ""
                readonly property bool isExpanded: menuList.expandedIndex === index

                width: menuList.width

                Rectangle {
                    id: entryRow
                    objectName: "menu_" + (entryColumn.page !== "" ? entryColumn.page : "deviceConfiguration")
                    width: parent.width
                    // Taller only when large fonts wrap the text onto a second line.
                    height: Math.max(50, entryText.implicitHeight + 8)
                    // The hidden entry takes the drawer's own colour, so no bar shows in either theme.
                    color: entryColumn.isCurrent ? Theme.menuSelected
                                                 : entryColumn.hiddenEntry ? Theme.menuBackground
                                                 : entryMouse.containsMouse ? Theme.menuHover : Theme.menuBackground

                    Rectangle {
                        visible: entryColumn.isCurrent
                        width: 1
                        height: parent.height
                        anchors.left: parent.left
                        color: Theme.textColor
                    }

                    Text {
                        id: entryText
                        objectName: entryRow.objectName + "_text"
                        anchors.left: parent.left
                        anchors.leftMargin: 8
                        anchors.right: parent.right
                        anchors.rightMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr(entryColumn.category)
                        color: entryColumn.hiddenEntry ? "transparent" : Theme.textColor
                        font.pixelSize: rootQmlWindow.font.pixelSize
                        wrapMode: Text.WordWrap
                    }

                    MouseArea {
                        id: entryMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            const wasExpanded = entryColumn.isExpanded
                            menuList.currentIndex = entryColumn.index
                            if (entryColumn.hasSubEntry) {
                                menuList.expandedIndex = wasExpanded ? -1 : entryColumn.index
                                // Opening the entry opens its first page too.
                                if (!wasExpanded) {
                                    menuList.selectedSubPage = entryColumn.subPage
                                    rootQmlWindow.navigateToPage(entryColumn.subPage)
                                }
                            } else if (entryColumn.page !== "") {
                                rootQmlWindow.navigateToPage(entryColumn.page)
                            }
                        }
                    }
                }

                Rectangle {
                    id: subEntryRow
                    objectName: "menu_" + entryColumn.subPage
                    visible: entryColumn.hasSubEntry && entryColumn.isExpanded
                    width: 168
                    height: visible ? Math.max(40, subEntryText.implicitHeight + 8) : 0
                    color: subMouse.containsMouse ? Theme.menuSubItemHover : Theme.menuSubItem
                    border.width: menuList.selectedSubPage === entryColumn.subPage ? 1 : 0
                    border.color: Theme.textColor

                    Text {
                        id: subEntryText
                        objectName: subEntryRow.objectName + "_text"
                        anchors.left: parent.left
                        anchors.leftMargin: 20
                        anchors.right: parent.right
                        anchors.rightMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr(entryColumn.subName)
                        color: Theme.textColor
                        font.pixelSize: rootQmlWindow.font.pixelSize
                        wrapMode: Text.WordWrap
                    }

                    MouseArea {
                        id: subMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            menuList.selectedSubPage = entryColumn.subPage
                            rootQmlWindow.navigateToPage(entryColumn.subPage)
                        }
                    }
                }
            }
        }

        Item {
            id: bottomArea
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 120

            Rectangle {
                id: upperSeparator
                anchors.bottom: fileButtonsRow.top
                anchors.bottomMargin: 10
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width * 0.8
                height: 1
                color: Theme.borderColor
            }

            Row {
                id: fileButtonsRow
                anchors.bottom: lowerSeparator.top
                anchors.bottomMargin: 10
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8

                Repeater {
                    model: [
                        { name: "openCsvButton", icon: "qrc:/My_resource/Files/open-file-icon.png",
                          tip: QT_TR_NOOP("Open measurement file") },
                        { name: "saveConfigButton", icon: "qrc:/My_resource/Files/Save as.ico",
                          tip: QT_TR_NOOP("Save configuration to file") },
                        { name: "loadConfigButton", icon: "qrc:/My_resource/Files/drop-128.png",
                          tip: QT_TR_NOOP("Load configuration from file") }
                    ]
                    delegate: Button {
                        id: fileButton
                        required property var modelData
                        required property int index
                        objectName: modelData.name
                        width: 40
                        height: 40
                        hoverEnabled: true
                        padding: 0
                        background: Rectangle {
                            radius: 6
                            color: fileButton.hovered ? Theme.menuHover : Theme.menuBackground
                            border.width: 1
                            border.color: Theme.borderColor
                        }
                        contentItem: Image {
                            source: fileButton.modelData.icon
                            fillMode: Image.PreserveAspectFit
                            sourceSize.width: 64
                            sourceSize.height: 64
                            scale: 0.80
                        }
                        ToolTipNOX {
                            visible: fileButton.hovered
                            text: qsTr(fileButton.modelData.tip)
                        }
                        onClicked: {
                            if (index === 0)
                                openCsvDialog.open()
                            else if (index === 1)
                                saveConfigDialog.open()
                            else
                                loadConfigDialog.open()
                        }
                    }
                }
            }

            Text {
                id: linkStateLabel
                objectName: "linkStateLabel"
                anchors.bottom: connectButton.top
                anchors.bottomMargin: 6
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width * 0.9
                visible: text !== ""
                text: rootQmlWindow.viewModel.linkStateText
                color: "#E0A030"
                font.pixelSize: rootQmlWindow.font.pixelSize * 0.9
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }

            Rectangle {
                id: lowerSeparator
                anchors.bottom: linkStateLabel.visible ? linkStateLabel.top : connectButton.top
                anchors.bottomMargin: 10
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width * 0.8
                height: 1
                color: Theme.borderColor
            }

            Button {
                id: connectButton
                objectName: "connectButton"
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 10
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width * 0.8
                // Large fonts wrap a long label ("Bağlantıyı Kes") rather than cut it.
                height: Math.max(30, contentItem.implicitHeight + 8)
                leftPadding: 2
                rightPadding: 2
                readonly property bool offersDisconnect: rootQmlWindow.isDeviceConnected || rootQmlWindow.isLinkReconnecting
                text: offersDisconnect ? qsTr("Disconnect") : qsTr("Connect")
                background: Rectangle {
                    radius: 12
                    color: connectButton.offersDisconnect ? "red" : "#1F9B5D"
                    opacity: connectButton.down ? 0.8 : 1.0
                }
                contentItem: Text {
                    text: connectButton.text
                    color: Theme.buttonText
                    font.pixelSize: rootQmlWindow.font.pixelSize
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.WordWrap
                }
                onClicked: {
                    if (connectButton.offersDisconnect) {
                        console.log("Clicked on Disconnect button.")
                        disconnectDialog.open()
                    } else {
                        console.log("Clicked on Connect button.")
                        connectDialog.open()
                    }
                }
            }
        }
    }

    // ---- short notices: what was loaded or written, and where ---------------------------------
    Rectangle {
        id: noticeBar
        objectName: "noticeBar"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: stackView.horizontalCenter
        anchors.bottomMargin: 12
        z: 20
        visible: false
        width: Math.min(noticeText.implicitWidth + 32, stackView.width - 40)
        height: noticeText.implicitHeight + 16
        radius: 4
        color: Theme.panelBackground
        border.color: Theme.inputBorder
        Text {
            id: noticeText
            objectName: "noticeText"
            anchors.centerIn: parent
            width: parent.width - 32
            color: Theme.textColor
            font.pixelSize: rootQmlWindow.font.pixelSize
            wrapMode: Text.WrapAnywhere
            horizontalAlignment: Text.AlignHCenter
        }
        MouseArea {
            anchors.fill: parent
            onClicked: noticeBar.visible = false
        }
        Timer {
            id: noticeTimer
            interval: 8000
            onTriggered: noticeBar.visible = false
        }
    }

    // ---- pages ------------------------------------------------------------------------------

    StackView {
        id: stackView
        objectName: "stackView"
        anchors.fill: parent
        anchors.leftMargin: drawer.width
        initialItem: rootQmlWindow.loadRow(rootQmlWindow.startPage)

        pushEnter: Transition {}
        pushExit: Transition {}
        popEnter: Transition {}
        popExit: Transition {}
        replaceEnter: Transition {}
        replaceExit: Transition {}

        onCurrentItemChanged: rootQmlWindow.synchroniseMenu()

        Component.onCompleted: {
            if (rootQmlWindow.startPage === "analogInputs.qml") {
                Qt.callLater(function() {
                    for (let i = 0; i < menuModel.count; ++i) {
                        const entry = menuModel.get(i)
                        if (entry.page === "" && qsTr(entry.category) === qsTr("Device Configuration")) {
                            menuList.currentIndex = i
                            menuList.expandedIndex = i
                            break
                        }
                    }
                })
            }
        }
    }

    // ---- dialogs ------------------------------------------------------------------------------

    component ChoiceDialog: Dialog {
        id: choiceDialog
        width: 400
        height: 250
        modal: true
        anchors.centerIn: Overlay.overlay
        closePolicy: Popup.CloseOnEscape
        focus: true
        Overlay.modal: Rectangle { color: Theme.overlayColor }
        background: Rectangle {
            color: Theme.panelBackground
            border.color: Theme.borderColor
            radius: 4
        }
        header: Label {
            text: choiceDialog.title
            color: Theme.textColor
            font.pixelSize: Math.round(18 * Theme.fontSizeMultiplier)
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            leftPadding: 12
            rightPadding: 12
            topPadding: 20
            bottomPadding: 10
        }
    }

    ChoiceDialog {
        id: connectDialog
        objectName: "connectDialog"
        title: qsTr("Choose connection type")
        // Taller than the others: each choice says what it does.
        height: Math.max(250, implicitHeight)

        Column {
            width: parent.width
            spacing: 8
            ButtonNOX {
                objectName: "downloadButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 260
                text: qsTr("Download from device")
                onClicked: {
                    console.log("Downloading configuration from device.")
                    connectDialog.close()
                    rootQmlWindow.viewModel.connectToDevice(1)
                }
            }
            Text {
                objectName: "downloadExplanation"
                width: parent.width
                text: qsTr("Reads the device's configuration into this program; the settings shown here are replaced.")
                color: Theme.textColorHint
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: Math.round(12 * Theme.fontSizeMultiplier)
            }
            Item { width: 1; height: 8 }
            ButtonNOX {
                objectName: "uploadButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 260
                text: qsTr("Upload to device")
                onClicked: {
                    connectDialog.close()
                    uploadConfirmDialog.open()
                }
            }
            Text {
                objectName: "uploadExplanation"
                width: parent.width
                text: qsTr("Writes this computer's configuration into the device; the device's settings are replaced.")
                color: Theme.textColorHint
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: Math.round(12 * Theme.fontSizeMultiplier)
            }
        }
    }

    // An upload overwrites what the device holds: asked once more, with what it replaces.
    ChoiceDialog {
        id: uploadConfirmDialog
        objectName: "uploadConfirmDialog"
        title: qsTr("Upload to device")
        height: implicitHeight

        Column {
            width: parent.width
            spacing: 16
            Text {
                objectName: "uploadConfirmText"
                width: parent.width
                text: qsTr("The device's settings will be overwritten with the configuration of this computer (the settings this program shows). Upload now?")
                color: Theme.textColor
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: rootQmlWindow.font.pixelSize
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16
                ButtonNOX {
                    objectName: "uploadCancelButton"
                    width: 140
                    text: qsTr("Cancel")
                    onClicked: uploadConfirmDialog.close()
                }
                ButtonNOX {
                    objectName: "uploadConfirmButton"
                    width: 140
                    text: qsTr("Upload")
                    onClicked: {
                        console.log("Uploading configuration to device.")
                        uploadConfirmDialog.close()
                        rootQmlWindow.viewModel.connectToDevice(2)
                    }
                }
            }
        }
    }

    ChoiceDialog {
        id: disconnectDialog
        objectName: "disconnectDialog"
        title: qsTr("Disconnect from device")

        Text {
            objectName: "disconnectRecordingText"
            anchors.top: parent.top
            width: parent.width
            visible: rootQmlWindow.viewModel.isRecordingInProgress
            text: qsTr("A recording is running and will be closed.")
            color: Theme.warningText
            font.pixelSize: rootQmlWindow.font.pixelSize
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        Row {
            anchors.centerIn: parent
            spacing: 16
            ButtonNOX {
                objectName: "disconnectCancelButton"
                width: 140
                text: qsTr("Cancel")
                onClicked: disconnectDialog.close()
            }
            ButtonNOX {
                objectName: "disconnectConfirmButton"
                width: 140
                text: qsTr("Confirm")
                onClicked: {
                    console.log("Disconnecting from the device.")
                    disconnectDialog.close()
                    rootQmlWindow.viewModel.disconnectFromDevice()
                }
            }
        }
    }

    // Asked before an action that would stop the running recording; staying changes nothing.
    ChoiceDialog {
        id: runStopDialog
        objectName: "runStopDialog"
        property string question: ""
        property var proceed: null
        property var stay: null
        title: qsTr("Recording")

        Text {
            objectName: "runStopQuestion"
            anchors.top: parent.top
            width: parent.width
            text: runStopDialog.question
            color: Theme.warningText
            font.pixelSize: rootQmlWindow.font.pixelSize
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Row {
            anchors.centerIn: parent
            spacing: 16
            ButtonNOX {
                objectName: "runStopStayButton"
                width: 140
                text: qsTr("Stay")
                onClicked: {
                    const stay = runStopDialog.stay
                    runStopDialog.close()
                    if (stay)
                        stay()
                }
            }
            ButtonNOX {
                objectName: "runStopConfirmButton"
                width: 200
                text: qsTr("Stop the recording")
                onClicked: {
                    const proceed = runStopDialog.proceed
                    runStopDialog.close()
                    if (proceed)
                        proceed()
                }
            }
        }
        onRejected: {
            if (stay)
                stay()
        }
    }

    FileChooser {
        id: saveConfigDialog
        objectName: "saveConfigDialog"
        configurationFilesOnly: true
        // The dialog's texts follow the font size setting.
        fontPixelSize: Math.round(13 * Theme.fontSizeMultiplier)
        title: qsTr("Save Configuration")
        mode: FileChooser.SaveFile
        currentFolder: rootQmlWindow.viewModel.getConfigurationFolderPath()
        nameFilters: [qsTr("INI files (*.ini)")]
        onAccepted: rootQmlWindow.viewModel.saveConfiguration(selectedFile.toString())
    }

    FileChooser {
        id: loadConfigDialog
        objectName: "loadConfigDialog"
        configurationFilesOnly: true
        // The dialog's texts follow the font size setting.
        fontPixelSize: Math.round(13 * Theme.fontSizeMultiplier)
        title: qsTr("Load Configuration")
        mode: FileChooser.OpenFile
        currentFolder: rootQmlWindow.viewModel.getConfigurationFolderPath()
        nameFilters: [qsTr("INI files (*.ini)")]
        onAccepted: rootQmlWindow.viewModel.loadConfiguration(selectedFile.toString())
    }

    FileChooser {
        id: openCsvDialog
        objectName: "openCsvDialog"
        // The dialog's texts follow the font size setting.
        fontPixelSize: Math.round(13 * Theme.fontSizeMultiplier)
        title: qsTr("Open CSV File")
        mode: FileChooser.OpenFile
        currentFolder: rootQmlWindow.viewModel.getDataFolderPath()
        nameFilters: [qsTr("CSV files (*.csv)")]
        onAccepted: rootQmlWindow.viewModel.openCSVFile(selectedFile.toString())
    }

    Dialog {
        id: channelSelectionDialog
        objectName: "channelSelectionDialog"
        title: qsTr("Select channels to load")
        modal: true
        anchors.centerIn: Overlay.overlay
        width: 360
        closePolicy: Popup.NoAutoClose
        Overlay.modal: Rectangle { color: Theme.overlayColor }
        background: Rectangle {
            color: Theme.panelBackground
            border.color: Theme.borderColor
            radius: 4
        }
        header: Label {
            text: channelSelectionDialog.title
            color: Theme.textColor
            font.pixelSize: Math.round(18 * Theme.fontSizeMultiplier)
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            leftPadding: 12
            rightPadding: 12
            topPadding: 20
            bottomPadding: 10
        }

        // OK was pressed with no channel ticked: the dialog says so and stays.
        property bool nothingChosen: false
        readonly property bool anyChosen: channelCheckBox1.checked || channelCheckBox2.checked
                                          || channelCheckBox3.checked || channelCheckBox4.checked

        function uncheckChannels() {
            channelCheckBox1.checked = false
            channelCheckBox2.checked = false
            channelCheckBox3.checked = false
            channelCheckBox4.checked = false
        }

        Column {
            spacing: 8
            anchors.horizontalCenter: parent.horizontalCenter
            CustomCheckBox { id: channelCheckBox1; objectName: "channelCheckBox1"; text: qsTr("Channel 1") }
            CustomCheckBox { id: channelCheckBox2; objectName: "channelCheckBox2"; text: qsTr("Channel 2") }
            CustomCheckBox { id: channelCheckBox3; objectName: "channelCheckBox3"; text: qsTr("Channel 3") }
            CustomCheckBox { id: channelCheckBox4; objectName: "channelCheckBox4"; text: qsTr("Channel 4") }
            CustomCheckBox { id: encoderCheckBox; objectName: "encoderCheckBox"; text: qsTr("Encoder"); visible: false }
            Text {
                objectName: "nothingChosenText"
                visible: channelSelectionDialog.nothingChosen && !channelSelectionDialog.anyChosen
                width: 300
                text: channelCheckBox1.enabled || channelCheckBox2.enabled || channelCheckBox3.enabled
                      || channelCheckBox4.enabled ? qsTr("Tick at least one channel to load.")
                                                  : qsTr("The file holds no channel values to load.")
                color: Theme.warningText
                wrapMode: Text.WordWrap
                font.pixelSize: rootQmlWindow.font.pixelSize
            }
            Row {
                spacing: 16
                ButtonNOX {
                    objectName: "channelDialogOkButton"
                    width: 120
                    text: qsTr("OK")
                    onClicked: {
                        if (channelSelectionDialog.anyChosen)
                            channelSelectionDialog.accept()
                        else
                            channelSelectionDialog.nothingChosen = true
                    }
                }
                ButtonNOX {
                    objectName: "channelDialogCancelButton"
                    width: 120
                    text: qsTr("Cancel")
                    onClicked: channelSelectionDialog.reject()
                }
            }
        }

        onRejected: {
            console.log("Dialog rejected")
            close()
            rootQmlWindow.viewModel.handleChannelSelectionResult(false)
            uncheckChannels()
        }
        onAccepted: {
            console.log("Dialog accepted")
            close()
            rootQmlWindow.viewModel.setSelectedChannels(channelCheckBox1.checked, channelCheckBox2.checked,
                                                        channelCheckBox3.checked, channelCheckBox4.checked,
                                                        encoderCheckBox.checked)
            rootQmlWindow.viewModel.handleChannelSelectionResult(true)
            rootQmlWindow.notifyPostProcessingAboutSelectedChannels(channelCheckBox1.checked, channelCheckBox2.checked,
                                                                   channelCheckBox3.checked, channelCheckBox4.checked,
                                                                   encoderCheckBox.checked)
            uncheckChannels()
        }
    }

    // Blocks the whole window while the controller is busy.
    Popup {
        id: windowOverlay
        objectName: "windowOverlay"
        x: 0
        y: 0
        z: 3
        width: rootQmlWindow.width
        height: rootQmlWindow.height
        modal: true
        dim: false
        closePolicy: Popup.NoAutoClose
        visible: !rootQmlWindow.isWindowEnabled
        padding: 0
        background: Rectangle {
            color: Theme.backgroundColor
            opacity: 0.85
        }
        contentItem: Item {
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                hoverEnabled: true
                onWheel: function(wheel) { wheel.accepted = true }
            }
            Text {
                objectName: "overlayText"
                anchors.centerIn: parent
                width: parent.width * 0.9
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: rootQmlWindow.overlayMessage
                color: Theme.textColor
                font.pixelSize: 26
            }
        }
    }

    // 470 by 200 at least; wider and taller as its text needs (a long file name breaks anywhere),
    // within the window, where a longer text scrolls.
    Dialog {
        id: warningDialog
        objectName: "warningDialog"
        readonly property int minimumWidth: 470
        readonly property int minimumHeight: 200
        width: Math.min(Math.max(minimumWidth, warningDialogText.implicitWidth + 50 + 16 + leftPadding + rightPadding + 2),
                        Math.max(minimumWidth, rootQmlWindow.width * 0.8))
        height: Math.min(Math.max(minimumHeight, implicitHeight), rootQmlWindow.height - 40)
        z: 4
        modal: true
        focus: true
        anchors.centerIn: Overlay.overlay
        closePolicy: Popup.NoAutoClose
        Overlay.modal: Rectangle { color: "transparent" }
        background: Rectangle {
            color: Theme.panelBackground
            border.color: Theme.borderColor
            radius: 4
        }
        header: Label {
            objectName: "warningDialogTitle"
            text: warningDialog.title
            color: Theme.textColor
            font.pixelSize: 18
            font.bold: true
            leftPadding: 16
            topPadding: 12
        }

        onOpened: rootQmlWindow.isWindowEnabled = false
        onClosed: rootQmlWindow.isWindowEnabled = true

        Item {
            anchors.fill: parent
            implicitHeight: Math.max(warningIcon.height, warningDialogText.implicitHeight) + 12 + warningOkButton.height
            Image {
                id: warningIcon
                source: "qrc:/My_resource/Files/noEntry.svg"
                width: 50
                height: 50
                sourceSize.width: 50
                sourceSize.height: 50
                anchors.left: parent.left
                anchors.top: parent.top
                // Without an SVG decoder the bitmap copy of the same picture stands in.
                onStatusChanged: if (status === Image.Error) source = "qrc:/images/noEntry.png"
            }
            Flickable {
                id: warningTextArea
                anchors.left: warningIcon.right
                anchors.leftMargin: 16
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: warningOkButton.top
                anchors.bottomMargin: 12
                clip: true
                contentHeight: warningDialogText.height
                boundsBehavior: Flickable.StopAtBounds
                ScrollIndicator.vertical: ScrollIndicator {}
                Text {
                    id: warningDialogText
                    objectName: "warningDialogText"
                    width: warningTextArea.width
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    color: Theme.textColor
                    font.pixelSize: 16
                }
            }
            ButtonNOX {
                id: warningOkButton
                objectName: "warningDialogOkButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                width: 100
                height: 36
                text: qsTr("OK")
                onClicked: warningDialog.close()
            }
        }
    }

    // A recording dropped on the window opens as the "Open measurement file" button opens it.
    DropArea {
        objectName: "recordingDropArea"
        anchors.fill: parent
        onEntered: function(drag) { drag.accepted = drag.hasUrls }
        onDropped: function(drop) {
            if (!drop.hasUrls || drop.urls.length === 0)
                return
            drop.accept(Qt.CopyAction)
            rootQmlWindow.viewModel.openCSVFile(drop.urls[0].toString())
        }
    }
}
