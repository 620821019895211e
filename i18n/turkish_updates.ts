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
    <message>
        <source>Device firmware: %1</source>
        <translation>Cihaz yazılımı: %1</translation>
    </message>
    <message>
        <source>Do not unplug the device or close the program until the update has ended.</source>
        <translation>Güncelleme bitene kadar cihazı çıkarmayın ve programı kapatmayın.</translation>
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
    <message>
        <source>Firmware update in progress...</source>
        <translation>Yazılım güncellemesi sürüyor...</translation>
    </message>
    <message>
        <source>%1 of %2 bytes written.</source>
        <translation>%1 / %2 bayt yazıldı.</translation>
    </message>
    <message>
        <source>The program closes when the update has ended.
Do not unplug the device.</source>
        <translation>Güncelleme bittiğinde program kapanacak.
Cihazı çıkarmayın.</translation>
    </message>
</context>
<context>
    <name>FirmwareHandOver</name>
    <message>
        <source>The update request could not be sent to the device.
Nothing was written; reconnect and try again.</source>
        <translation>Güncelleme isteği cihaza gönderilemedi.
Hiçbir şey yazılmadı; yeniden bağlanıp tekrar deneyin.</translation>
    </message>
    <message>
        <source>The port could not be released for the firmware update program.
The device is waiting in its boot loader: switch it off and on again, then connect and update again.</source>
        <translation>Port, yazılım güncelleme programı için serbest bırakılamadı.
Cihaz önyükleyicisinde bekliyor: cihazı kapatıp yeniden açın, ardından bağlanıp yeniden güncelleyin.</translation>
    </message>
</context>
<context>
    <name>FirmwareImageCheck</name>
    <message>
        <source>The firmware image does not exist:
%1</source>
        <translation>Yazılım dosyası bulunamadı:
%1</translation>
    </message>
    <message>
        <source>The firmware image cannot be read:
%1</source>
        <translation>Yazılım dosyası okunamıyor:
%1</translation>
    </message>
    <message>
        <source>The firmware image is empty:
%1</source>
        <translation>Yazılım dosyası boş:
%1</translation>
    </message>
    <message>
        <source>The firmware image is larger than the device can hold
(%1 bytes, at most %2):
%3</source>
        <translation>Yazılım dosyası cihazın alabileceğinden büyük
(%1 bayt, en fazla %2):
%3</translation>
    </message>
</context>
</TS>
