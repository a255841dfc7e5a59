// The X11 platform's output services: the save dialog, the desktop folder and the clipboard.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <unistd.h>

#include "platform/x11/clipboard_server.h"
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

namespace {
constexpr int kClipboardAnswerMs = 3000;
}  // namespace

// The child owns the clipboard from its first answer on; until then the program stays, so the
// contents are never without an owner between the program's end and the child's start.
void X11Platform::setClipboard(std::vector<ClipboardFormat> formats) {
  const ClipboardServer server = startClipboardServer(std::move(formats));
  if (server.pid < 0) return;
  clipboardServer_ = server.pid;
  holdProgram();
  // The hold ends with the child's answer, or after kClipboardAnswerMs from a child that hangs
  // (an X server that does not answer it): the program is not kept waiting for ever.
  auto* notifier = new QSocketNotifier(server.readyFd, QSocketNotifier::Read);
  auto done = [this, notifier, fd = server.readyFd] {
    if (!notifier->isEnabled()) return;
    notifier->setEnabled(false);
    notifier->deleteLater();
    ::close(fd);
    releaseProgram();
  };
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, done);
  QTimer::singleShot(kClipboardAnswerMs, notifier, done);
}
