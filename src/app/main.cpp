// Program start of cncsim: the toolkit, the application title, the window, an optional program
// named on the command line (opened as if chosen with File), and the event loop.
#include <QApplication>
#include <QStringList>

#include "app/main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("cncsim");
  QApplication::setApplicationDisplayName("DEMO Korvel");

  cnc::TForm1 form;
  const QStringList args = QApplication::arguments();
  if (args.size() > 1) form.OpenProgram(args.at(1));
  form.show();
  return app.exec();
}
