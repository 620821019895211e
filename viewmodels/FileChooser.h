#pragma once

#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

// An open or save file dialog for the pages, built on the widget file dialog (or the desktop's
// own dialog where the platform has one): the user may type a name or a path, the button says
// what the dialog does, an open dialog refuses a file that does not exist, and a save dialog
// adds the suffix of the chosen filter to a name typed without one.
class FileChooser : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QUrl currentFolder READ currentFolder WRITE setCurrentFolder NOTIFY currentFolderChanged)
    Q_PROPERTY(QStringList nameFilters READ nameFilters WRITE setNameFilters NOTIFY nameFiltersChanged)
    Q_PROPERTY(QUrl selectedFile READ selectedFile WRITE setSelectedFile NOTIFY selectedFileChanged)
    Q_PROPERTY(QString selectedNameFilter READ selectedNameFilter NOTIFY selectedFileChanged)
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
    // Lists, of the INI files, only the device configurations (not the program's own settings
    // file nor a plug-in's); the dialog is then always the program's own.
    Q_PROPERTY(bool configurationFilesOnly READ configurationFilesOnly WRITE setConfigurationFilesOnly
                   NOTIFY configurationFilesOnlyChanged)
    // The pixel size of the dialog's texts, to follow the window's font size; 0 keeps the
    // application's font.
    Q_PROPERTY(int fontPixelSize READ fontPixelSize WRITE setFontPixelSize NOTIFY fontPixelSizeChanged)

public:
    enum Mode { OpenFile, SaveFile };
    Q_ENUM(Mode)

    explicit FileChooser(QObject* parent = nullptr);
    ~FileChooser() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    QUrl currentFolder() const { return m_currentFolder; }
    void setCurrentFolder(const QUrl& folder);
    QStringList nameFilters() const { return m_nameFilters; }
    void setNameFilters(const QStringList& filters);

    // The accepted file as a file URL, and the filter that was selected with it.
    QUrl selectedFile() const { return m_selectedFile; }
    void setSelectedFile(const QUrl& file);
    QString selectedNameFilter() const { return m_selectedNameFilter; }
    bool isVisible() const;
    bool configurationFilesOnly() const { return m_configurationFilesOnly; }
    void setConfigurationFilesOnly(bool only);
    int fontPixelSize() const { return m_fontPixelSize; }
    void setFontPixelSize(int pixels);

    // The dialog while it is open, for tests that type into it.
    QFileDialog* dialog() const { return m_dialog; }

    // The suffix a name filter such as "PDF (*.pdf)" stands for ("pdf"); empty for "*".
    static QString suffixOfFilter(const QString& filter);

public slots:
    void open();
    void close();
    void reject() { close(); }

signals:
    void titleChanged();
    void modeChanged();
    void currentFolderChanged();
    void selectedFileChanged();
    void nameFiltersChanged();
    void visibleChanged();
    void configurationFilesOnlyChanged();
    void fontPixelSizeChanged();
    void accepted();
    void rejected();

private:
    void finish(int result);

    QString m_title;
    Mode m_mode = OpenFile;
    QUrl m_currentFolder;
    QStringList m_nameFilters;
    QUrl m_selectedFile;
    QString m_selectedNameFilter;
    QPointer<QFileDialog> m_dialog;
    bool m_configurationFilesOnly = false;
    int m_fontPixelSize = 0;
};
