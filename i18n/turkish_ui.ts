<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>mainWindow</name>
    <message>
        <source>Writes this computer&apos;s configuration into the device; the device&apos;s settings are replaced.</source>
        <translation>Bu bilgisayarın yapılandırmasını cihaza yazar; cihazdaki ayarların yerini alır.</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Yükle</translation>
    </message>
    <message>
        <source>The device&apos;s settings will be overwritten with the configuration of this computer (the settings this program shows). Upload now?</source>
        <translation>Cihazın ayarlarının üzerine bu bilgisayarın yapılandırması (bu programın gösterdiği ayarlar) yazılacak. Şimdi yüklensin mi?</translation>
    </message>
    <message>
        <source>Reads the device&apos;s configuration into this program; the settings shown here are replaced.</source>
        <translation>Cihazın yapılandırmasını bu programa okur; burada gösterilen ayarların yerini alır.</translation>
    </message>
    <message>
        <source>The file holds no channel values to load.</source>
        <translation>Dosyada yüklenecek kanal değeri yok.</translation>
    </message>
    <message>
        <source>Tick at least one channel to load.</source>
        <translation>Yüklemek için en az bir kanal işaretleyin.</translation>
    </message>
    <message>
        <source>KORVEX-4</source>
        <translation>KORVEX-4</translation>
    </message>
    <message>
        <source>Device Configuration</source>
        <translation>Cihaz Yapılandırması</translation>
    </message>
    <message>
        <source>Analog Inputs</source>
        <translation>Analog Girişler</translation>
    </message>
    <message>
        <source>Measurements</source>
        <translation>Ölçümler</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Kayıt</translation>
    </message>
    <message>
        <source>Post-Processing</source>
        <translation>Son İşleme</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Ayarlar</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Güncellemeler</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Hakkında</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>Kalibrasyon</translation>
    </message>
    <message>
        <source>Open measurement file</source>
        <translation>Ölçüm dosyası aç</translation>
    </message>
    <message>
        <source>Save configuration to file</source>
        <translation>Yapılandırmayı dosyaya kaydet</translation>
    </message>
    <message>
        <source>Load configuration from file</source>
        <translation>Yapılandırmayı dosyadan yükle</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Bağlantıyı Kes</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Bağlan</translation>
    </message>
    <message>
        <source>Choose connection type</source>
        <translation>Bağlantı türünü seçin</translation>
    </message>
    <message>
        <source>Download from device</source>
        <translation>Cihazdan indir</translation>
    </message>
    <message>
        <source>Upload to device</source>
        <translation>Cihaza yükle</translation>
    </message>
    <message>
        <source>Disconnect from device</source>
        <translation>Cihaz bağlantısını kes</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>İptal</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Onayla</translation>
    </message>
    <message>
        <source>Save Configuration</source>
        <translation>Yapılandırmayı Kaydet</translation>
    </message>
    <message>
        <source>Load Configuration</source>
        <translation>Yapılandırmayı Yükle</translation>
    </message>
    <message>
        <source>INI files (*.ini)</source>
        <translation>INI dosyaları (*.ini)</translation>
    </message>
    <message>
        <source>Open CSV File</source>
        <translation>CSV Dosyası Aç</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV dosyaları (*.csv)</translation>
    </message>
    <message>
        <source>Select channels to load</source>
        <translation>Yüklenecek kanalları seçin</translation>
    </message>
    <message>
        <source>Channel 1</source>
        <translation>Kanal 1</translation>
    </message>
    <message>
        <source>Channel 2</source>
        <translation>Kanal 2</translation>
    </message>
    <message>
        <source>Channel 3</source>
        <translation>Kanal 3</translation>
    </message>
    <message>
        <source>Channel 4</source>
        <translation>Kanal 4</translation>
    </message>
    <message>
        <source>Encoder</source>
        <translation>Enkoder</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Tamam</translation>
    </message>
</context>
<context>
    <name>about</name>
    <message>
        <source>GUI Version:</source>
        <translation>Arayüz Sürümü:</translation>
    </message>
</context>
<context>
    <name>measurements</name>
    <message>
        <source>Measurements</source>
        <translation>Ölçümler</translation>
    </message>
</context>
<context>
    <name>analogInputs</name>
    <message>
        <source>Analog Inputs</source>
        <translation>Analog Girişler</translation>
    </message>
</context>
<context>
    <name>recordNOX</name>
    <message>
        <source>Recording</source>
        <translation>Kayıt</translation>
    </message>
</context>
<context>
    <name>postProcessing</name>
    <message>
        <source>Post-Processing</source>
        <translation>Son İşleme</translation>
    </message>
</context>
<context>
    <name>appSettings</name>
    <message>
        <source>Settings</source>
        <translation>Ayarlar</translation>
    </message>
</context>
<context>
    <name>calibration</name>
    <message>
        <source>Calibration</source>
        <translation>Kalibrasyon</translation>
    </message>
</context>
<context>
    <name>updates</name>
    <message>
        <source>Updates</source>
        <translation>Güncellemeler</translation>
    </message>
</context>
</TS>
