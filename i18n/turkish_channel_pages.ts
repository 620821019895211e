<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>analogInputs</name>
    <message>
        <source>Numbers only: digits, one point and an exponent such as 1e-3; no comma.</source>
        <translation>Yalnızca sayı: rakamlar, bir nokta ve 1e-3 gibi bir üs; virgül yok.</translation>
    </message>
    <message>
        <source>At most %1 characters.</source>
        <translation>En fazla %1 karakter.</translation>
    </message>
    <message>
        <source>Input Type:</source>
        <translation>Giriş Tipi:</translation>
    </message>
    <message>
        <source>Input Name:</source>
        <translation>Giriş Adı:</translation>
    </message>
    <message>
        <source>Range:</source>
        <translation>Aralık:</translation>
    </message>
    <message>
        <source>Physical Unit:</source>
        <translation>Fiziksel Birim:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Tip:</translation>
    </message>
    <message>
        <source>CSJ disable</source>
        <translation>CSJ devre dışı</translation>
    </message>
    <message>
        <source>Connection Type:</source>
        <translation>Bağlantı Tipi:</translation>
    </message>
    <message>
        <source>Gauge Factor:</source>
        <translation>Gage Faktörü:</translation>
    </message>
    <message>
        <source>Poisson ratio:</source>
        <translation>Poisson oranı:</translation>
    </message>
    <message>
        <source>Scaling: 1st</source>
        <translation>Ölçekleme: 1.</translation>
    </message>
    <message>
        <source>Scaling: 2nd</source>
        <translation>Ölçekleme: 2.</translation>
    </message>
    <message>
        <source>Value:</source>
        <translation>Değer:</translation>
    </message>
    <message>
        <source>Tare</source>
        <translation>Dara</translation>
    </message>
    <message>
        <source>Cancel Tare</source>
        <translation>Darayı İptal Et</translation>
    </message>
    <message>
        <source>Resistor: (Ω)</source>
        <translation>Direnç: (Ω)</translation>
    </message>
    <message>
        <source>Currently not available.</source>
        <translation>Şu anda kullanılamıyor.</translation>
    </message>
    <message>
        <source>Save to permanent memory</source>
        <translation>Kalıcı belleğe kaydet</translation>
    </message>
</context>
<context>
    <name>appSettings</name>
    <message>
        <source>10V excitation enable</source>
        <translation>10V uyarımı etkin</translation>
    </message>
    <message>
        <source>Sensor excitation</source>
        <translation>Sensör uyarımı</translation>
    </message>
    <message>
        <source>Sampling rate (sps):</source>
        <translation>Örnekleme hızı (sps):</translation>
    </message>
    <message>
        <source>Significant digit:</source>
        <translation>Ondalık basamak:</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Dil:</translation>
    </message>
    <message>
        <source>Theme:</source>
        <translation>Tema:</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Koyu</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Açık</translation>
    </message>
    <message>
        <source>Font size:</source>
        <translation>Yazı boyutu:</translation>
    </message>
    <message>
        <source>Font:</source>
        <translation>Yazı tipi:</translation>
    </message>
    <message>
        <source>System default</source>
        <translation>Sistem varsayılanı</translation>
    </message>
    <message>
        <source>Font family takes full effect after restart</source>
        <translation>Yazı tipi ailesi yeniden başlatmadan sonra tam olarak etkinleşir</translation>
    </message>
    <message>
        <source>Reset font</source>
        <translation>Yazı tipini sıfırla</translation>
    </message>
    <message>
        <source>Save to permanent memory</source>
        <translation>Kalıcı belleğe kaydet</translation>
    </message>
</context>
<context>
    <name>FlashWriteDialog</name>
    <message>
        <source>Flash write</source>
        <translation>Flash yazma</translation>
    </message>
    <message>
        <source>Configuration data succesfully written to non-volatile memory.</source>
        <translation>Yapılandırma verileri kalıcı belleğe başarıyla yazıldı.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Tamam</translation>
    </message>
</context>
</TS>
