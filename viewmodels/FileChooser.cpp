/*
 * Runs one widget file dialog at a time for the pages. The setters only store values; open()
 * builds a new dialog from them and returns without waiting, and finish() collects the outcome and
 * reports it through accepted() or rejected(). The dialog pointer is set only from open() until
 * finish(), which is how the other methods tell whether a dialog is up.
 */
#include "viewmodels/FileChooser.h"

#include "platform/AppPaths.h"
#include "platform/DialogPath.h"
#include "settings/ConfigurationFile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QUrl>

namespace {

// Hides the INI files that are no device configuration: the program's settings file and the
// settings of plug-ins live in the same folder.
class ConfigurationFilesFilter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // Folders stay listed so that the user can walk through them, and files with other suffixes
    // are left to the dialog's name filters.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files)
            return true;
        const QModelIndex index = files->index(row, 0, parent);
        if (files->isDir(index))
            return true;
        const QString path = files->filePath(index);
        if (!path.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
            return true;
        // Canonical paths resolve links and relative parts, so the settings file is recognised by
        // whichever path the dialog reached it.
        if (QFileInfo(path).canonicalFilePath() == QFileInfo(AppPaths::settingsFile()).canonicalFilePath())
            return false;
        return ConfigurationFile::isConfigurationFile(path);
    }
};

} // namespace

FileChooser::FileChooser(QObject* parent)
    : QObject(parent)
{
}

FileChooser::~FileChooser()
{
    // The dialog has no parent, so one that is still up must be freed here; after finish() the
    // pointer is null and the delete does nothing.
    delete m_dialog;
}

// Like the other setters, returns early on an unchanged value so that a binding writing it back
// raises no signal. A dialog already open keeps its old title.
void FileChooser::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged();
}

void FileChooser::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged();
}

void FileChooser::setCurrentFolder(const QUrl& folder)
{
    if (folder == m_currentFolder)
        return;
    m_currentFolder = folder;
    emit currentFolderChanged();
}

void FileChooser::setSelectedFile(const QUrl& file)
{
    if (file == m_selectedFile)
        return;
    m_selectedFile = file;
    emit selectedFileChanged();
}

void FileChooser::setNameFilters(const QStringList& filters)
{
    if (filters == m_nameFilters)
        return;
    m_nameFilters = filters;
    emit nameFiltersChanged();
}

void FileChooser::setConfigurationFilesOnly(bool only)
{
    if (only == m_configurationFilesOnly)
        return;
    m_configurationFilesOnly = only;
    emit configurationFilesOnlyChanged();
}

void FileChooser::setFontPixelSize(int pixels)
{
    if (pixels == m_fontPixelSize)
        return;
    m_fontPixelSize = pixels;
    emit fontPixelSizeChanged();
}

bool FileChooser::isVisible() const
{
    return m_dialog && m_dialog->isVisible();
}

// Takes the first "*.suffix" in the filter: "Images (*.png *.jpg)" gives "png". "All files (*)"
// has no dot after the star, so it gives an empty text and no suffix is added.
QString FileChooser::suffixOfFilter(const QString& filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9_]+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

void FileChooser::open()
{
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    auto* dialog = new QFileDialog(nullptr, m_title);
    m_dialog = dialog;
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (m_fontPixelSize > 0) {
        QFont font = dialog->font();
        font.setPixelSize(m_fontPixelSize);
        dialog->setFont(font);
    }
    if (m_configurationFilesOnly) {
        // Only the program's own dialog takes a filter of this kind.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setProxyModel(new ConfigurationFilesFilter(dialog));
    }
    const QString folder = DialogPath::toLocalPath(m_currentFolder.toString());
    if (!folder.isEmpty()) {
        // A first use: the program's own folder may not exist yet.
        QDir().mkpath(folder);
        dialog->setDirectory(folder);
    }
    if (!m_nameFilters.isEmpty())
        dialog->setNameFilters(m_nameFilters);
    if (m_mode == SaveFile) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // Needs the name filters set above, because the starting suffix comes from the filter
        // selected at this point; the connection below then follows the user's later choices.
        dialog->setDefaultSuffix(suffixOfFilter(dialog->selectedNameFilter()));
        connect(dialog, &QFileDialog::filterSelected, dialog,
                [dialog](const QString& filter) { dialog->setDefaultSuffix(suffixOfFilter(filter)); });
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    connect(dialog, &QFileDialog::finished, this, &FileChooser::finish);
    dialog->open();
    emit visibleChanged();
}

void FileChooser::close()
{
    // Rejecting ends in finish() like a cancel by the user, so the page still receives rejected().
    if (m_dialog)
        m_dialog->reject();
}

void FileChooser::finish(int result)
{
    QFileDialog* dialog = m_dialog;
    // Cleared before any signal, so a handler already reads visible as false and a new open()
    // builds a new dialog instead of raising this one.
    m_dialog = nullptr;
    emit visibleChanged();
    const QStringList files = dialog ? dialog->selectedFiles() : QStringList();
    if (result != QDialog::Accepted || files.isEmpty()) {
        emit rejected();
        return;
    }
    m_selectedNameFilter = dialog->selectedNameFilter();
    m_selectedFile = QUrl::fromLocalFile(files.constFirst());
    // Emitted even if the same file was picked again, because this signal also announces
    // selectedNameFilter, which may differ.
    emit selectedFileChanged();
    emit accepted();
}
