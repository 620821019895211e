<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>AlarmRule</name>
    <message>
        <source>&quot;%1&quot; is given twice</source>
        <translation>&quot;%1&quot; iki kez verilmiş</translation>
    </message>
    <message>
        <source>cannot read &quot;%1&quot;: only &quot;for TIME&quot; and &quot;hysteresis NUMBER&quot; may follow the level</source>
        <translation>&quot;%1&quot; okunamıyor: seviyeden sonra yalnızca &quot;for SÜRE&quot; ve &quot;hysteresis SAYI&quot; gelebilir</translation>
    </message>
    <message>
        <source>cannot read &quot;for&quot; here: a crossing (&quot;%1&quot;) fires at once and takes no time</source>
        <translation>&quot;for&quot; burada okunamıyor: bir geçiş (&quot;%1&quot;) hemen tetiklenir ve süre almaz</translation>
    </message>
    <message>
        <source>cannot read the band &quot;%1&quot;: write it as LOW..HIGH, for example 4.5..5.5</source>
        <translation>&quot;%1&quot; bandı okunamıyor: ALT..ÜST biçiminde yazın, örneğin 4.5..5.5</translation>
    </message>
    <message>
        <source>cannot read the channel &quot;%1&quot;: a rule starts with the channel 1, 2, 3 or 4</source>
        <translation>&quot;%1&quot; kanalı okunamıyor: bir kural 1, 2, 3 veya 4 kanalıyla başlar</translation>
    </message>
    <message>
        <source>cannot read the condition &quot;%1&quot;: write &gt;, &lt;, outside, rises or falls</source>
        <translation>&quot;%1&quot; koşulu okunamıyor: &gt;, &lt;, outside, rises veya falls yazın</translation>
    </message>
    <message>
        <source>cannot read the hysteresis &quot;%1&quot;: write a number of 0 or more</source>
        <translation>&quot;%1&quot; histerezisi okunamıyor: 0 veya daha büyük bir sayı yazın</translation>
    </message>
    <message>
        <source>cannot read the level &quot;%1&quot; as a number (with a decimal point, like 0.9)</source>
        <translation>&quot;%1&quot; seviyesi sayı olarak okunamıyor (ondalık nokta ile, örneğin 0.9)</translation>
    </message>
    <message>
        <source>cannot read the time &quot;%1&quot;: write it like 100ms, 2s or 1min</source>
        <translation>&quot;%1&quot; süresi okunamıyor: 100ms, 2s veya 1min gibi yazın</translation>
    </message>
    <message>
        <source>the band &quot;%1&quot; is empty: its low end must be below its high end</source>
        <translation>&quot;%1&quot; bandı boş: alt ucu üst ucundan küçük olmalı</translation>
    </message>
    <message>
        <source>the band is missing after &quot;outside&quot;: write it like 4.5..5.5</source>
        <translation>&quot;outside&quot; sonrasında bant eksik: 4.5..5.5 gibi yazın</translation>
    </message>
    <message>
        <source>the condition is missing after the channel: write &gt;, &lt;, outside, rises or falls</source>
        <translation>kanaldan sonra koşul eksik: &gt;, &lt;, outside, rises veya falls yazın</translation>
    </message>
    <message>
        <source>the hysteresis &quot;%1&quot; is too large for the band: the alarm could never clear</source>
        <translation>&quot;%1&quot; histerezisi bant için fazla büyük: alarm hiç temizlenemezdi</translation>
    </message>
    <message>
        <source>the level is missing after &quot;%1&quot;</source>
        <translation>&quot;%1&quot; sonrasında seviye eksik</translation>
    </message>
    <message>
        <source>the number is missing after &quot;hysteresis&quot;</source>
        <translation>&quot;hysteresis&quot; sonrasında sayı eksik</translation>
    </message>
    <message>
        <source>the rule is empty; write it like 1 &gt; 0.9 for 100ms hysteresis 0.05</source>
        <translation>kural boş; 1 &gt; 0.9 for 100ms hysteresis 0.05 gibi yazın</translation>
    </message>
    <message>
        <source>the time is missing after &quot;for&quot;: write it like 100ms, 2s or 1min</source>
        <translation>&quot;for&quot; sonrasında süre eksik: 100ms, 2s veya 1min gibi yazın</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Recording on trigger needs a trigger rule. Enter it on the Recording page, or choose continuous recording there.</source>
        <translation>Tetiklemeli kayıt için bir tetik kuralı gerekir. Kuralı Kayıt sayfasında girin ya da orada sürekli kaydı seçin.</translation>
    </message>
