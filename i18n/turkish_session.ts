<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>MainWindow</name>
    <message>
        <source>Configuration uploaded: the device now holds the settings of this computer.</source>
        <translation>Yapılandırma yüklendi: cihaz artık bu bilgisayardaki ayarları taşıyor.</translation>
    </message>
    <message>
        <source>The device stopped sending data, so the recording was stopped.
The rows recorded until then are saved in
%1</source>
        <translation>Cihaz veri göndermeyi bıraktı, bu yüzden kayıt durduruldu.
O ana kadar kaydedilen satırlar şu dosyada:
%1</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Uyarı</translation>
    </message>
    <message>
        <source>Please first plug a measurement device
 to your computer.</source>
        <translation>Lütfen önce bilgisayarınıza bir ölçüm cihazı
 takın.</translation>
    </message>
    <message>
        <source>Connecting to device...</source>
        <translation>Cihaza bağlanılıyor...</translation>
    </message>
    <message>
        <source>Saved configuration does not match the device read-back.
Please save again and check your settings.</source>
        <translation>Kaydedilen yapılandırma cihazdan geri okunanla eşleşmiyor.
Lütfen yeniden kaydedin ve ayarlarınızı kontrol edin.</translation>
    </message>
    <message>
        <source>Save could not be verified: configuration read-back failed.
Please reconnect and check your settings before saving again.</source>
        <translation>Kayıt doğrulanamadı: yapılandırma geri okunamadı.
Lütfen yeniden bağlanın ve tekrar kaydetmeden önce ayarlarınızı kontrol edin.</translation>
    </message>
    <message>
        <source>Device configuration could not be read.
Displayed settings may be incomplete - please reconnect (download from device) before saving.</source>
        <translation>Cihaz yapılandırması okunamadı.
Gösterilen ayarlar eksik olabilir - kaydetmeden önce lütfen yeniden bağlanın (cihazdan indir).</translation>
    </message>
    <message>
        <source>Device does not respond.

Please restart your device and try again.</source>
        <translation>Cihaz yanıt vermiyor.

Lütfen cihazınızı yeniden başlatıp tekrar deneyin.</translation>
    </message>
    <message>
        <source>Device is not ready (connection unstable).
Please wait for a stable connection and try again.</source>
        <translation>Cihaz hazır değil (bağlantı kararsız).
Lütfen kararlı bir bağlantı bekleyip tekrar deneyin.</translation>
    </message>
    <message>
        <source>Last configuration read from the device failed.
Please reconnect (download from device) before saving to permanent memory.</source>
        <translation>Cihazdan son yapılandırma okuması başarısız oldu.
Kalıcı belleğe kaydetmeden önce lütfen yeniden bağlanın (cihazdan indir).</translation>
    </message>
    <message>
        <source>Saving configuration to permanent memory. Please wait...</source>
        <translation>Yapılandırma kalıcı belleğe kaydediliyor. Lütfen bekleyin...</translation>
    </message>
    <message>
        <source>Connection lost while saving to permanent memory.
Please reconnect and save again.</source>
        <translation>Kalıcı belleğe kayıt sırasında bağlantı koptu.
Lütfen yeniden bağlanıp tekrar kaydedin.</translation>
    </message>
    <message>
        <source>Save to permanent memory could not be verified.
Please try again.</source>
        <translation>Kalıcı belleğe kayıt doğrulanamadı.
Lütfen tekrar deneyin.</translation>
    </message>
    <message>
        <source>Verifying configuration (read-back)...</source>
        <translation>Yapılandırma doğrulanıyor (geri okuma)...</translation>
    </message>
    <message>
        <source>Tare operation in progress...</source>
        <translation>Dara işlemi sürüyor...</translation>
    </message>
    <message>
        <source>Cancel Tare operation in progress...</source>
        <translation>Dara iptali sürüyor...</translation>
    </message>
</context>
</TS>
