// "Info Messages 2": every box goes to the front.
#include "modeler/services/host.h"

namespace modeler {

namespace {

// A null first line becomes an empty text, while a null second line is passed on as it is. With no
// current host the message is dropped.
void show(MessageKind kind, const char *line1, const char *line2) {
  Host *host = current_host();
  if (host != nullptr) host->front().show_message(kind, line1 != nullptr ? line1 : "", line2);
}

void info(const char *line1, const char *line2) {
  show(MessageKind::info, line1, line2);
}
void error(const char *line1, const char *line2) {
  show(MessageKind::error, line1, line2);
}
void warning(const char *line1, const char *line2) {
  show(MessageKind::warning, line1, line2);
}

// The entries are matched by position and have the same signature, so swapping two would still
// compile and show the wrong kind of box.
LWMessageFuncs g_messages = {info, error, warning};

}  // namespace

LWMessageFuncs *message_services() {
  return &g_messages;
}

}  // namespace modeler
