<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>DeviceReturnCheck</name>
    <message>
        <source>another device is on the port (serial number %1 instead of %2)</source>
        <translation>porta başka bir cihaz takılı (%2 yerine seri numarası %1)</translation>
    </message>
    <message>
        <source>bridge type</source>
        <translation>köprü tipi</translation>
    </message>
    <message>
        <source>channel %1 has another %2</source>
        <translation>kanal %1 için başka bir %2 ayarlı</translation>
    </message>
    <message>
        <source>filter</source>
        <translation>filtre</translation>
    </message>
    <message>
        <source>input type</source>
        <translation>giriş tipi</translation>
    </message>
    <message>
        <source>it has another sensor supply</source>
        <translation>sensör beslemesi farklı</translation>
    </message>
    <message>
        <source>it has other channels switched on</source>
        <translation>başka kanallar açık</translation>
    </message>
    <message>
        <source>its configuration could not be read back</source>
        <translation>yapılandırması geri okunamadı</translation>
    </message>
    <message>
        <source>range</source>
        <translation>aralık</translation>
    </message>
    <message>
        <source>sensor type</source>
        <translation>sensör tipi</translation>
    </message>
    <message>
        <source>strain gauge arrangement</source>
        <translation>gerinim ölçer düzeni</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>%1 h %2 min ago</source>
        <translation>%1 sa %2 dk önce</translation>
    </message>
    <message>
        <source>%1 min %2 s ago</source>
        <translation>%1 dk %2 sn önce</translation>
    </message>
    <message>
        <source>A firmware update</source>
        <translation>Bir yazılım güncellemesi</translation>
    </message>
    <message>
        <source>Device lost at %1 - looking for it (not answering?)</source>
        <translation>Cihaz %1 itibarıyla kayıp - aranıyor (yanıt vermiyor mu?)</translation>
    </message>
    <message>
        <source>Device lost at %1 - looking for it (unplugged?)</source>
        <translation>Cihaz %1 itibarıyla kayıp - aranıyor (kablo çıktı mı?)</translation>
    </message>
    <message>
        <source>Device lost at %1 - the search for it has stopped.
Check the cable and the device's power, then press Connect.</source>
        <translation>Cihaz %1 itibarıyla kayıp - arama durdu.
Kabloyu ve cihazın beslemesini kontrol edin, sonra Bağlan'a basın.</translation>
    </message>
    <message>
        <source>Loading a configuration</source>
        <translation>Bir yapılandırma yüklemek</translation>
    </message>
    <message>
        <source>Saving to the device's permanent memory</source>
        <translation>Cihazın kalıcı belleğine kaydetmek</translation>
    </message>
    <message>
        <source>The device came back, but %1, so the recording was stopped: one file never mixes two configurations.
The rows recorded until then are saved in
%2
Connect again to measure with the device as it is now.</source>
        <translation>Cihaz geri geldi, ancak %1; bu yüzden kayıt durduruldu: bir dosya asla iki yapılandırmayı karıştırmaz.
O ana kadar kaydedilen satırlar şu dosyada:
%2
Cihazla şimdiki hâliyle ölçmek için yeniden bağlanın.</translation>
    </message>
</context>
<context>
    <name>MeasurementRun</name>
    <message>
        <source>A recording is running. %1 will stop it.</source>
        <translation>Bir kayıt sürüyor. %1 kaydı durduracak.</translation>
    </message>
</context>
<context>
    <name>analogInputs</name>
    <message>
        <source>A recording is running. Changing the analog inputs will stop it.</source>
        <translation>Bir kayıt sürüyor. Analog girişleri değiştirmek kaydı durduracak.</translation>
    </message>
    <message>
        <source>Stop the recording</source>
        <translation>Kaydı durdur</translation>
    </message>
</context>
<context>
    <name>mainWindow</name>
    <message>
        <source>Calibration mode</source>
        <translation>Kalibrasyon modu</translation>
    </message>
    <message>
        <source>Stay</source>
        <translation>Kal</translation>
    </message>
    <message>
        <source>Stop the recording</source>
        <translation>Kaydı durdur</translation>
    </message>
</context>
</TS>
