<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>MainWindow</name>
    <message>
        <source>A calibration operation is already in progress.</source>
        <translation>Bir kalibrasyon işlemi zaten sürüyor.</translation>
    </message>
    <message>
        <source>Calibration is not possible while a recording is in progress.
Stop the recording first.</source>
        <translation>Kayıt sürerken kalibrasyon yapılamaz.
Önce kaydı durdurun.</translation>
    </message>
    <message>
        <source>Device is not connected.</source>
        <translation>Cihaz bağlı değil.</translation>
    </message>
    <message>
        <source>Calibration upload requires firmware 4.02 or newer.
This device reports version %1.</source>
        <translation>Kalibrasyon yüklemesi için firmware 4.02 veya üzeri gerekir.
Bu cihazın bildirdiği sürüm: %1.</translation>
    </message>
    <message>
        <source>Downloading calibration data. Please wait...</source>
        <translation>Kalibrasyon verisi indiriliyor. Lütfen bekleyin...</translation>
    </message>
    <message>
        <source>Automatic backup failed: device did not respond to the
calibration read command. Upload cancelled.
(Check that firmware is 4.02 or newer.)</source>
        <translation>Otomatik yedekleme başarısız: cihaz kalibrasyon okuma
komutuna yanıt vermedi. Yükleme iptal edildi.
(Firmware sürümünün 4.02 veya üzeri olduğunu kontrol edin.)</translation>
    </message>
    <message>
        <source>Read-back verification timed out: device did not respond.
Do NOT save to flash; check the device state and try again.</source>
        <translation>Geri okuma doğrulaması zaman aşımına uğradı: cihaz yanıt vermedi.
Flash&apos;a KAYDETMEYİN; cihazın durumunu kontrol edip tekrar deneyin.</translation>
    </message>
    <message>
        <source>Timeout</source>
        <translation>Zaman Aşımı</translation>
    </message>
    <message>
        <source>Calibration data download timed out.
Please try again.</source>
        <translation>Kalibrasyon verisi indirme zaman aşımına uğradı.
Lütfen tekrar deneyin.</translation>
    </message>
    <message>
        <source>Could not write the automatic backup file.
Upload cancelled.</source>
        <translation>Otomatik yedek dosyası yazılamadı.
Yükleme iptal edildi.</translation>
    </message>
    <message>
        <source>Uploading calibration to device. Please wait...</source>
        <translation>Kalibrasyon cihaza yükleniyor. Lütfen bekleyin...</translation>
    </message>
    <message>
        <source>Calibration uploaded and verified by read-back (temporary - RAM only).
Verify your measurements, then use SAVE TO DEVICE FLASH
to make it permanent.</source>
        <translation>Kalibrasyon yüklendi ve geri okumayla doğrulandı (geçici - yalnızca RAM).
Ölçümlerinizi doğrulayın, ardından kalıcı yapmak için
CİHAZ FLASH&apos;INA KAYDET düğmesini kullanın.</translation>
    </message>
    <message>
        <source>Read-back verification FAILED: device data does not match the file.
The device may have rejected the block (checksum) or is in an
unexpected state. Do NOT save to flash; reconnect and try again.</source>
        <translation>Geri okuma doğrulaması BAŞARISIZ: cihaz verisi dosyayla eşleşmiyor.
Cihaz bloğu reddetmiş (sağlama toplamı) ya da beklenmeyen bir
durumda olabilir. Flash&apos;a KAYDETMEYİN; yeniden bağlanıp tekrar deneyin.</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Başarılı</translation>
    </message>
    <message>
        <source>Calibration data saved to:
%1</source>
        <translation>Kalibrasyon verisi kaydedildi:
%1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Hata</translation>
    </message>
    <message>
        <source>Could not create file!
%1</source>
        <translation>Dosya oluşturulamadı!
%1</translation>
    </message>
    <message>
        <source>Calibration file could not be opened:
%1</source>
        <translation>Kalibrasyon dosyası açılamadı:
%1</translation>
    </message>
    <message>
        <source>Backing up current device calibration...</source>
        <translation>Cihazdaki mevcut kalibrasyon yedekleniyor...</translation>
    </message>
    <message>
        <source>Saving calibration to permanent memory. Please wait...</source>
        <translation>Kalibrasyon kalıcı belleğe kaydediliyor. Lütfen bekleyin...</translation>
    </message>
    <message>
        <source>Connection lost while sending.
