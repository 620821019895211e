pragma Singleton
import QtQuick

QtObject {
    property int themeIndex: 0
}
