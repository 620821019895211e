<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>updates</name>
    <message>
        <source>Update Firmware</source>
        <translation>Yazılımı Güncelle</translation>
    </message>
    <message>
        <source>Choose Firmware Update File</source>
        <translation>Yazılım Güncelleme Dosyasını Seçin</translation>
    </message>
    <message>
        <source>%1 of %2 bytes written (%3 %)</source>
        <translation>%1 / %2 bayt yazıldı (%%3)</translation>
    </message>
    <message>
        <source>Firmware update program not installed.
Please run installer again.</source>
        <translation>Yazılım güncelleme programı yüklü değil.
Lütfen kurulumu yeniden çalıştırın.</translation>
    </message>
    <message>
        <source>Connect a device to update its firmware.</source>
        <translation>Yazılımını güncellemek için bir cihaz bağlayın.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Tamam</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Warning!</source>
        <translation>Uyarı!</translation>
    </message>
    <message>
        <source>Firmware update program not installed.
Please run installer again.</source>
        <translation>Yazılım güncelleme programı yüklü değil.
Lütfen kurulumu yeniden çalıştırın.</translation>
    </message>
    <message>
        <source>Firmware update is in progress. Please wait.</source>
        <translation>Yazılım güncellemesi sürüyor. Lütfen bekleyin.</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Bilgi</translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation>Yazılım Güncelleme</translation>
    </message>
    <message>
        <source>The firmware update program stopped unexpectedly.
The device is waiting in its boot loader: switch it off and on again, then connect and update again.</source>
        <translation>Yazılım güncelleme programı beklenmedik şekilde durdu.
Cihaz önyükleyicisinde bekliyor: cihazı kapatıp yeniden açın, ardından bağlanıp yeniden güncelleyin.</translation>
    </message>
    <message>
        <source>The firmware update program could not be started (%1).
The device is waiting in its boot loader: switch it off and on again, then connect and update again.</source>
        <translation>Yazılım güncelleme programı başlatılamadı (%1).
Cihaz önyükleyicisinde bekliyor: cihazı kapatıp yeniden açın, ardından bağlanıp yeniden güncelleyin.</translation>
    </message>
</context>
</TS>
