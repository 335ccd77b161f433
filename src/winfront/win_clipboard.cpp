// The window's clipboard: the desktop's own, through Qt. The core hands over
// and takes UTF-8 text with LF line ends.
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <cstdint>

#include "winfront/win_frontend.h"

namespace quern {

bool WinFrontEnd::clipboard_set(std::string_view text) {
  QClipboard* clip = QGuiApplication::clipboard();
  if (!clip || text.size() > static_cast<size_t>(INT32_MAX / 2)) return false;
  clip->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QClipboard::Clipboard);
  return true;
}

bool WinFrontEnd::clipboard_get(std::string& text) {
  QClipboard* clip = QGuiApplication::clipboard();
  if (!clip) return false;
  const QString got = clip->text(QClipboard::Clipboard);
  if (got.isEmpty()) return false;
  const QByteArray bytes = got.toUtf8();
  text.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
  return true;
}

}  // namespace quern
