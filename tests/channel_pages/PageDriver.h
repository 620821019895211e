#pragma once

#include "ui/UiHarness.h"

#include <QByteArray>
#include <QList>
#include <QQuickItem>
#include <QString>

// Drives the configuration pages of the running interface as a user does: picks selector
// entries from their pop-up lists, types into fields, and reads what the device was sent.
class PageDriver
{
public:
    explicit PageDriver(UiHarness& aUi) : m_ui(aUi) {}

    // Opens the selector's list and clicks the entry aIndex.
    bool pick(const QString& aSelectorName, int aIndex);
    // Clicks into the field, clears it when asked and types aText key by key.
    bool type(const QString& aFieldName, const QString& aText, bool aClearFirst);

    QString text(const QString& aObjectName) const;
    int currentIndex(const QString& aSelectorName) const;
    QString displayText(const QString& aSelectorName) const;
    // The texts of a selector's entries, in order.
    QStringList entries(const QString& aSelectorName) const;

    // The first item named aObjectName in the visual item tree below aRoot (pop-ups included,
    // as their items hang below the window's overlay).
    static QQuickItem* itemIn(QQuickItem* aRoot, const QString& aObjectName);

    // The frames among aFrames with opcode aOpcode.
    static QList<QByteArray> withOpcode(const QList<QByteArray>& aFrames, quint8 aOpcode);
    // A command frame: opcode, channel mask, three zero bytes and the value.
    static QByteArray frame(quint8 aOpcode, quint8 aMask, quint8 aValue);
    // A command frame that carries the float aValue in its last four bytes.
    static QByteArray floatFrame(quint8 aOpcode, quint8 aMask, float aValue);

private:
    UiHarness& m_ui;
};