Please reconnect and try again.</source>
        <translation>Gönderim sırasında bağlantı koptu.
Lütfen yeniden bağlanıp tekrar deneyin.</translation>
    </message>
    <message>
        <source>Sending could not be verified.
Please try again.</source>
        <translation>Gönderim doğrulanamadı.
Lütfen tekrar deneyin.</translation>
    </message>
    <message>
        <source>The device did not answer the check before saving.
Nothing was saved; check the device and try again.</source>
        <translation>Cihaz kayıttan önceki denetime yanıt vermedi.
Hiçbir şey kaydedilmedi; cihazı kontrol edip tekrar deneyin.</translation>
    </message>
    <message>
        <source>The device no longer holds the verified calibration
(it may have restarted since the upload). Nothing was saved;
upload the calibration file again, then save.</source>
        <translation>Cihaz artık doğrulanan kalibrasyonu tutmuyor
(yüklemeden sonra yeniden başlamış olabilir).
Hiçbir şey kaydedilmedi; kalibrasyon dosyasını
yeniden yükleyin, sonra kaydedin.</translation>
    </message>
    <message>
        <source>Confirming the save with the device...</source>
        <translation>Kayıt cihazla doğrulanıyor...</translation>
    </message>
    <message>
        <source>Calibration save command sent to the device.
This firmware (%1) cannot confirm the save; check the calibration after restarting the device.</source>
        <translation>Kalibrasyon kayıt komutu cihaza gönderildi.
Bu firmware (%1) kaydı doğrulayamaz; cihazı yeniden başlattıktan sonra kalibrasyonu kontrol edin.</translation>
    </message>
    <message>
        <source>Verifying calibration (read-back)...</source>
        <translation>Kalibrasyon doğrulanıyor (geri okuma)...</translation>
    </message>
    <message>
        <source>ADC offset calibration is in progress. Please wait...</source>
        <translation>ADC ofset kalibrasyonu sürüyor. Lütfen bekleyin...</translation>
    </message>
    <message>
        <source>ADC gain calibration is in progress. Please wait...</source>
        <translation>ADC kazanç kalibrasyonu sürüyor. Lütfen bekleyin...</translation>
    </message>
    <message>
        <source>Current source calibration is in progress. Please wait...</source>
        <translation>Akım kaynağı kalibrasyonu sürüyor. Lütfen bekleyin...</translation>
    </message>
    <message>
        <source>Calibration saved to device permanent memory.</source>
        <translation>Kalibrasyon cihazın kalıcı belleğine kaydedildi.</translation>
    </message>
    <message>
        <source>no valid status answer</source>
        <translation>geçerli durum yanıtı yok</translation>
    </message>
    <message>
        <source>The save command was sent, but the device did not confirm it
(last calibration operation: %1). The permanent calibration
may be unchanged; check the device and save again.</source>
        <translation>Kayıt komutu gönderildi, ancak cihaz bunu doğrulamadı
(son kalibrasyon işlemi: %1). Kalıcı kalibrasyon
değişmemiş olabilir; cihazı kontrol edip tekrar kaydedin.</translation>
    </message>
    <message>
        <source>The connection to the device was closed before the operation ended.</source>
        <translation>Cihaz bağlantısı işlem bitmeden kapandı.</translation>
    </message>
    <message>
        <source>There is no verified calibration to save.
Upload a calibration file on this connection first;
it is saved only after its read-back matched.</source>
        <translation>Kaydedilecek doğrulanmış bir kalibrasyon yok.
Önce bu bağlantıda bir kalibrasyon dosyası yükleyin;
kalibrasyon ancak geri okuması eşleştikten sonra kaydedilir.</translation>
    </message>
</context>
<context>
    <name>CalibrationBackup</name>
    <message>
        <source>Invalid calibration file (line %1):
%2</source>
        <translation>Geçersiz kalibrasyon dosyası (satır %1):
%2</translation>
    </message>
    <message>
        <source>Invalid calibration file: duplicate index %1 (line %2)</source>
        <translation>Geçersiz kalibrasyon dosyası: yinelenen indeks %1 (satır %2)</translation>
    </message>
    <message>
        <source>Invalid calibration file: %1 of %2 values are missing.</source>
        <translation>Geçersiz kalibrasyon dosyası: %2 değerden %1 tanesi eksik.</translation>
    </message>
