// The X11 platform's output services: the save dialog, the desktop folder and the clipboard.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <sys/wait.h>

#include "platform/x11/clipboard_handover.h"
#include "platform/x11/save_names.h"
#include "platform/x11/x11_platform.h"

std::optional<std::string> X11Platform::saveFileDialog(const SaveDialogSettings& settings) {
  loadQtTranslations();  // before the dialog is made: its labels and buttons take their words then
  QStringList filters;
  for (const std::string& f : settings.filters) filters << QString::fromStdString(f);
  DialogAbove<QFileDialog> dialog(nullptr, QString::fromStdString(settings.title),
                     QDir(QString::fromStdString(settings.folder)).filePath(QString::fromStdString(settings.fileName)),
                     filters.join(QStringLiteral(";;")));
  // Qt's own dialog: a desktop's native one is a window of another program, which cannot be
  // kept above the overlay.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QString::fromStdString(settings.defaultSuffix));
  // A bare name gets the extension of the file type the user has chosen, not always the first.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
    dialog.setDefaultSuffix(QString::fromStdString(filterSuffix(filter.toStdString())));
  });
  // The dialog's own question before replacing a file would open under the overlay, out of
  // reach: the question is asked here, above it, and a "no" goes back to the dialog.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  for (;;) {
    if (execAbove(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString path = dialog.selectedFiles().first();
    if (!nameIsTaken(path.toStdString())) return path.toStdString();
    DialogAbove<QMessageBox> question(QMessageBox::Warning, dialog.windowTitle(),
                         QStringLiteral("“%1”已存在。\n要替换它吗？").arg(QFileInfo(path).fileName()),
                         QMessageBox::Yes | QMessageBox::No);
    question.setDefaultButton(QMessageBox::No);
    if (execAbove(question) == QMessageBox::Yes) return path.toStdString();
    dialog.selectFile(path);
  }
}

std::string X11Platform::desktopFolder() const {
  // Qt reads the desktop's own name for it (user-dirs.dirs); a folder that is not there is no
  // place to propose.
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  const QString folder = !desktop.isEmpty() && QDir(desktop).exists() ? desktop : QDir::homePath();
  return QDir::cleanPath(folder).toStdString();
}

// The server owns the clipboard from its answer on; until then, and until it has every byte, the
// program stays, so the contents are never without an owner between the program's end and the
// server's start.
void X11Platform::setClipboard(std::vector<ClipboardFormat> formats) {
  if (!clipboardWork_) clipboardWork_ = std::make_unique<QObject>();
  holdProgram();
  auto started = [this](pid_t pid) {
    clipboardServer_ = pid;
    clipboardServerStatus_.reset();
    // Where the kernel cannot watch it, a server that ends before the program does stays a
    // zombie until the program ends.
    reapWhenEnded(pid, clipboardWork_.get(), [this, pid](int status) {
      if (pid == clipboardServer_) clipboardServerStatus_ = status;
    });
  };
  new ClipboardHandOver(clipboardServerProgram_, std::move(formats), started, [this] { releaseProgram(); },
                        clipboardWork_.get());
}

std::optional<int> X11Platform::reapClipboardServer() {
  int status = 0;
  if (!clipboardServerStatus_ && clipboardServer_ > 0 && waitpid(clipboardServer_, &status, WNOHANG) == clipboardServer_)
    clipboardServerStatus_ = status;
  return clipboardServerStatus_;
}