</context>
<context>
    <name>AlarmSetup</name>
    <message>
        <source>Waiting for the trigger %1 (%2 captures written)</source>
        <translation>%1 tetiği bekleniyor (%2 kayıt yazıldı)</translation>
    </message>
    <message>
        <source>Capturing to %1 after the trigger %2</source>
        <translation>%2 tetiğinden sonra %1 dosyasına kaydediliyor</translation>
    </message>
    <message>
        <source>a crossing (&quot;rises&quot;, &quot;falls&quot;) starts a recording on trigger; an alarm needs &gt;, &lt; or outside</source>
        <translation>bir geçiş (&quot;rises&quot;, &quot;falls&quot;) tetiklemeli kaydı başlatır; bir alarm için &gt;, &lt; veya outside gerekir</translation>
    </message>
</context>
<context>
    <name>MeasurementsVM</name>
    <message>
        <source>%1 - raised at %2, worst %3</source>
        <translation>%1 - %2 zamanında başladı, en kötü %3</translation>
    </message>
    <message>
        <source>(raised %1 times)</source>
        <translation>(%1 kez başladı)</translation>
    </message>
    <message>
        <source>%1 - raised at %2, worst %3, cleared</source>
        <translation>%1 - %2 zamanında başladı, en kötü %3, sona erdi</translation>
    </message>
</context>
<context>
    <name>AlarmsSection</name>
    <message>
        <source>A trigger during a capture is only counted (otherwise it extends the capture)</source>
        <translation>Kayıt sırasında gelen tetik yalnızca sayılır (aksi halde kaydı uzatır)</translation>
    </message>
    <message>
        <source>Add Alarm</source>
        <translation>Alarm Ekle</translation>
    </message>
    <message>
        <source>After (s):</source>
        <translation>Sonra (s):</translation>
    </message>
    <message>
        <source>Alarms</source>
        <translation>Alarmlar</translation>
    </message>
    <message>
        <source>Before (s):</source>
        <translation>Önce (s):</translation>
    </message>
    <message>
        <source>Continuous</source>
        <translation>Sürekli</translation>
    </message>
    <message>
        <source>No alarm rules.</source>
        <translation>Alarm kuralı yok.</translation>
    </message>
    <message>
        <source>On trigger</source>
        <translation>Tetiklemeli</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Kayıt</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Kaldır</translation>
    </message>
    <message>
        <source>Trigger:</source>
        <translation>Tetik:</translation>
    </message>
    <message>
        <source>e.g. 1 &gt; 0.9 for 100ms</source>
        <translation>örn. 1 &gt; 0.9 for 100ms</translation>
    </message>
    <message>
        <source>CHANNEL &gt; or &lt; LEVEL, or CHANNEL outside LOW..HIGH; then &quot;for&quot; a time (100ms, 2s, 1min) and &quot;hysteresis&quot; a number, e.g. 1 &gt; 0.9 for 100ms hysteresis 0.05 or 2 outside 4.5..5.5 for 2s</source>
        <translation>KANAL &gt; veya &lt; SEVİYE ya da KANAL outside ALT..ÜST; ardından &quot;for&quot; ile bir süre (100ms, 2s, 1min) ve &quot;hysteresis&quot; ile bir sayı, örn. 1 &gt; 0.9 for 100ms hysteresis 0.05 veya 2 outside 4.5..5.5 for 2s</translation>
    </message>
    <message>
        <source>e.g. 1 rises 2.5</source>
        <translation>örn. 1 rises 2.5</translation>
    </message>
</context>
<context>
    <name>measurements</name>
    <message>
        <source>Acknowledge</source>
        <translation>Onayla</translation>
    </message>
    <message>
        <source>Add Note</source>
        <translation>Not Ekle</translation>
    </message>
    <message>
        <source>Alarm on %1: %2</source>
        <translation>%1 alarmı: %2</translation>
    </message>
    <message>
        <source>Note for the event record</source>
        <translation>Olay kaydı için not</translation>
    </message>
</context>
<context>
    <name>postProcessing</name>
    <message>
        <source>Events (%1)</source>
        <translation>Olaylar (%1)</translation>
    </message>
    <message>
        <source>%1  %2 (channel %3)  %4</source>
        <translation>%1  %2 (kanal %3)  %4</translation>
    </message>
    <message>
        <source>%1  %2  %3</source>
        <translation>%1  %2  %3</translation>
    </message>
</context>
</TS>
