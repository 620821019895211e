<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>postProcessing</name>
    <message>
        <source>Notes: %1</source>
        <translation>Notlar: %1</translation>
    </message>
    <message>
        <source>%1 — %2</source>
        <translation>%1 — %2</translation>
    </message>
    <message>
        <source>Reading %1</source>
        <translation>%1 okunuyor</translation>
    </message>
    <message>
        <source>%1 % read</source>
        <translation>%%1 okundu</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>İptal</translation>
    </message>
    <message>
        <source>Zoom Axis:</source>
        <translation>Yakınlaştırma Ekseni:</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>X-Y</source>
        <translation>X-Y</translation>
    </message>
    <message>
        <source>Signal:</source>
        <translation>Sinyal:</translation>
    </message>
    <message>
        <source>Max:</source>
        <translation>Maks:</translation>
    </message>
    <message>
        <source>Min:</source>
        <translation>Min:</translation>
    </message>
    <message>
        <source>Auto Scale</source>
        <translation>Otomatik Ölçek</translation>
    </message>
    <message>
        <source>Save Graph</source>
        <translation>Grafiği Kaydet</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Temizle</translation>
    </message>
    <message>
        <source>Split recording</source>
        <translation>Bölünmüş kayıt</translation>
    </message>
    <message>
        <source>This file is one part of a recording split into %1 parts (%2 to %3). Open all parts as one recording?</source>
        <translation>Bu dosya %1 parçaya bölünmüş bir kaydın bir parçasıdır (%2 - %3). Tüm parçalar tek bir kayıt olarak açılsın mı?</translation>
    </message>
    <message>
        <source>All Parts</source>
        <translation>Tüm Parçalar</translation>
    </message>
    <message>
        <source>This Part Only</source>
        <translation>Yalnızca Bu Parça</translation>
    </message>
    <message>
        <source>No recording is open. Open one with the &quot;Open measurement file&quot; button, or drop a recording (.csv) on the window.</source>
        <translation>Açık kayıt yok. &quot;Ölçüm dosyası aç&quot; düğmesiyle bir kayıt açın ya da bir kaydı (.csv) pencereye bırakın.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1: A %2  B %3  Δ %4 | mean %5  min %6  max %7  RMS %8  std %9</source>
        <translation>%1: A %2  B %3  Δ %4 | ort. %5  min %6  maks %7  RMS %8  std %9</translation>
    </message>
    <message>
        <source>Remove cursors</source>
        <translation>İmleçleri kaldır</translation>
    </message>
    <message>
        <source>Export range</source>
        <translation>Aralığı dışa aktar</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV dosyaları (*.csv)</translation>
    </message>
</context>
<context>
    <name>PostProcessingVM</name>
    <message>
        <source>%1 (at %2)</source>
        <translation>%1 (%2 anında)</translation>
    </message>
    <message>
        <source>no data</source>
        <translation>veri yok</translation>
    </message>
    <message>
        <source>%1 parts: %2 … %3</source>
        <translation>%1 parça: %2 … %3</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 sn</translation>
    </message>
    <message>
        <source>%1 min %2 s</source>
        <translation>%1 dk %2 sn</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 sa %2 dk</translation>
    </message>
    <message>
        <source>%1 parts of %2</source>
        <translation>%2 ile başlayan %1 parça</translation>
    </message>
    <message>
        <source>The recording holds no samples.</source>
        <translation>Kayıtta hiç örnek yok.</translation>
    </message>
    <message numerus="yes">
        <source>%n row(s) without a valid time were skipped.</source>
        <translation>
            <numerusform>Geçerli zamanı olmayan %n satır atlandı.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n value(s) were missing or unreadable and are left out.</source>
        <translation>
            <numerusform>Eksik veya okunamayan %n değer dışarıda bırakıldı.</numerusform>
        </translation>
    </message>
    <message>
        <source>The last row of %1 was incomplete (the recording ended abruptly) and is left out.</source>
        <translation>%1 dosyasının son satırı eksikti (kayıt aniden sona erdi) ve dışarıda bırakıldı.</translation>
    </message>
    <message>
        <source>The plot is unchanged.</source>
        <translation>Grafik değiştirilmedi.</translation>
    </message>
    <message>
        <source>Loading canceled. The plot is unchanged.</source>
        <translation>Yükleme iptal edildi. Grafik değiştirilmedi.</translation>
    </message>
    <message>
        <source>Cursor: %1</source>
        <translation>İmleç: %1</translation>
    </message>
    <message>
        <source>A: %1   B: %2   Δt: %3 s</source>
        <translation>A: %1   B: %2   Δt: %3 s</translation>
    </message>
    <message numerus="yes">
        <source>%n row(s) written to %1.</source>
        <translation>
            <numerusform>%1 dosyasına %n satır yazıldı.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RecordingRangeExport</name>
    <message>
        <source>There is no recording to export from.</source>
        <translation>Dışa aktarılacak kayıt yok.</translation>
    </message>
    <message>
        <source>The range cannot be written over the recording it comes from.</source>
        <translation>Aralık, alındığı kaydın üzerine yazılamaz.</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 yazılamıyor: %2</translation>
    </message>
</context>
<context>
    <name>RecordingFileReader</name>
    <message>
        <source>%1 is not a recording: it is not a text file.</source>
        <translation>%1 bir kayıt değil: metin dosyası değil.</translation>
    </message>
    <message>
        <source>%1 is not a recording: the file is empty.</source>
        <translation>%1 bir kayıt değil: dosya boş.</translation>
    </message>
    <message>
        <source>%1 is not a recording: it has no column header.</source>
        <translation>%1 bir kayıt değil: sütun başlığı yok.</translation>
    </message>
    <message>
        <source>%1 is not a recording: none of its rows begins with a date and time.</source>
        <translation>%1 bir kayıt değil: hiçbir satırı tarih ve saatle başlamıyor.</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2</source>
        <translation>%1 açılamıyor: %2</translation>
    </message>
    <message>
        <source>Reading %1 failed: %2</source>
        <translation>%1 okunamadı: %2</translation>
    </message>
</context>
</TS>