</context>
<context>
    <name>CalibrationVM</name>
    <message>
        <source>Channel %1</source>
        <translation>Kanal %1</translation>
    </message>
</context>
<context>
    <name>calibration</name>
    <message>
        <source>UPLOAD CALIBRATION</source>
        <translation>KALİBRASYON YÜKLE</translation>
    </message>
    <message>
        <source>SAVE TO DEVICE FLASH</source>
        <translation>CİHAZ FLASH&apos;INA KAYDET</translation>
    </message>
    <message>
        <source>ADC Calibration</source>
        <translation>ADC Kalibrasyonu</translation>
    </message>
    <message>
        <source>ADC offset calibration</source>
        <translation>ADC ofset kalibrasyonu</translation>
    </message>
    <message>
        <source>Apply 0V to all analog input ports</source>
        <translation>Tüm analog giriş portlarına 0V uygulayın</translation>
    </message>
    <message>
        <source>ADC gain calibration</source>
        <translation>ADC kazanç kalibrasyonu</translation>
    </message>
    <message>
        <source>Apply your maximum voltage to all analog input ports</source>
        <translation>Tüm analog giriş portlarına maksimum geriliminizi uygulayın</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Kanal:</translation>
    </message>
    <message>
        <source>Range:</source>
        <translation>Aralık:</translation>
    </message>
    <message>
        <source>Current Source Calibration</source>
        <translation>Akım Kaynağı Kalibrasyonu</translation>
    </message>
    <message>
        <source>Current source calibration</source>
        <translation>Akım kaynağı kalibrasyonu</translation>
    </message>
    <message>
        <source>Connect 100 ohm resistor to all analog input ports</source>
        <translation>Tüm analog giriş portlarına 100 ohm direnç bağlayın</translation>
    </message>
    <message>
        <source>Calibration Backup / Restore</source>
        <translation>Kalibrasyon Yedekleme / Geri Yükleme</translation>
    </message>
    <message>
        <source>DOWNLOAD CALIBRATION</source>
        <translation>KALİBRASYON İNDİR</translation>
    </message>
    <message>
        <source>The device&apos;s PERMANENT calibration will be overwritten.
It is recommended to download a backup first. Continue?</source>
        <translation>Cihazın KALICI kalibrasyonunun üzerine yazılacak.
Önce bir yedek indirmeniz önerilir. Devam edilsin mi?</translation>
    </message>
    <message>
        <source>Download saves the device calibration as an editable text file (Documents/Telmora_Measurement_Technologies/Calibration). Upload loads a file to the device temporarily (RAM); use SAVE TO DEVICE FLASH to make it permanent. Requires firmware 4.02 or newer.</source>
        <translation>İndirme, cihaz kalibrasyonunu düzenlenebilir bir metin dosyası olarak kaydeder (Documents/Telmora_Measurement_Technologies/Calibration). Yükleme, bir dosyayı cihaza geçici olarak (RAM) yükler; kalıcı yapmak için CİHAZ FLASH&apos;INA KAYDET düğmesini kullanın. Firmware 4.02 veya üzeri gerekir.</translation>
    </message>
    <message>
        <source>DEVICE STATUS (SERVICE)</source>
        <translation>CİHAZ DURUMU (SERVİS)</translation>
    </message>
    <message>
        <source>Password not correct!</source>
        <translation>Şifre yanlış!</translation>
    </message>
    <message>
        <source>Please enter password</source>
        <translation>Lütfen şifreyi girin</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Şifre</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Tamam</translation>
    </message>
    <message>
        <source>Please connect to a device first.</source>
        <translation>Lütfen önce bir cihaza bağlanın.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>İptal</translation>
    </message>
    <message>
        <source>Select calibration file</source>
        <translation>Kalibrasyon dosyası seçin</translation>
    </message>
    <message>
        <source>Calibration file (*.txt)</source>
        <translation>Kalibrasyon dosyası (*.txt)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Tüm dosyalar (*)</translation>
    </message>
    <message>
        <source>The calibration in the file will be loaded to the
device temporarily (RAM only). Continue?</source>
        <translation>Dosyadaki kalibrasyon cihaza geçici olarak
(yalnızca RAM) yüklenecek. Devam edilsin mi?</translation>
    </message>
</context>
</TS>
